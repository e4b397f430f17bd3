// SPDX-License-Identifier: GPL-3.0-or-later
// The storage paths of the user's own files: the quota in use, and the delete and release of a
// file. A delete removes the owner's file whatever its references; a release drops one
// reference and removes the file with the last one. Both answer "True" or "False" as text.
#include "StorageEndpoints.h"
#include "SignedRoute.h"
#include "UserFileEndpoints.h"

#include <memory>

namespace pm::fake {

namespace {
// An account without a list gets an empty array first, so callers can iterate or append without a
// check. The reference points into the hash, so use it before a list for another uid is inserted.
Json &listOf(FakeServer &server, qint64 uid)
{
    QHash<qint64, Json> &lists = UserFiles::of(server).lists;
    if (!lists.contains(uid))
        lists.insert(uid, Json::array());
    return lists[uid];
}

// Counts the request even when no script answers it. With no queued reply it returns nullopt,
// which tells the handler to do its real work.
std::optional<SecretReply> scripted(FakeServer &server, const char *path)
{
    OwnedFiles &owned = OwnedFiles::of(server);
    ++owned.calls[path];
    auto it = owned.script.find(path);
    if (it == owned.script.end() || it->second.empty())
        return std::nullopt;
    SecretReply reply = std::move(it->second.front());
    it->second.pop_front();
    return reply;
}

/// The caller's file of that hash, or end().
Json::iterator findOwned(Json &list, const Json &inner)
{
    // A request whose hash is missing or no string finds nothing, so the handlers answer "False"
    // to it.
    const auto hash = inner.find("hash");
    if (hash == inner.end() || !hash->is_string())
        return list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // An entry without a hash compares as null, which can't equal the string asked for. With
        // duplicates the first entry wins.
        if (it->is_object() && it->value("hash", Json()) == *hash)
            return it;
    }
    return list.end();
}
} // namespace

void OwnedFiles::own(FakeServer &server, qint64 uid, const QString &hash, const QString &name, qint64 size,
                     qint64 refCount, qint64 uploadTime)
{
    // Appends without looking for the same hash, so owning a file twice makes two entries, each
    // with its own ref_count.
    listOf(server, uid)
        .push_back(Json{{"hash", hash.toStdString()},
                        {"file_name", name.toStdString()},
                        {"size", size},
                        {"ref_count", refCount},
                        {"upload_time", uploadTime}});
}

OwnedFiles &OwnedFiles::of(FakeServer &server)
{
    // Holding the store by shared_ptr keeps its address fixed when the hash grows, so a returned
    // reference outlives the insertion of another server.
    static QHash<const FakeServer *, std::shared_ptr<OwnedFiles>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<OwnedFiles>());
        const FakeServer *key = &server;
        // Without this, a later server allocated at the same address would inherit the old lists
        // of calls, scripts and quotas.
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(storage)
{
    using namespace pm::fake;
    signedRoute(server, "/file/get_storage_info", [](FakeServer &s, const Account &caller, const Json &) {
        if (std::optional<SecretReply> reply = scripted(s, "/file/get_storage_info"))
            return *reply;
        // Adds sizes per entry, whatever the ref_count: 100 and 250 give 350. An entry without an
        // integer size adds nothing.
        qint64 used = 0;
        for (const Json &file : listOf(s, caller.uid)) {
            if (file.is_object() && file.value("size", Json()).is_number_integer())
                used += file["size"].get<qint64>();
        }
        return SecretReply::json(Json{{"used", used}, {"quota", OwnedFiles::of(s).quotas.value(caller.uid, -1)}});
    });
    signedRoute(server, "/file/delete_file", [](FakeServer &s, const Account &caller, const Json &inner) {
        // A scripted reply returns before the list is touched, so a scripted "True" removes no
        // file.
        if (std::optional<SecretReply> reply = scripted(s, "/file/delete_file"))
            return *reply;
        Json &list = listOf(s, caller.uid);
        const auto it = findOwned(list, inner);
        if (it == list.end())
            return SecretReply::plain("False");
        list.erase(it);
        return SecretReply::plain("True");
    });
    signedRoute(server, "/file/dereference_file", [](FakeServer &s, const Account &caller, const Json &inner) {
        if (std::optional<SecretReply> reply = scripted(s, "/file/dereference_file"))
            return *reply;
        Json &list = listOf(s, caller.uid);
        const auto it = findOwned(list, inner);
        if (it == list.end())
            return SecretReply::plain("False");
        const qint64 refs = it->value("ref_count", Json(1)).is_number_integer() ? (*it)["ref_count"].get<qint64>() : 1;
        // From a ref_count of 3, two releases leave 2 and then 1, and the third erases the entry.
        if (refs <= 1)
            list.erase(it);
        else
            (*it)["ref_count"] = refs - 1;
        return SecretReply::plain("True");
    });
}
