// SPDX-License-Identifier: GPL-3.0-or-later
// Account management, punishments and the server's files, refused by role as the server does:
//   /auth/manage/list                      pages of accounts with "pagination"
//   /auth/manage/create, update, ban,
//   delete, /auth/change_auth              "True" or "False"
//   /punishment/list, create               {"success": ...}; revoke "True" or "False"
//   /file/admin_get_all_files              an array of file entries, one per owner of a file
//   /file/admin_force_delete_file          "True" or "False"
// Every path wants an admin or root caller. An admin acts only on user and banned accounts; only
// root hands out admin or root; nobody bans, deletes or demotes their own account; a forced
// delete removes the file for every owner. A refused list answers {"error": "permission_denied"}.
#include "AdminEndpoints.h"
#include "FileEndpoints.h"
#include "SignedRoute.h"
#include "UserFileEndpoints.h"

#include <QDateTime>

#include <memory>

namespace pm::fake {

namespace {

// In seconds, and listed by accountJson for every account. The profile lookup at /auth/uid/ sends
// the same moment as text instead.
constexpr qint64 kCreatedAt = 1'767'225'600; // 2026-01-01 00:00 UTC

// A ban hides the stored role without erasing it, so a banned admin counts as "banned" here while
// the record still says "admin".
QString roleOf(const Account &a) { return a.banned ? QStringLiteral("banned") : a.role; }

// Orders roles so that they can be compared. An unknown name also gives 0, the same as "banned",
// so code that validates a role has to test for "banned" separately.
int rank(const QString &role)
{
    if (role == QLatin1String("root"))
        return 3;
    if (role == QLatin1String("admin"))
        return 2;
    if (role == QLatin1String("user"))
        return 1;
    return 0; // banned
}

// Being banned takes staff rights away even though the role is still stored.
bool isStaff(const Account &a)
{
    return !a.banned && (a.role == QLatin1String("admin") || a.role == QLatin1String("root"));
}

/// Whether the caller may act on the target at all: root on anyone, an admin on user and banned accounts.
bool reaches(const Account &me, const Account &target)
{
    // An admin (2) reaches a user (1) and a banned root (0), but not another admin. The uid test
    // lets an admin reach their own account, so routes that must not act on the caller check that
    // themselves. The caller's own ban is not looked at here; isStaff covers it.
    return me.role == QLatin1String("root") || rank(roleOf(target)) <= 1 || me.uid == target.uid;
}

SecretReply verdict(bool ok) { return SecretReply::plain(ok ? "True" : "False"); }
SecretReply refused() { return SecretReply::error(QStringLiteral("permission_denied")); }

// Takes the oldest reply queued for the path and uses it up, so three queued replies serve three
// requests before the route answers normally again.
std::optional<SecretReply> scripted(FakeServer &server, const char *path)
{
    auto &queue = AccountDesk::of(server).script[path];
    if (queue.empty())
        return std::nullopt;
    SecretReply reply = std::move(queue.front());
    queue.pop_front();
    return reply;
}

// Removes one entry per call: a path listed twice is refused twice. As asking uses the entry up,
// its place in a condition decides which requests consume it.
bool takeRefusal(FakeServer &s, const char *path)
{
    return AdminDesk::of(s).refuseNext.removeOne(QString::fromLatin1(path));
}

/// What a list path answers before it lists: a scripted reply, or the refusal of a caller who is no staff.
std::optional<SecretReply> listGate(FakeServer &s, const Account &me, const char *path)
{
    // Comes before the role check, so a scripted reply reaches a caller who is not staff as well.
    if (std::optional<SecretReply> reply = scripted(s, path))
        return reply;
    // A caller who is not staff is refused by the first test, which leaves a planted refusal
    // waiting for the next staff request.
    if (!isStaff(me) || takeRefusal(s, path))
        return refused();
    return std::nullopt;
}

// A string such as "5" or a fraction such as 5.0 gives nullopt, just like a missing member.
std::optional<qint64> integer(const Json &inner, const char *key)
{
    const auto it = inner.find(key);
    if (it == inner.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

std::optional<QString> text(const Json &inner, const char *key)
{
    const auto it = inner.find(key);
    if (it == inner.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

/// The target of a change, when the caller may touch it.
const Account *target(FakeServer &s, const Account &me, const Json &inner, const char *key = "change_uid")
{
    // Null stands for a missing or malformed uid, an unknown account, a caller who is not staff
    // and a target out of reach alike, so routes cannot tell these apart in their answers.
    const std::optional<qint64> uid = integer(inner, key);
    const Account *a = uid ? s.state().account(*uid) : nullptr;
    return a && isStaff(me) && reaches(me, *a) ? a : nullptr;
}

// These fields are also laid over the profile that /auth/uid/ and /auth/query_self send, so a
// change made here shows there too. Reading creates an empty object for the uid, which overrides
// nothing.
Json &profileFields(FakeServer &s, qint64 uid)
{
    Json &all = s.state().table(QStringLiteral("profile_fields"));
    if (!all.is_object())
        all = Json::object();
    Json &fields = all[std::to_string(uid)];
    if (!fields.is_object())
        fields = Json::object();
    return fields;
}

Json accountJson(FakeServer &s, const Account &a)
{
    const Json &fields = profileFields(s, a.uid);
    // The username and the two texts prefer the override in the profile fields; the e-mail and
    // role come from the account record.
    return Json{{"uid", a.uid},
                {"username", fields.value("username", a.username.toStdString())},
                {"email", a.email.toStdString()},
                {"stat", roleOf(a).toStdString()},
                {"create_time", kCreatedAt},
                {"personal_sign", fields.value("personal_sign", std::string())},
                {"introduction", fields.value("introduction", std::string())}};
}

Json punishmentJson(const FakePunishment &p)
{
    // Times that do not apply are sent as null rather than left out: expires_at for a punishment
    // without a duration, revoked_at while it is active.
    return Json{{"id", p.id},
                {"uid", p.uid},
                {"kind", p.kind.toStdString()},
                {"reason", p.reason.toStdString()},
                {"expires_at", p.expiresAt ? Json(*p.expiresAt) : Json(nullptr)},
                {"revoked_at", p.active ? Json(nullptr) : Json(p.createdAt)},
                {"issued_by", p.issuedBy},
                {"created_at", p.createdAt},
                {"active", p.active}};
}

void setRole(FakeServer &s, qint64 uid, const QString &role)
{
    // A ban leaves the stored role alone. Any other role lifts the ban as well, so setting "user"
    // on a banned admin gives an unbanned user.
    if (role == QLatin1String("banned")) {
        s.state().setBanned(uid, true);
        return;
    }
    s.state().setBanned(uid, false);
    s.state().setRole(uid, role);
}

void manageRoutes(FakeServer &server)
{
    signedRoute(server, "/auth/manage/list", [](FakeServer &s, const Account &me, const Json &inner) {
        if (std::optional<SecretReply> early = listGate(s, me, "/auth/manage/list"))
            return *early;
        // Out-of-range paging is pulled into range instead of refused: page 0 becomes 1, page_size
        // 0 becomes 1 and 500 becomes 200. Missing values mean page 1 with 50 accounts.
        const qint64 page = std::max<qint64>(1, integer(inner, "page").value_or(1));
        const qint64 size = std::clamp<qint64>(integer(inner, "page_size").value_or(50), 1, 200);
        const QList<qint64> uids = s.state().accountUids();
        const qint64 total = uids.size();
        // Rounds up: 101 accounts at 50 a page give (101 + 49) / 50 = 3 pages, and no accounts
        // give 0.
        const qint64 pages = (total + size - 1) / size;
        Json users = Json::array();
        // Page 3 of those 101 accounts runs from index 100 up to, not including, min(101, 150), so
        // it holds one. A page past the end starts beyond the total and comes out empty.
        for (qint64 i = (page - 1) * size; i < std::min(total, page * size); ++i)
            users.push_back(accountJson(s, *s.state().account(uids[i])));
        return SecretReply::json(Json{{"users", users},
                                      {"pagination",
                                       {{"page", page},
                                        {"page_size", size},
                                        {"total", total},
                                        {"total_pages", pages},
                                        {"has_more", page < pages}}}});
    });
    signedRoute(server, "/auth/manage/create", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<QString> name = text(inner, "username");
        const std::optional<QString> password = text(inner, "target_password");
        const QString role = text(inner, "new_auth").value_or(QStringLiteral("user"));
        // "banned" is named apart because its rank of 0 is also what an unknown role gets.
        const bool known = role == QLatin1String("banned") || rank(role) > 0;
        const bool grantsStaff = rank(role) >= 2 && me.role != QLatin1String("root");
        // The planted refusal is asked for right after the staff check, so a staff request uses it
        // up even if its name or password would have failed anyway. Nothing is created before all
        // these tests have passed.
        if (!isStaff(me) || takeRefusal(s, "/auth/manage/create") || !name || name->trimmed().isEmpty() || !password
            || password->isEmpty() || s.state().accountByName(*name) || !known || grantsStaff)
            return verdict(false);
        // The account has to exist first, since the role, e-mail and profile fields are set by its
        // uid.
        const qint64 uid = s.state().addAccount(*name, *password);
        setRole(s, uid, role);
        if (const std::optional<QString> email = text(inner, "email"))
            s.state().setEmail(uid, *email);
        if (const std::optional<QString> sign = text(inner, "sign"))
            profileFields(s, uid)["personal_sign"] = sign->toStdString();
        if (const std::optional<QString> intro = text(inner, "introduction"))
            profileFields(s, uid)["introduction"] = intro->toStdString();
        // Keeps the request as received under the new uid, including members that this route does
        // not apply.
        AccountDesk::of(s).created.insert(uid, inner);
        return verdict(true);
    });
    signedRoute(server, "/auth/manage/update", [](FakeServer &s, const Account &me, const Json &inner) {
        const Account *a = target(s, me, inner);
        if (!a || takeRefusal(s, "/auth/manage/update"))
            return verdict(false);
        const qint64 uid = a->uid;
        // Checked ahead of the first write so that a bad name leaves the account untouched.
        // Sending the account's present name is fine, as the match is then the account itself.
        if (const std::optional<QString> name = text(inner, "username")) {
            const Account *other = s.state().accountByName(*name);
            if (name->trimmed().isEmpty() || (other && other->uid != uid))
                return verdict(false);
        }
        // The last check and the first write: an empty password is refused while nothing has been
        // changed yet. A new check that can fail belongs above setPassword, or a "False" could
        // follow a half-made update.
        if (const std::optional<QString> password = text(inner, "target_password")) {
            if (password->isEmpty())
                return verdict(false);
            s.state().setPassword(uid, *password);
        }
        // The account record has no rename; the name lives in the profile fields' override.
        if (const std::optional<QString> name = text(inner, "username"))
            profileFields(s, uid)["username"] = name->toStdString();
        if (const std::optional<QString> email = text(inner, "email"))
            s.state().setEmail(uid, *email);
        if (const std::optional<QString> sign = text(inner, "sign"))
            profileFields(s, uid)["personal_sign"] = sign->toStdString();
        if (const std::optional<QString> intro = text(inner, "introduction"))
            profileFields(s, uid)["introduction"] = intro->toStdString();
        return verdict(true);
    });
    signedRoute(server, "/auth/change_auth", [](FakeServer &s, const Account &me, const Json &inner) {
        const Account *a = target(s, me, inner);
        const std::optional<QString> role = text(inner, "new_auth");
        if (!a || !role || takeRefusal(s, "/auth/change_auth"))
            return verdict(false);
        const bool known = *role == QLatin1String("banned") || rank(*role) > 0;
        const bool grantsStaff = rank(*role) >= 2 && me.role != QLatin1String("root");
        // An admin (2) asking for "user" (1) or "banned" (0) on their own account is stopped here,
        // and so is a root (3) asking for "admin" (2). A root asking for "root" again passes.
        const bool demotesSelf = a->uid == me.uid && rank(*role) < rank(roleOf(me));
        if (!known || grantsStaff || demotesSelf)
            return verdict(false);
        setRole(s, a->uid, *role);
        return verdict(true);
    });
    signedRoute(server, "/auth/manage/ban", [](FakeServer &s, const Account &me, const Json &inner) {
        // target lets callers reach themselves, so the uid comparison is what keeps them from
        // banning their own account.
        const Account *a = target(s, me, inner);
        if (!a || a->uid == me.uid || takeRefusal(s, "/auth/manage/ban"))
            return verdict(false);
        s.state().setBanned(a->uid, true);
        return verdict(true);
    });
    signedRoute(server, "/auth/manage/delete", [](FakeServer &s, const Account &me, const Json &inner) {
        const Account *a = target(s, me, inner);
        if (!a || a->uid == me.uid || takeRefusal(s, "/auth/manage/delete"))
            return verdict(false);
        // Copied before the removal, because the record that a points to must not be read once the
        // account is gone.
        const qint64 uid = a->uid;
        s.state().removeAccount(uid);
        // The file lists are held apart from the accounts. Left in place, this uid's files would
        // still appear in /file/admin_get_all_files, without a username.
        UserFiles::of(s).lists.remove(uid);
        return verdict(true);
    });
}

// Punishments are kept in the server's AccountDesk, not in a table of the state, and revoked ones
// stay in the list as inactive.
void punishmentRoutes(FakeServer &server)
{
    signedRoute(server, "/punishment/list", [](FakeServer &s, const Account &me, const Json &inner) {
        if (const auto reply = scripted(s, "/punishment/list"))
            return *reply;
        const std::optional<qint64> uid = integer(inner, "target_uid");
        // A refusal here is an object with success false, unlike the bare error of the other
        // lists, and no planted refusal is consulted. An unknown uid is not refused; it gets an
        // empty list.
        if (!isStaff(me) || !uid)
            return SecretReply::json(Json{{"success", false}, {"error", "permission_denied"}});
        Json list = Json::array();
        for (const FakePunishment &p : std::as_const(AccountDesk::of(s).punishments)) {
            if (p.uid == *uid)
                list.push_back(punishmentJson(p));
        }
        return SecretReply::json(Json{{"success", true}, {"punishments", list}});
    });
    signedRoute(server, "/punishment/create", [](FakeServer &s, const Account &me, const Json &inner) {
        const auto denied = [](const char *code) {
            return SecretReply::json(Json{{"success", false}, {"error", code}});
        };
        const Account *a = target(s, me, inner, "target_uid");
        if (!a || a->uid == me.uid || takeRefusal(s, "/punishment/create"))
            return denied("permission_denied");
        const std::optional<QString> kind = text(inner, "kind");
        const std::optional<QString> reason = text(inner, "reason");
        if (!kind || !QStringList{"warn", "mute", "ban"}.contains(*kind) || !reason || reason->trimmed().isEmpty())
            return denied("invalid_request");
        // Leaving the duration out means no expiry. When the member is present it must be a
        // positive integer, so null, 0 and "60" are invalid.
        const auto duration = inner.find("duration_seconds");
        if (duration != inner.end() && (!duration->is_number_integer() || duration->get<qint64>() <= 0))
            return denied("invalid_request");
        AccountDesk &desk = AccountDesk::of(s);
        FakePunishment p;
        // Taken after the checks, so a refused request uses up no id.
        p.id = desk.nextPunishmentId++;
        p.uid = a->uid;
        p.kind = *kind;
        p.reason = *reason;
        p.createdAt = QDateTime::currentSecsSinceEpoch();
        // A punishment made at 1000 with a duration of 3600 expires at 4600, in seconds since the
        // epoch.
        if (duration != inner.end())
            p.expiresAt = p.createdAt + duration->get<qint64>();
        p.issuedBy = me.uid;
        // The punishment is recorded and nothing else: one of kind "ban" does not set the
        // account's banned flag, which is the work of /auth/manage/ban.
        desk.punishments.append(p);
        return SecretReply::json(Json{{"success", true}, {"id", p.id}});
    });
    signedRoute(server, "/punishment/revoke", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> id = integer(inner, "punishment_id");
        if (!isStaff(me) || !id || takeRefusal(s, "/punishment/revoke"))
            return verdict(false);
        // Iterates by non-const reference so that clearing active below changes the stored entry.
        for (FakePunishment &p : AccountDesk::of(s).punishments) {
            if (p.id != *id)
                continue;
            const Account *a = s.state().account(p.uid);
            // Revoking twice answers "False" the second time. If the punished account has been
            // deleted there is no role to compare, and being staff is enough.
            if (!p.active || (a && !reaches(me, *a)))
                return verdict(false);
            p.active = false;
            return verdict(true);
        }
        return verdict(false);
    });
}

void fileRoutes(FakeServer &server)
{
    signedRoute(server, "/file/admin_get_all_files", [](FakeServer &s, const Account &me, const Json &inner) {
        if (std::optional<SecretReply> early = listGate(s, me, "/file/admin_get_all_files"))
            return *early;
        const std::optional<qint64> only = integer(inner, "target_uid");
        const QHash<qint64, Json> &lists = UserFiles::of(s).lists;
        // Counted over all the lists before the target_uid filter applies. With one file held by
        // uids 3 and 5, asking for uid 5 gives a single entry whose upload_user_count is 2.
        QHash<std::string, int> owners;
        for (const Json &list : lists) {
            for (const Json &f : list)
                ++owners[f.value("hash", std::string())];
        }
        QList<qint64> uids = lists.keys();
        // A QHash has no defined key order; sorting keeps the reply the same from one call to the
        // next.
        std::sort(uids.begin(), uids.end());
        Json out = Json::array();
        for (const qint64 uid : std::as_const(uids)) {
            if (only && *only != uid)
                continue;
            const Account *a = s.state().account(uid);
            for (const Json &f : lists.value(uid)) {
                // A copy, so the members added for the administrator do not end up in the owner's
                // stored list.
                Json entry = f;
                entry["uid"] = uid;
                // A list may belong to a uid without an account; its files are still reported,
                // with no username added.
                if (a)
                    entry["username"] = a->username.toStdString();
                entry["upload_user_count"] = owners.value(f.value("hash", std::string()));
                out.push_back(std::move(entry));
            }
        }
        return SecretReply::json(out);
    });
    signedRoute(server, "/file/admin_force_delete_file", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<QString> hash = text(inner, "hash");
        if (!isStaff(me) || !hash || hash->isEmpty() || takeRefusal(s, "/file/admin_force_delete_file"))
            return verdict(false);
        bool found = false;
        for (Json &list : UserFiles::of(s).lists) {
            // The list is rebuilt without the file rather than erased from during the loop.
            // Entries are moved out, so list holds emptied values until kept replaces it.
            Json kept = Json::array();
            for (Json &f : list) {
                if (f.value("hash", std::string()) == hash->toStdString())
                    found = true;
                else
                    kept.push_back(std::move(f));
            }
            list = std::move(kept);
        }
        // Runs after the lists are done, and just once however many owners had the file. An
        // unknown hash reaches neither this nor any change to the lists' content, and answers
        // "False".
        if (found)
            removeFile(s, *hash);
        return verdict(found);
    });
}

} // namespace

// Makes the desk on first use and hands out the same one for that server afterwards. Because the
// hash holds shared pointers, a returned reference stays good when another server's desk is added
// and the hash moves its entries.
AccountDesk &AccountDesk::of(FakeServer &server)
{
    static QHash<const FakeServer *, std::shared_ptr<AccountDesk>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<AccountDesk>());
        const FakeServer *key = &server;
        // Without this a later server created at the same address would find the old desk. The
        // pointer serves as a key alone and is not dereferenced, as the server is being destroyed
        // by then.
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(adminAccounts)
{
    using namespace pm::fake;
    // Assigns over the desk instead of replacing the pointer, so references obtained earlier see
    // the cleared desk: no scripted replies, punishments or recorded creations from before.
    AccountDesk::of(server) = AccountDesk{};
    manageRoutes(server);
    punishmentRoutes(server);
    fileRoutes(server);
}
