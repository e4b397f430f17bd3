// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/GroupRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The server's group API. Every call but the name search is an encrypted POST signed with the
// signed-in uid and password (the API client seals it for the session's server) and gives its
// empty result (none, false or an empty list) when no reply came; the request failure is
// logged by the API client. The preview, creation, invitation and join calls throw for a reply
// that begins with "{" but is no JSON, and for a member of the wrong type in what they read into
// a record or a gid; the member list gives none for anything it cannot read.
namespace pm::api {

/// What a new group starts with.
struct NewGroup {
    QString groupname;
    QString introduction;
    QString enterHint;
    bool allowDirectJoin = false;
    bool requireReview = false;
};

/// One entry of a group's member list as the chat screen reads it.
struct GroupMemberRow {
    qint64 uid = 0;
    QString name;                // "username", or "User <uid>" when the server sent none
    std::optional<QString> role; // "role" as sent; none when absent

    friend bool operator==(const GroupMemberRow &, const GroupMemberRow &) = default;
};

/// What the chat screen reads of a /group/members reply.
struct GroupMembersReading {
    QList<GroupMemberRow> members; // the server's order; entries without a positive uid left out
    QString enterHint;             // "settings"."enter_hint", trimmed; empty when absent

    /// The role of that member, lower-cased; none when the uid is not listed or has no role.
    [[nodiscard]] std::optional<QString> roleOf(qint64 uid) const;
};

// --- Reply readers (pure; the fuzz targets drive these) ----------------------------------------

/// The /group/members reply text as the reply object; none when it is no JSON object or an
/// error reply (logged).
[[nodiscard]] std::optional<Json> readGroupMembersReply(const QString &text);
/// The member list and enter hint of a reply object; none when it holds no "members" list.
[[nodiscard]] std::optional<GroupMembersReading> readGroupMembers(const Json &reply);

/// The reply as a map: none unless the trimmed text begins with "{" and is a JSON object, and
/// none for an error map (a refusal).
[[nodiscard]] std::optional<Json> readGroupReplyMap(const std::optional<QString> &text);
/// The "gid" of a creation reply, truncated; none without a map or a gid.
[[nodiscard]] std::optional<qint64> readCreatedGroupId(const std::optional<QString> &text);
/// The join requests of a reply that is a JSON array of maps; an empty list for anything else.
[[nodiscard]] QList<Json> readJoinRequests(const std::optional<QString> &text);
[[nodiscard]] std::optional<GroupPreview> readGroupPreview(const std::optional<QString> &text);
/// One group summary map of a positional group row ("gid", "creater", "groupname", "members",
/// "require_review", "enter_hint", "introduction", "allow_direct_join"); none for a row that is
/// no array of at least nine cells. The members cell may be an array or JSON text holding one.
[[nodiscard]] std::optional<Json> readGroupRow(const Json &row);
/// The rows of a name search body, in order; the body's declared character set decides how it
/// is read. Throws when the body is not JSON.
[[nodiscard]] QList<Json> readGroupSearch(const QByteArray &body, QByteArrayView contentType = {});

// --- Operations -------------------------------------------------------------------------------

/// {"settings": the group settings, "members": the member maps}, or none on any failure, a
/// refusal included.
QCoro::Task<std::optional<Json>> getGroupMembers(qint64 uid, std::optional<QString> password, qint64 gid);
QCoro::Task<QList<Json>> getJoinRequests(qint64 uid, QString password, qint64 gid);
QCoro::Task<std::optional<GroupPreview>> previewGroup(qint64 uid, QString password, qint64 gid);
/// The new group's gid, or none.
QCoro::Task<std::optional<qint64>> createGroup(qint64 uid, QString password, NewGroup group);
/// Sends "gid" and then every member of changes in its order.
QCoro::Task<bool> updateGroupSettings(qint64 uid, QString password, qint64 gid, Json changes);
QCoro::Task<bool> leaveGroup(qint64 uid, QString password, qint64 gid);
QCoro::Task<bool> deleteGroup(qint64 uid, QString password, qint64 gid);
QCoro::Task<bool> transferGroupOwner(qint64 uid, QString password, qint64 gid, qint64 newOwner);
QCoro::Task<bool> handleJoinRequest(qint64 uid, QString password, qint64 rid, bool approved);
QCoro::Task<bool> removeGroupMember(qint64 uid, QString password, qint64 gid, qint64 member);
/// Grants (add) or takes back the admin role.
QCoro::Task<bool> setGroupAdmin(qint64 uid, QString password, qint64 gid, qint64 member, bool add);
/// The reply map ("pending": true while the invitation waits for review), or none. A message
/// is sent trimmed, and only when something is left.
QCoro::Task<std::optional<Json>> inviteToGroup(qint64 uid, QString password, qint64 gid, qint64 invited,
                                               std::optional<QString> message = std::nullopt);
/// The picture's bytes go as standard Base64.
QCoro::Task<bool> uploadGroupAvatar(qint64 uid, QString password, qint64 gid, QByteArray picture);
/// The reply map ("pending": true while the join waits for review), or none.
QCoro::Task<std::optional<Json>> joinGroup(qint64 uid, QString password, qint64 gid,
                                           std::optional<QString> message = std::nullopt);
/// GET /group/groupname_search/<name> at baseUrl, the name as one path segment. Throws "Group
/// search failed" for a status outside 200 to 299, and passes transport errors and a body that
/// is no JSON on.
QCoro::Task<QList<Json>> searchGroupsByName(QString baseUrl, QString name);

} // namespace pm::api
