// SPDX-License-Identifier: GPL-3.0-or-later
// /file/get_user_files: the files the signed-in user uploaded, newest first as the server keeps them.
#include "UserFileEndpoints.h"
#include "SignedRoute.h"

#include <memory>

namespace pm::fake {

// Keeps one UserFiles per FakeServer, made on first use and dropped when that server is destroyed.
// The signed route answers from it: a scripted reply goes first, otherwise the caller's own list.
UserFiles &UserFiles::of(FakeServer &server)
{
    static QHash<const FakeServer *, std::shared_ptr<UserFiles>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<UserFiles>());
        const FakeServer *key = &server;
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(user_files)
{
    using namespace pm::fake;
    signedRoute(server, "/file/get_user_files", [](FakeServer &s, const Account &caller, const Json &) {
        UserFiles &files = UserFiles::of(s);
        ++files.calls;
        // The call is already counted here, so scripted replies count too. The front is moved out
        // before pop_front, which destroys that element.
        if (!files.script.empty()) {
            SecretReply reply = std::move(files.script.front());
            files.script.pop_front();
            return reply;
        }
        return SecretReply::json(files.lists.value(caller.uid, Json::array()));
    });
}
