// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope, /group/ (and the group picture): groups with roles and settings, join
// requests and invitations, checked as the server checks them. Groups live in the "groups"
// table, keyed by the gid as text: {"name", "creator", "members": [uids], "roles": {uid: role},
// the six settings}. A member without an entry in "roles" is the owner when it is the creator,
// else a plain member (and is listed without a role). Refusals are error maps:
//   settings, removals and join-request answers need the owner or an admin (an admin removes
//   plain members only); admin changes, transfer and dissolving need the owner.
// GET /group/groupname_search/<name>: the positional rows of the groups whose name holds it.
// Each picture upload raises the group's "avatar_version"; settings changes may be set to fail
// and answer late (setGroupSettingsFaults), for the reliability runs.
#include "GroupEndpoints.h"
#include "ChatRooms.h"
#include "NotificationEndpoints.h"
#include "SignedRoute.h"

#include <QByteArray>

namespace pm::fake {

namespace {

// Names of the state tables used below. Groups and counters are objects and join requests an
// array, and their accessors put an empty one in place when they find another shape. The faults
// table is an object only after setGroupSettingsFaults has run.
const QString kGroups = QStringLiteral("groups");
const QString kRequests = QStringLiteral("group_join_requests");
const QString kCounters = QStringLiteral("group_counters");
const QString kFaults = QStringLiteral("group_settings_faults");

// Each key here must also appear in settingsOf, since addGroup reads the defaults with at(), which
// throws on a missing key. A new text setting also has to join the "textual" test in
// /group/update_settings, or that path will demand a boolean for it.
const char *const kSettingKeys[] = {"public_messages", "essence_enabled",   "introduction",
                                    "enter_hint",      "allow_direct_join", "require_review"};

// Returns the live table, so a write through the reference changes the server's state. Whatever is
// not an object is replaced first, which lets callers use find, erase and operator[] without a
// type check.
Json &groups(FakeServer &server)
{
    Json &t = server.state().table(kGroups);
    if (!t.is_object())
        t = Json::object();
    return t;
}

// The pointer leads into the table itself: changes through it are stored at once, and it dangles
// as soon as that group is erased. It is null for an unknown gid, and nothing is created, unlike
// in the setters that index the table with operator[].
Json *groupOf(FakeServer &server, qint64 gid)
{
    Json &all = groups(server);
    const auto it = all.find(std::to_string(gid));
    return it == all.end() ? nullptr : &*it;
}

// Hands out the counter's present value and stores the next one. The first call for "next_rid"
// returns 1 and leaves 2 behind; "next_gid" counts on its own in the same table.
qint64 nextId(FakeServer &server, const char *key)
{
    Json &c = server.state().table(kCounters);
    if (!c.is_object())
        c = Json::object();
    const qint64 id = c.value(key, qint64(1));
    c[key] = id + 1;
    return id;
}

// Members may be stored as numbers or texts (a test's seed); both count.
QList<qint64> membersOf(const Json &group)
{
    // Builds a fresh list in stored order and keeps duplicates, so changing the result never
    // touches the group.
    QList<qint64> out;
    Json members = group.value("members", Json::array());
    // With exceptions off, a text that does not parse becomes a discarded value, fails the array
    // test below and counts as no members.
    if (members.is_string()) // as /group/group_info/ allows
        members = Json::parse(members.get<std::string>(), nullptr, false);
    if (!members.is_array())
        return out;
    for (const Json &m : members) {
        if (m.is_number_integer())
            out.append(m.get<qint64>());
        else if (m.is_string())
            out.append(QString::fromStdString(m.get<std::string>()).toLongLong());
    }
    return out;
}

// A role is served as stored (the creator counts as the owner); a seed may leave it out.
std::optional<std::string> servedRole(const Json &group, qint64 uid)
{
    // The stored role is asked first, so it wins over "creator" when the two differ. Membership is
    // not looked at here; roleIn does that.
    const auto roles = group.find("roles");
    if (roles != group.end() && roles->is_object()) {
        const auto r = roles->find(std::to_string(uid));
        if (r != roles->end() && r->is_string())
            return r->get<std::string>();
    }
    const auto creator = group.find("creator");
    // Only a creator stored as a number matches; a text never equals the uid.
    if (creator != group.end() && *creator == uid)
        return "owner";
    return std::nullopt;
}

// An empty result means "not a member", and the handlers rely on that. Membership is tested before
// the role, so a leftover entry in "roles", or a creator who is not among the members, gives no
// rights.
QString roleIn(const Json &group, qint64 uid)
{
    if (!membersOf(group).contains(uid))
        return {};
    return QString::fromStdString(servedRole(group, uid).value_or("member"));
}

// Writes the role without asking whether the uid is a member; for an outsider the entry has no
// effect in roleIn. Callers that may meet a newcomer call addMember first.
void setRole(Json &group, qint64 uid, const QString &role)
{
    if (!group.contains("roles") || !group["roles"].is_object())
        group["roles"] = Json::object();
    group["roles"][std::to_string(uid)] = role.toStdString();
}

void addMember(Json &group, qint64 uid)
{
    // Somebody already in the group keeps the present role, so adding an admin again neither
    // demotes them nor lists them twice.
    if (membersOf(group).contains(uid))
        return;
    if (!group.contains("members") || !group["members"].is_array())
        group["members"] = Json::array();
    group["members"].push_back(uid);
    // The plain role is written out, so a member added this way is listed with "member", while a
    // seeded one without an entry is listed with no role.
    setRole(group, uid, QStringLiteral("member"));
}

// The list is rebuilt from membersOf, which removes the uid in either stored form and every
// duplicate of it: [7, "8", 8] without 8 becomes [7]. The remaining uids are written back as
// numbers.
void dropMember(Json &group, qint64 uid)
{
    Json kept = Json::array();
    for (qint64 m : membersOf(group)) {
        if (m != uid)
            kept.push_back(m);
    }
    group["members"] = std::move(kept);
    // Erasing a key that is not there does nothing, so members without a role entry need no extra
    // test.
    if (group.contains("roles") && group["roles"].is_object())
        group["roles"].erase(std::to_string(uid));
}

// A missing key and a value of another type both give the fallback. Handlers pass the fallback
// themselves, so it has to agree with the default in settingsOf, or a group would behave
// differently from the settings it reports.
bool flag(const Json &group, const char *key, bool fallback)
{
    const auto it = group.find(key);
    return it != group.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Gives an empty text for a missing key or another type, so a group seeded without a name can
// still be listed and named in notifications.
std::string text(const Json &group, const char *key)
{
    const auto it = group.find(key);
    return it != group.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps "absent" apart from 0. A number sent as text, such as "5", also counts as absent, and the
// routes then answer BAD_REQUEST.
std::optional<qint64> intOf(const Json &inner, const char *key)
{
    const auto it = inner.find(key);
    if (it == inner.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// A uid without an account still gets a name, for example "User 42" for 42.
std::string nameOf(FakeServer &server, qint64 uid)
{
    const Account *a = server.state().account(uid);
    return a ? a->username.toStdString() : "User " + std::to_string(uid);
}

// Entries follow the stored member order. "username" is left out for a uid without an account, and
// "role" comes from servedRole rather than roleIn, because roleIn would fill in "member" where
// nothing is stored.
Json memberEntries(FakeServer &server, const Json &group)
{
    Json out = Json::array();
    for (qint64 uid : membersOf(group)) {
        Json entry{{"uid", uid}};
        if (const Account *a = server.state().account(uid))
            entry["username"] = a->username.toStdString();
        if (const std::optional<std::string> role = servedRole(group, uid))
            entry["role"] = *role;
        out.push_back(std::move(entry));
    }
    return out;
}

// Always returns all six settings, with defaults for those that are missing or of the wrong type.
// Called on an empty object it yields the plain defaults, which is how addGroup gets them.
Json settingsOf(const Json &group)
{
    return Json{{"public_messages", flag(group, "public_messages", false)},
                {"essence_enabled", flag(group, "essence_enabled", true)},
                {"introduction", text(group, "introduction")},
                {"enter_hint", text(group, "enter_hint")},
                {"allow_direct_join", flag(group, "allow_direct_join", true)},
                {"require_review", flag(group, "require_review", false)}};
}

SecretReply refuse(const char *code, const char *message)
{
    return SecretReply::error(QString::fromLatin1(code), QString::fromLatin1(message));
}
SecretReply badRequest(const char *what) { return refuse("BAD_REQUEST", what); }
SecretReply noGroup() { return refuse("GROUP_NOT_FOUND", "no such group"); }
SecretReply denied() { return refuse("GROUP_PERMISSION_DENIED", "not allowed for this role"); }

// False for the empty role as well, so this one test turns away outsiders together with plain
// members.
bool isManager(const QString &role) { return role == QLatin1String("owner") || role == QLatin1String("admin"); }

// Reads both the members and the name from the group, so it has to run while the group is still in
// the table. The uid in "except", in practice the caller, is not told.
void notifyMembers(FakeServer &server, const Json &group, qint64 gid, qint64 except, const char *event,
                   const QString &content)
{
    for (qint64 uid : membersOf(group)) {
        if (uid != except)
            fileNotification(server, uid, QString::fromLatin1(event), QString::fromStdString(text(group, "name")),
                             content, QStringLiteral("G%1").arg(gid), Json{{"gid", gid}});
    }
}

// A pending join request or invitation: the managers are told, and it waits for one of them.
Json fileJoinRequest(FakeServer &server, const Json &group, qint64 gid, qint64 uid, qint64 inviter,
                     const std::string &message)
{
    // Every call takes a new rid, also when the same uid is already waiting. An inviter of 0 means
    // that the user asked to join on their own.
    const qint64 rid = nextId(server, "next_rid");
    Json request{{"rid", rid}, {"gid", gid}, {"uid", uid}, {"inviter_uid", inviter}, {"message", message}};
    groupJoinRequests(server).push_back(request);
    // The notification carries the rid, which is what /group/handle_join_request needs for the
    // answer. Its "U" id names the applicant, not the inviter.
    for (qint64 m : membersOf(group)) {
        if (isManager(roleIn(group, m)))
            fileNotification(server, m, QStringLiteral("group.join.request"),
                             QString::fromStdString(text(group, "name")), QString::fromStdString(nameOf(server, uid)),
                             QStringLiteral("U%1").arg(uid), Json{{"gid", gid}, {"rid", rid}});
    }
    return request;
}

// Readers go by position, so the order is fixed: gid as text, creator, name, members, a constant
// 0, enter_hint, introduction, allow_direct_join, require_review. The defaults are wrapped in Json
// so that value() hands over the stored value in whatever type it has, with no conversion that
// could throw.
Json groupRow(const std::string &gid, const Json &g)
{
    Json row = Json::array();
    row.push_back(gid);
    row.push_back(g.value("creator", Json(0)));
    row.push_back(g.value("name", Json("")));
    row.push_back(g.value("members", Json::array()));
    row.push_back(0);
    row.push_back(g.value("enter_hint", Json("")));
    row.push_back(g.value("introduction", Json("")));
    row.push_back(g.value("allow_direct_join", Json(true)));
    row.push_back(g.value("require_review", Json(false)));
    return row;
}

// Shared by /group/join and joinGroupAs, so both follow the same rules. The role must be the one
// uid holds in this very group, and an empty one lets the join go on.
SecretReply join(FakeServer &s, Json &g, qint64 gid, qint64 uid, const QString &role, const std::string &message)
{
    if (!role.isEmpty())
        return refuse("GROUP_ALREADY_MEMBER", "already a member");
    // Tested before allow_direct_join, so a group with require_review on and direct joins off
    // files a request and does not answer GROUP_JOIN_CLOSED.
    if (flag(g, "require_review", false)) {
        fileJoinRequest(s, g, gid, uid, 0, message);
        return SecretReply::json(Json{{"success", true}, {"pending", true}});
    }
    if (!flag(g, "allow_direct_join", true))
        return refuse("GROUP_JOIN_CLOSED", "this group takes members by invitation only");
    addMember(g, uid);
    return SecretReply::json(Json{{"success", true}, {"pending", false}});
}

// The next draw of the fault table's generator (a 32-bit LCG), in 0..99 and 0..maxDelay.
struct FaultDraw {
    // The defaults mean no fault: the change goes through and the answer is not held back.
    bool refuse = false;
    int delayMs = 0;
};
// Advances the stored generator, so the same seed and the same sequence of calls give the same
// faults. Without a fault table the call draws nothing and returns the defaults.
FaultDraw drawFault(FakeServer &server)
{
    Json &f = server.state().table(kFaults);
    if (!f.is_object())
        return {};
    const int refuse = f.value("refuse_percent", 0);
    const int maxDelay = f.value("max_delay_ms", 0);
    quint32 x = f.value("state", quint32(1));
    // The multiplication wraps at 32 bits, which unsigned arithmetic defines. The low bits of such
    // a generator repeat after short periods, so the lowest eight are dropped. From state 1, x
    // becomes 1015568748 and the draw is 3967065.
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    FaultDraw d;
    // With that draw, 3967065 % 100 is 65: refused at 70 percent, let through at 60. At 0 percent
    // the left test fails first and no number is drawn, so switching refusals on or off also
    // shifts the delays that follow.
    d.refuse = refuse > 0 && int(next() % 100) < refuse;
    // The + 1 makes the maximum itself reachable: for 200 the remainder of 201 lies in 0..200.
    d.delayMs = maxDelay > 0 ? int(next() % quint32(maxDelay + 1)) : 0;
    // Without this write every call would start from the same state and draw the same fault again.
    f["state"] = x;
    return d;
}

} // namespace

// Joins a user directly, with no signed request around it, and hands the reply back as Json. A
// reply text that is not JSON gives a discarded value instead of an exception.
Json joinGroupAs(FakeServer &server, qint64 gid, qint64 uid, const QString &message)
{
    Json *group = groupOf(server, gid);
    if (!group)
        return Json{{"error", "GROUP_NOT_FOUND"}};
    const SecretReply reply = join(server, *group, gid, uid, roleIn(*group, uid), message.toStdString());
    return Json::parse(reply.text.toStdString(), nullptr, false);
}

// Installs a source that works out the group rooms each time a list is asked for, so joining,
// leaving or dissolving a group shows without updating stored lists. The source keeps a pointer to
// the server, which must live as long as the source is in use.
void serveGroupRoomsInChatLists(FakeServer &server)
{
    FakeServer *s = &server;
    ChatRooms::of(server).setChatListSource([s](qint64 uid, const Json &stored) {
        // Works on a copy, so the added rooms are never written back to the stored list.
        Json list = stored.is_array() ? stored : Json::array();
        const Json &all = groups(*s);
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (!membersOf(*it).contains(uid))
                continue;
            const std::string key = "G" + it.key();
            // A room that the stored list already holds, such as "G12" for gid 12, stays as it is;
            // adding it again would show the group twice.
            const bool listed = std::any_of(list.begin(), list.end(),
                                            [&](const Json &e) { return e.value("room_id", std::string()) == key; });
            if (!listed)
                list.push_back(ChatRooms::groupEntry(QString::fromStdString(it.key()).toLongLong(),
                                                     QString::fromStdString(text(*it, "name"))));
        }
        return list;
    });
}

// 0 stands both for an unknown group and for one that never had a picture; the first upload makes
// it 1.
qint64 groupAvatarVersion(FakeServer &server, qint64 gid)
{
    const Json *group = groupOf(server, gid);
    return group ? group->value("avatar_version", qint64(0)) : 0;
}

// A null value means that the group does not exist; an existing group yields all six settings,
// with defaults filled in.
Json groupSettings(FakeServer &server, qint64 gid)
{
    const Json *group = groupOf(server, gid);
    return group ? settingsOf(*group) : Json();
}

// Replaces the whole table, so each call restarts the sequence at the seed. Passing 0 for both
// limits switches the faults off.
void setGroupSettingsFaults(FakeServer &server, int refusePercent, int maxDelayMs, quint32 seed)
{
    server.state().table(kFaults) = Json{
        {"refuse_percent", refusePercent}, {"max_delay_ms", maxDelayMs}, {"state", seed}};
}

// Creates the group with the owner as its first member and returns the new gid.
qint64 addGroup(FakeServer &server, qint64 owner, const QString &name, const Json &settings)
{
    qint64 gid = nextId(server, "next_gid");
    // A test may have seeded gids directly, for instance through setGroupMembers, without moving
    // the counter. With 1 and 2 taken, the loop goes on to 3, and no seeded group is overwritten.
    while (groupOf(server, gid))
        gid = nextId(server, "next_gid");
    // The owner stands in "creator", "members" and "roles" at once. The last two are what roleIn
    // reads, and /group/transfer_owner later moves "creator" and "roles" together.
    Json group{{"name", name.toStdString()},
               {"creator", owner},
               {"members", Json::array({owner})},
               {"roles", Json{{std::to_string(owner), "owner"}}}};
    const Json defaults = settingsOf(Json::object());
    // Only the six known keys are taken over; others in the argument are dropped. Values are
    // stored as given, and flag and text fall back to their defaults when one has the wrong type.
    for (const char *key : kSettingKeys)
        group[key] = settings.is_object() && settings.contains(key) ? settings.at(key) : defaults.at(key);
    groups(server)[std::to_string(gid)] = std::move(group);
    return gid;
}

// Does nothing for an unknown group, whereas setGroupRole creates one.
void addGroupMember(FakeServer &server, qint64 gid, qint64 uid, const QString &role)
{
    Json *group = groupOf(server, gid);
    if (!group)
        return;
    addMember(*group, uid);
    // Needed after addMember, which gives newcomers "member" and leaves the role of existing
    // members alone; this line makes the wanted role hold for both.
    setRole(*group, uid, role);
}

// Replaces members and roles as a whole and leaves the group's other keys as they are. An unknown
// gid creates a group with no name or creator, which then reads as an empty name and default
// settings.
void setGroupMembers(FakeServer &server, qint64 gid, const QList<FakeGroupMember> &members)
{
    Json &group = groups(server)[std::to_string(gid)];
    if (!group.is_object())
        group = Json::object();
    Json uids = Json::array();
    Json roles = Json::object();
    for (const FakeGroupMember &m : members) {
        uids.push_back(m.uid);
        // Without a role no entry is written, so the member is listed without one, yet roleIn
        // still counts it as "member", or as "owner" if it is the creator.
        if (m.role)
            roles[std::to_string(m.uid)] = m.role->toStdString();
    }
    group["members"] = std::move(uids);
    group["roles"] = std::move(roles);
}

// Creates the group when the gid is unknown, so a test can set a hint before it adds members.
void setGroupEnterHint(FakeServer &server, qint64 gid, const QString &hint)
{
    Json &group = groups(server)[std::to_string(gid)];
    if (!group.is_object())
        group = Json::object();
    group["enter_hint"] = hint.toStdString();
}

// Empty for an unknown group as well as for somebody who is not a member.
QString groupRole(FakeServer &server, qint64 gid, qint64 uid)
{
    const Json *group = groupOf(server, gid);
    return group ? roleIn(*group, uid) : QString();
}

// Creates the group if needed. An empty role removes the user from the group; any other role makes
// them a member with that role.
void setGroupRole(FakeServer &server, qint64 gid, qint64 uid, const QString &role)
{
    Json &group = groups(server)[std::to_string(gid)];
    if (!group.is_object())
        group = Json::object();
    if (role.isEmpty()) {
        dropMember(group, uid);
        return;
    }
    // Must come before setRole: for a newcomer addMember writes "member", which would otherwise
    // overwrite the role asked for.
    addMember(group, uid);
    setRole(group, uid, role);
}

// An unknown group and a group without members both give an empty list.
QList<qint64> groupMemberUids(FakeServer &server, qint64 gid)
{
    const Json *group = groupOf(server, gid);
    return group ? membersOf(*group) : QList<qint64>();
}

// One array holds the requests of all groups, so readers filter by gid. The reference is to the
// live table: adding or erasing an entry invalidates iterators and references into it.
Json &groupJoinRequests(FakeServer &server)
{
    Json &t = server.state().table(kRequests);
    if (!t.is_array())
        t = Json::array();
    return t;
}

} // namespace pm::fake

// Registers the paths of this endpoint group. The signed ones go through route or groupRoute and
// receive the caller's account; the two GET paths are registered on the server directly, and their
// handlers see only the request.
PM_FAKE_ENDPOINTS(groups)
{
    using namespace pm::fake;
    // As the real server does: a member's chat list holds the rooms of its groups.
    serveGroupRoomsInChatLists(server);
    auto route = [&server](const char *path, SignedAnswer answer) { signedRoute(server, path, std::move(answer)); };
    // The paths that name a group by "gid": the group and the caller's role in it.
    using GroupAnswer = std::function<SecretReply(FakeServer &, const Account &, const Json &inner, qint64 gid,
                                                  Json &group, const QString &role)>;
    // Runs the checks common to these paths in a fixed order: a missing gid gives BAD_REQUEST, an
    // unknown one GROUP_NOT_FOUND, and only then does the handler run. The handler gets the stored
    // group itself, so its writes last. The role is worked out beforehand and does not follow
    // changes the handler makes.
    auto groupRoute = [&route](const char *path, GroupAnswer answer) {
        // The answer is captured by value because the handler is called long after this body has
        // returned. The reference to route is used only during registration.
        route(path, [answer](FakeServer &s, const Account &me, const Json &inner) {
            const std::optional<qint64> gid = intOf(inner, "gid");
            if (!gid)
                return badRequest("gid is required");
            Json *group = groupOf(s, *gid);
            if (!group)
                return noGroup();
            return answer(s, me, inner, *gid, *group, roleIn(*group, me.uid));
        });
    };

    groupRoute(
        "/group/members", [](FakeServer &s, const Account &, const Json &, qint64 gid, Json &g, const QString &role) {
            // Outsiders may read the member list only while public_messages is on; members may
            // read it in either case.
            if (role.isEmpty() && !flag(g, "public_messages", false))
                return refuse("GROUP_NOT_MEMBER", "not a member of this group");
            return SecretReply::json(Json{{"gid", gid}, {"settings", settingsOf(g)}, {"members", memberEntries(s, g)}});
        });

    groupRoute("/group/join_requests",
               [](FakeServer &s, const Account &, const Json &, qint64 gid, Json &, const QString &role) {
                   if (!isManager(role))
                       return denied();
                   Json out = Json::array();
                   for (const Json &r : groupJoinRequests(s)) {
                       if (r.value("gid", qint64(0)) != gid)
                           continue;
                       // An inviter of 0 becomes an empty "inviter_name". Names are looked up when
                       // the list is read, not stored with the request.
                       const qint64 inviter = r.value("inviter_uid", qint64(0));
                       out.push_back(Json{{"rid", r.value("rid", qint64(0))},
                                          {"username", nameOf(s, r.value("uid", qint64(0)))},
                                          {"inviter_name", inviter ? nameOf(s, inviter) : std::string()},
                                          {"message", r.value("message", std::string())}});
                   }
                   return SecretReply::json(out);
               });

    // Open to any signed-in caller, so somebody can look at a group before joining; the role only
    // decides "is_member".
    groupRoute("/group/preview",
               [](FakeServer &s, const Account &, const Json &, qint64 gid, Json &g, const QString &role) {
                   Json preview{{"gid", gid},
                                {"groupname", text(g, "name")},
                                {"introduction", text(g, "introduction")},
                                {"enter_hint", text(g, "enter_hint")},
                                {"member_count", membersOf(g).size()},
                                {"is_member", !role.isEmpty()},
                                {"allow_direct_join", flag(g, "allow_direct_join", true)},
                                {"require_review", flag(g, "require_review", false)},
                                {"public_messages", flag(g, "public_messages", false)},
                                {"essence_enabled", flag(g, "essence_enabled", true)},
                                {"members", memberEntries(s, g)}};
                   return SecretReply::json(preview);
               });

    // Uses route, since there is no gid yet. Settings that the request leaves out get their
    // defaults in addGroup.
    route("/group/create_group", [](FakeServer &s, const Account &me, const Json &inner) {
        const auto name = inner.find("groupname");
        if (name == inner.end() || !name->is_string() || name->get<std::string>().empty())
            return badRequest("groupname is required");
        Json settings = Json::object();
        for (const char *key : kSettingKeys) {
            if (inner.contains(key))
                settings[key] = inner.at(key);
        }
        const qint64 gid = addGroup(s, me.uid, QString::fromStdString(name->get<std::string>()), settings);
        return SecretReply::json(Json{{"success", true}, {"gid", gid}});
    });

    groupRoute("/group/update_settings",
               [](FakeServer &s, const Account &, const Json &inner, qint64, Json &g, const QString &role) {
                   if (!isManager(role))
                       return denied();
                   // Drawn after the role check and before the settings are read. A caller without
                   // the right role therefore uses up no draw, while a request with a bad setting
                   // does.
                   const FaultDraw fault = drawFault(s);
                   if (fault.refuse) {
                       SecretReply refused = refuse("SERVER_BUSY", "try again");
                       // A refusal is held back just as a success is. The BAD_REQUEST answers
                       // below carry no delay.
                       refused.delayMs = fault.delayMs;
                       return refused;
                   }
                   // Changes are collected first and applied only after every key has passed, so a
                   // bad one leaves the group untouched. With "introduction": "x" and
                   // "require_review": "yes", the second fails the type test and the introduction
                   // keeps its old text.
                   Json changes = Json::object();
                   for (auto it = inner.begin(); it != inner.end(); ++it) {
                       const std::string &key = it.key();
                       // These keys travel in the same map without being settings; if they were
                       // not skipped, each request would end in "unknown setting".
                       if (key == "gid" || key == "uid" || key == "password" || key == "token" || key == "detail_error")
                           continue;
                       const bool known = key == "groupname"
                           || std::any_of(std::begin(kSettingKeys), std::end(kSettingKeys),
                                          [&key](const char *k) { return key == k; });
                       if (!known)
                           return badRequest("unknown setting");
                       const bool textual = key == "groupname" || key == "introduction" || key == "enter_hint";
                       if (textual ? !it->is_string() : !it->is_boolean())
                           return badRequest("a setting has the wrong type");
                       // The wire name "groupname" is stored as "name", the key that lists,
                       // searches and notifications read.
                       changes[key == "groupname" ? "name" : key] = *it;
                   }
                   for (auto it = changes.begin(); it != changes.end(); ++it)
                       g[it.key()] = it.value();
                   SecretReply done = SecretReply::plain("True");
                   done.delayMs = fault.delayMs;
                   return done;
               });

    groupRoute("/group/leave",
               [](FakeServer &s, const Account &me, const Json &, qint64 gid, Json &g, const QString &role) {
                   if (role.isEmpty())
                       return refuse("GROUP_NOT_MEMBER", "not a member of this group");
                   // Turning the owner away here keeps a group from being left without anybody who
                   // may transfer or dissolve it.
                   if (role == QLatin1String("owner"))
                       return refuse("GROUP_OWNER_CANNOT_LEAVE", "hand the group over or dissolve it first");
                   dropMember(g, me.uid);
                   // The notification goes to the one who left, not to the remaining members.
                   fileNotification(s, me.uid, QStringLiteral("group.left"), QString::fromStdString(text(g, "name")),
                                    QString(), QStringLiteral("G%1").arg(gid), Json{{"gid", gid}});
                   return SecretReply::plain("True");
               });

    groupRoute("/group/delete_group",
               [](FakeServer &s, const Account &me, const Json &, qint64 gid, Json &g, const QString &role) {
                   if (role != QLatin1String("owner"))
                       return denied();
                   // Has to come before the erase, which destroys the group that g refers to;
                   // after it, only gid may still be used.
                   notifyMembers(s, g, gid, me.uid, "group.deleted", QString());
                   groups(s).erase(std::to_string(gid));
                   // The group's pending requests go with it, while those of other groups keep
                   // their order. A late answer to one of them then gets GROUP_REQUEST_NOT_FOUND.
                   Json kept = Json::array();
                   for (const Json &r : groupJoinRequests(s)) {
                       if (r.value("gid", qint64(0)) != gid)
                           kept.push_back(r);
                   }
                   groupJoinRequests(s) = std::move(kept);
                   return SecretReply::plain("True");
               });

    groupRoute("/group/transfer_owner",
               [](FakeServer &, const Account &me, const Json &inner, qint64, Json &g, const QString &role) {
                   const std::optional<qint64> next = intOf(inner, "new_owner");
                   if (!next)
                       return badRequest("new_owner is required");
                   if (role != QLatin1String("owner"))
                       return denied();
                   // Handing the group to oneself must be refused: the two setRole calls below
                   // would write "owner" and then "admin" for the same uid and leave the group
                   // without an owner.
                   if (*next == me.uid || roleIn(g, *next).isEmpty())
                       return refuse("GROUP_NOT_MEMBER", "the new owner must be another member");
                   setRole(g, *next, QStringLiteral("owner"));
                   setRole(g, me.uid, QStringLiteral("admin"));
                   // The creator has to move too, because servedRole takes the creator for the
                   // owner wherever no role is stored.
                   g["creator"] = *next;
                   return SecretReply::plain("True");
               });

    // The request names only a rid, so this path cannot use groupRoute; the group comes from the
    // stored request, and the caller's role is checked against that group.
    route("/group/handle_join_request", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> rid = intOf(inner, "rid");
        const auto approved = inner.find("approved");
        if (!rid || approved == inner.end() || !approved->is_boolean())
            return badRequest("rid and approved are required");
        Json &all = groupJoinRequests(s);
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const Json &r) { return r.value("rid", qint64(0)) == *rid; });
        if (it == all.end())
            return refuse("GROUP_REQUEST_NOT_FOUND", "no such request");
        // A copy, because the erase below removes the entry while its uid is still needed.
        const Json request = *it;
        const qint64 gid = request.value("gid", qint64(0));
        Json *group = groupOf(s, gid);
        if (!group)
            return noGroup();
        if (!isManager(roleIn(*group, me.uid)))
            return denied();
        // Reached only after the role check, so a denied caller leaves the request pending. From
        // here it is gone whichever way the answer goes, and a second answer finds nothing.
        all.erase(it);
        const qint64 applicant = request.value("uid", qint64(0));
        // An applicant who became a member in the meantime keeps their role, since addMember
        // changes nothing for them. A rejection only removes the request and notifies nobody.
        if (approved->get<bool>()) {
            addMember(*group, applicant);
            fileNotification(s, applicant, QStringLiteral("group.join.approved"),
                             QString::fromStdString(text(*group, "name")), QString(), QStringLiteral("G%1").arg(gid),
                             Json{{"gid", gid}});
        }
        return SecretReply::plain("True");
    });

    groupRoute("/group/remove_member",
               [](FakeServer &s, const Account &me, const Json &inner, qint64 gid, Json &g, const QString &role) {
                   const std::optional<qint64> removed = intOf(inner, "removed");
                   if (!removed)
                       return badRequest("removed is required");
                   const QString theirs = roleIn(g, *removed);
                   // Checked before the target's membership, so a caller without rights is not
                   // told whether somebody belongs to the group. Removing oneself is denied here
                   // too; /group/leave is the path for that.
                   if (!isManager(role) || *removed == me.uid)
                       return denied();
                   if (theirs.isEmpty())
                       return refuse("GROUP_NOT_MEMBER", "not a member of this group");
                   // An admin takes out plain members only.
                   if (role == QLatin1String("admin") && theirs != QLatin1String("member"))
                       return denied();
                   dropMember(g, *removed);
                   fileNotification(s, *removed, QStringLiteral("group.member.removed"),
                                    QString::fromStdString(text(g, "name")), QString(), QStringLiteral("G%1").arg(gid),
                                    Json{{"gid", gid}});
                   return SecretReply::plain("True");
               });

    // Builds the handler for both admin paths; the flag selects the argument name, "added" or
    // "removed", and the role to write.
    auto adminChange = [](bool add) {
        return [add](FakeServer &, const Account &, const Json &inner, qint64, Json &g, const QString &role) {
            const std::optional<qint64> who = intOf(inner, add ? "added" : "removed");
            if (!who)
                return badRequest(add ? "added is required" : "removed is required");
            if (role != QLatin1String("owner"))
                return denied();
            const QString theirs = roleIn(g, *who);
            if (theirs.isEmpty())
                return refuse("GROUP_NOT_MEMBER", "not a member of this group");
            // Either path would otherwise overwrite the "owner" entry and take the group from its
            // owner. For other members a repeated call writes the same role again and still
            // answers "True".
            if (theirs == QLatin1String("owner"))
                return denied();
            setRole(g, *who, add ? QStringLiteral("admin") : QStringLiteral("member"));
            return SecretReply::plain("True");
        };
    };
    groupRoute("/group/add_admin", adminChange(true));
    groupRoute("/group/remove_admin", adminChange(false));

    groupRoute("/group/invite",
               [](FakeServer &s, const Account &me, const Json &inner, qint64 gid, Json &g, const QString &role) {
                   const std::optional<qint64> invited = intOf(inner, "invited_uid");
                   if (!invited)
                       return badRequest("invited_uid is required");
                   if (role.isEmpty())
                       return refuse("GROUP_NOT_MEMBER", "not a member of this group");
                   if (!s.state().account(*invited))
                       return refuse("USER_NOT_FOUND", "no such user");
                   if (!roleIn(g, *invited).isEmpty())
                       return refuse("GROUP_ALREADY_MEMBER", "already a member");
                   const std::string message = inner.value("message", std::string());
                   // Any member may invite, but under require_review a plain member's invitation
                   // becomes a join request that records the inviter. One from the owner or an
                   // admin takes effect at once. allow_direct_join is not consulted, so a group
                   // closed to direct joins can still grow by invitation.
                   if (flag(g, "require_review", false) && !isManager(role)) {
                       fileJoinRequest(s, g, gid, *invited, me.uid, message);
                       return SecretReply::json(Json{{"success", true}, {"pending", true}});
                   }
                   addMember(g, *invited);
                   // The "U" id names the inviter here, while the group travels in the data as
                   // "gid".
                   fileNotification(s, *invited, QStringLiteral("group.invited"),
                                    QString::fromStdString(text(g, "name")), QString::fromStdString(message),
                                    QStringLiteral("U%1").arg(me.uid), Json{{"gid", gid}});
                   return SecretReply::json(Json{{"success", true}, {"pending", false}});
               });

    groupRoute("/avatar/upload_group_avatar",
               [](FakeServer &, const Account &, const Json &inner, qint64, Json &g, const QString &role) {
                   const auto pic = inner.find("pic");
                   if (pic == inner.end() || !pic->is_string())
                       return badRequest("pic is required");
                   if (!isManager(role))
                       return denied();
                   // By default Qt skips characters that are not Base64; this option makes the
                   // decoding fail instead, so a damaged upload is refused. An empty picture is
                   // refused as well.
                   const auto decoded = QByteArray::fromBase64Encoding(
                       QByteArray::fromStdString(pic->get<std::string>()), QByteArray::AbortOnBase64DecodingErrors);
                   if (!decoded || decoded.decoded.isEmpty())
                       return badRequest("pic is not Base64");
                   g["avatar_bytes"] = decoded.decoded.size();
                   // The Base64 text is kept as received and decoded again for each download;
                   // "avatar_bytes" holds the decoded size.
                   g["avatar"] = pic->get<std::string>();
                   // Starts from 0 when nothing is stored, so the first upload gives 1 and the
                   // second 2. Sending the same picture again raises it too.
                   g["avatar_version"] = g.value("avatar_version", qint64(0)) + 1;
                   return SecretReply::plain("True");
               });

    groupRoute("/group/join",
               [](FakeServer &s, const Account &me, const Json &inner, qint64 gid, Json &g, const QString &role) {
                   return join(s, g, gid, me.uid, role, inner.value("message", std::string()));
               });

    // The group's last picture, whatever query (a "?v=" version) the address carries.
    server.prefixRoute("GET", QStringLiteral("/avatar/get_avatar/group/"), [](FakeServer &s, const Request &r) {
        // A rest of the path that is not a number becomes gid 0, which gives 404 unless a group 0
        // is stored.
        const qint64 gid = r.path.mid(QStringLiteral("/avatar/get_avatar/group/").size()).toLongLong();
        const Json *group = groupOf(s, gid);
        if (!group || !group->contains("avatar"))
            return Response::text("no avatar", 404);
        Response picture;
        picture.contentType = "image/png";
        picture.body = QByteArray::fromBase64(QByteArray::fromStdString(group->at("avatar").get<std::string>()));
        return picture;
    });

    server.prefixRoute("GET", QStringLiteral("/group/groupname_search/"), [](FakeServer &s, const Request &r) {
        // The request path arrives decoded.
        const QString name = r.path.mid(QStringLiteral("/group/groupname_search/").size());
        Json rows = Json::array();
        const Json &all = groups(s);
        for (auto it = all.begin(); it != all.end(); ++it) {
            // The match ignores case and may sit anywhere in the name. An empty search text is
            // contained in every name, so it returns all groups.
            if (QString::fromStdString(text(*it, "name")).contains(name, Qt::CaseInsensitive))
                rows.push_back(groupRow(it.key(), *it));
        }
        return Response::json(rows);
    });
}
