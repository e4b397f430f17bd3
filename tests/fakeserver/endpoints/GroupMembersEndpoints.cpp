// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope: /group/members {"gid"}, the member list and settings of a group of the
// "groups" table. Only a member of the group is answered; anybody else gets an error reply.
#include "GroupMembersEndpoints.h"

namespace pm::fake {

namespace {
// Both setters and the /group/members route use this one table, so what a setter writes is what
// the next request reads.
const QString kGroups = QStringLiteral("groups");

// Finds the group's entry or makes it. The reference points into the server's state, so what a
// setter writes through it takes effect at once.
Json &groupEntry(FakeServer &server, qint64 gid)
{
    Json &groups = server.state().table(kGroups);
    if (!groups.is_object())
        groups = Json::object();
    Json &group = groups[std::to_string(gid)];
    // Indexing with a new gid inserts a null, which becomes an empty object here so that the
    // setters can add keys.
    if (!group.is_object())
        group = Json::object();
    return group;
}

// Gives the gid as the table's text key: the number 7 and the text "7" both give "7". Any other
// type gives none, which the route answers as group_not_found.
std::optional<std::string> gidOf(const Json &inner)
{
    const auto it = inner.find("gid");
    if (it == inner.end())
        return std::nullopt;
    if (it->is_number_integer())
        return std::to_string(it->get<qint64>());
    if (it->is_string())
        return it->get<std::string>();
    return std::nullopt;
}

/// The member uids as stored: an array, or a text holding one (as /group/group_info/ allows).
QList<qint64> memberUids(const Json &group)
{
    Json members = group.value("members", Json::array());
    // This parse does not throw: malformed text gives a value that is not an array, and so an
    // empty member list.
    if (members.is_string())
        members = Json::parse(members.get<std::string>(), nullptr, false);
    QList<qint64> out;
    if (!members.is_array())
        return out;
    for (const Json &m : members) {
        if (m.is_number_integer())
            out.append(m.get<qint64>());
    }
    return out;
}
} // namespace

// Replaces the members and the roles together, so no role of an earlier member survives; the
// group's other keys stay. For a uid given twice, the last role given wins.
void setGroupMembers(FakeServer &server, qint64 gid, const QList<FakeGroupMember> &members)
{
    Json &group = groupEntry(server, gid);
    Json uids = Json::array();
    Json roles = Json::object();
    for (const FakeGroupMember &m : members) {
        uids.push_back(m.uid);
        if (m.role)
            roles[std::to_string(m.uid)] = m.role->toStdString();
    }
    group["members"] = std::move(uids);
    group["roles"] = std::move(roles);
}

void setGroupEnterHint(FakeServer &server, qint64 gid, const QString &hint)
{
    groupEntry(server, gid)["enter_hint"] = hint.toStdString();
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(groupMembers)
{
    using namespace pm::fake;
    server.secretRoute(QStringLiteral("/group/members"), [](const SecretCall &call) {
        const Caller caller = call.server.authenticate(call.inner);
        if (!caller.account)
            return *caller.refusal;
        const std::optional<std::string> gid = gidOf(call.inner);
        const Json &groups = call.server.state().table(kGroups);
        // The key must be known to exist before at() below, which throws for a missing one.
        if (!gid || !groups.is_object() || !groups.contains(*gid))
            return SecretReply::error(QStringLiteral("group_not_found"), QStringLiteral("no such group"));
        const Json &group = groups.at(*gid);
        const QList<qint64> uids = memberUids(group);
        // Membership is decided by the uid list alone; a uid found only in "roles" is refused.
        if (!uids.contains(caller.account->uid))
            return SecretReply::error(QStringLiteral("not_group_member"), QStringLiteral("not a member of this group"));
        const Json roles = group.value("roles", Json::object());
        Json members = Json::array();
        for (const qint64 uid : uids) {
            Json entry = Json::object();
            entry["uid"] = uid;
            if (const Account *a = call.server.state().account(uid))
                entry["username"] = a->username.toStdString();
            if (const auto role = roles.find(std::to_string(uid)); role != roles.end())
                entry["role"] = *role;
            members.push_back(std::move(entry));
        }
        Json settings = Json::object();
        // A group made by a setter may hold none of these keys, hence the defaults: empty texts,
        // direct join allowed, no review.
        settings["enter_hint"] = group.value("enter_hint", Json(""));
        settings["introduction"] = group.value("introduction", Json(""));
        settings["allow_direct_join"] = group.value("allow_direct_join", Json(true));
        settings["require_review"] = group.value("require_review", Json(false));
        Json reply = Json::object();
        // Echoed as the client sent it, so a text gid comes back as text and a number as a number.
        reply["gid"] = call.inner.at("gid");
        reply["settings"] = std::move(settings);
        reply["members"] = std::move(members);
        return SecretReply::json(reply);
    });
}
