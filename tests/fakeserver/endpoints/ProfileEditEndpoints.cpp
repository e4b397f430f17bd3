// SPDX-License-Identifier: GPL-3.0-or-later
// The signed-in user's own profile changes: /auth/change_sign, /auth/change_introduction,
// /auth/change_email, /auth/change_public_email, /auth/change_privacy and
// /avatar/upload_user_avatar, each answering "True" or a refusal. What they change is written to
// the account's "profile_fields", which the profile lookups read. A test refuses a call by
// listing its path in the "profile_refusals" table ({path: true}).
#include "FakeServer.h"

#include <functional>

namespace {

using namespace pm::fake;

using Apply = std::function<bool(const Json &inner, Json &fields)>;

void profileChange(FakeServer &server, const QString &path, Apply apply)
{
    server.secretRoute(path, [path, apply](const SecretCall &call) {
        const Caller caller = call.server.authenticate(call.inner);
        if (!caller.account)
            return *caller.refusal;
        const Json &refusals = call.server.state().table(QStringLiteral("profile_refusals"));
        if (refusals.is_object() && refusals.value(path.toStdString(), false))
            return SecretReply::plain("False");
        Json &all = call.server.state().table(QStringLiteral("profile_fields"));
        if (!all.is_object())
            all = Json::object();
        Json &fields = all[std::to_string(caller.account->uid)];
        if (!fields.is_object())
            fields = Json::object();
        Json changed = fields;
        if (!apply(call.inner, changed))
            return SecretReply::error(QStringLiteral("INVALID_PARAMS"));
        fields = std::move(changed);
        return SecretReply::plain("True");
    });
}

/// The member `key` of the request when it has the type `check` asks for, copied to `target`.
Apply copy(const char *key, const char *target, bool (Json::*check)() const noexcept)
{
    return [key, target, check](const Json &inner, Json &fields) {
        const auto it = inner.find(key);
        if (it == inner.end() || !((*it).*check)())
            return false;
        fields[target] = *it;
        return true;
    };
}

} // namespace

PM_FAKE_ENDPOINTS(profileEdit)
{
    profileChange(server, QStringLiteral("/auth/change_sign"), copy("new_sign", "personal_sign", &Json::is_string));
    profileChange(server, QStringLiteral("/auth/change_introduction"),
                  copy("new_introduction", "introduction", &Json::is_string));
    profileChange(server, QStringLiteral("/auth/change_email"), copy("new_email", "email", &Json::is_string));
    profileChange(server, QStringLiteral("/auth/change_public_email"),
                  copy("public_email", "public_email", &Json::is_boolean));
    // Either switch or both; nothing else.
    profileChange(server, QStringLiteral("/auth/change_privacy"), [](const Json &inner, Json &fields) {
        bool any = false;
        for (const char *key : {"show_read_status", "show_online_status"}) {
            const auto it = inner.find(key);
            if (it == inner.end())
                continue;
            if (!it->is_boolean())
                return false;
            fields[key] = *it;
            any = true;
        }
        return any;
    });
    profileChange(server, QStringLiteral("/avatar/upload_user_avatar"), [](const Json &inner, Json &fields) {
        const auto it = inner.find("pic");
        if (it == inner.end() || !it->is_string())
            return false;
        const QByteArray picture = QByteArray::fromBase64(QByteArray::fromStdString(it->get<std::string>()),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (picture.isEmpty())
            return false;
        fields["avatar_bytes"] = picture.size();
        fields["avatar_uploads"] = fields.value("avatar_uploads", 0) + 1;
        return true;
    });
}
