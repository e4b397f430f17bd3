// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupRecords.h"

#include "RecordReaders.h"
#include "core/Json.h"

namespace pm {

using namespace rec;

namespace {

// Throws for members of the wrong type; nullopt for entries that hold no member at all.
std::optional<GroupMember> readMember(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<qint64> uid = rec::integer(value, "uid");
    // The uid is the only required member. Returning nullopt instead of throwing lets
    // GroupPreview::fromJson skip this entry and keep the rest.
    if (!uid)
        return std::nullopt;
    GroupMember m;
    m.uid = *uid;
    // For uid 42 without a username this gives "User 42". toJson writes the fallback like a sent
    // name, so the two cannot be told apart afterwards.
    m.username = rec::text(value, "username").value_or(QStringLiteral("User ") + QString::number(*uid));
    m.role = rec::text(value, "role").value_or(QStringLiteral("member"));
    return m;
}

} // namespace

std::optional<GroupMember> GroupMember::fromJson(const Json &value)
{
    // The exception is caught here and not in readMember, because GroupPreview::fromJson needs to
    // see it.
    try {
        return readMember(value);
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json GroupMember::toJson() const { return Json{{"uid", uid}, {"username", str(username)}, {"role", str(role)}}; }

std::optional<GroupPreview> GroupPreview::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    try {
        GroupPreview p;
        (void)rec::real(value, "gid"); // not kept, but a gid of another type means a broken reply
        p.groupname = rec::text(value, "groupname").value_or(QString());
        p.introduction = rec::text(value, "introduction").value_or(QString());
        p.enterHint = rec::text(value, "enter_hint").value_or(QString());
        p.memberCount = rec::integer(value, "member_count").value_or(0);
        p.isMember = isTrue(value, "is_member");
        p.allowDirectJoin = isTrue(value, "allow_direct_join");
        p.requireReview = isTrue(value, "require_review");
        p.publicMessages = isTrue(value, "public_messages");
        // A missing list, or one that is not an array, leaves members empty and does not fail the
        // preview.
        if (const Json *members = get(value, "members"); members && members->is_array()) {
            for (const Json &entry : *members) {
                // Calls readMember and not GroupMember::fromJson: the latter would turn a
                // ReadError into nullopt, and a broken entry would be dropped silently instead of
                // failing the preview.
                if (std::optional<GroupMember> m = readMember(entry))
                    p.members.append(std::move(*m));
            }
        }
        return p;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json GroupPreview::toJson() const
{
    Json list = Json::array();
    for (const GroupMember &m : members)
        list.push_back(m.toJson());
    // memberCount is written as it was read and is not derived from the list, so the two may
    // differ.
    return Json{{"groupname", str(groupname)},     {"introduction", str(introduction)},
                {"enter_hint", str(enterHint)},    {"member_count", memberCount},
                {"is_member", isMember},           {"allow_direct_join", allowDirectJoin},
                {"require_review", requireReview}, {"public_messages", publicMessages},
                {"members", std::move(list)}};
}

std::optional<bool> parseGroupFlagOrNull(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Any number but zero is true, so 0.5 and -1 count as set.
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString text = json::toQt(value.get_ref<const std::string &>());
        // Text always decides: "TRUE" and "1" give true, while "yes", "no" and empty text give
        // false, not nullopt.
        return text == QLatin1String("1") || text.toLower() == QLatin1String("true");
    }
    return std::nullopt;
}

bool parseGroupFlag(const Json &value) { return parseGroupFlagOrNull(value).value_or(false); }

int groupRoleRank(const QString &role)
{
    // The match is case-sensitive, so "Owner" ranks 0.
    if (role == QLatin1String("owner"))
        return 2;
    if (role == QLatin1String("admin"))
        return 1;
    // An unknown role gets the lowest rank, so a role name not listed here never outranks an
    // admin.
    return 0;
}

int groupRoleRank(const Json &member)
{
    const Json *role = get(member, "role");
    // The type test must come before get_ref, which throws when the value is not a string.
    if (!role || !role->is_string())
        return 0;
    return groupRoleRank(json::toQt(role->get_ref<const std::string &>()));
}

} // namespace pm
