// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

namespace pm::fake {

/// Forum roles as the server keeps them.
inline constexpr qint64 kForumMember = 0;
inline constexpr qint64 kForumAdmin = 50;
inline constexpr qint64 kForumOwner = 100;

/// A published forum owned by owner (role 100); its fid.
qint64 addForum(FakeServer &server, qint64 owner, const QString &name, const QString &description = {},
                qint64 createdAt = 1'700'000'000);
/// Sets a membership (a role of -1 removes it).
void setForumRole(FakeServer &server, qint64 fid, qint64 uid, qint64 role);
/// The role of uid in the forum; none when not a member.
[[nodiscard]] std::optional<qint64> forumRole(FakeServer &server, qint64 fid, qint64 uid);
/// A post; attachments are file maps ({"hash", "file_name", ...}). Its pid.
qint64 addForumPost(FakeServer &server, qint64 fid, qint64 author, const QString &title, const QString &content,
                    qint64 sendTime = 1'700'000'100, const Json &attachments = Json::array());
/// A comment keyed by its second (the next free one from sendTime); its key.
QString addForumComment(FakeServer &server, qint64 fid, qint64 pid, qint64 author, const QString &content,
                        qint64 sendTime = 1'700'000'200);
/// Whether the post still exists.
[[nodiscard]] bool hasForumPost(FakeServer &server, qint64 fid, qint64 pid);
/// The pinned post of a forum, if any.
[[nodiscard]] std::optional<qint64> pinnedPost(FakeServer &server, qint64 fid);
[[nodiscard]] bool hasForum(FakeServer &server, qint64 fid);
/// The comment keys of a post, in key order.
[[nodiscard]] QStringList commentKeys(FakeServer &server, qint64 fid, qint64 pid);
/// A request in the review queue; its queue number.
qint64 queueForumRequest(FakeServer &server, qint64 creator, const QString &name, const QString &introduction,
                         const QString &type = QStringLiteral("create"));
/// An admin's approval, for tests: the request becomes a forum owned by its creator; its fid, or
/// none when the queue has no such number.
std::optional<qint64> approveForumRequest(FakeServer &server, qint64 qid);
/// Removes a request from the review queue; the request, or none when the queue has no such number.
std::optional<Json> takeForumRequest(FakeServer &server, qint64 qid);
/// The queue numbers waiting for review, in key order.
[[nodiscard]] QList<qint64> queuedForumRequests(FakeServer &server);

} // namespace pm::fake
