// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/ForumRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The server's forum API. The reads are plain GETs at the session's base URL that need no
// sign-in; the rest are encrypted POSTs signed with the signed-in uid and password. Nothing is
// cached and nothing retried here.
namespace pm::api {

// --- Reply readers (pure; the fuzz target drives these) ----------------------------------------

/// The forums of a get_forum_list body. Throws "get_forum_list unexpected payload" for a body
/// that is no JSON array, and for a row that does not read.
[[nodiscard]] QList<Forum> readForumList(const QByteArray &body, const QString &baseUrl);
/// A get_post_list body: a bare array of posts, or a page object. Throws
/// "getPostList <fid>: unexpected response body" for anything else or a post that does not read.
[[nodiscard]] ForumPostPage readPostPage(const QByteArray &body, qint64 fid);
/// The post of a non-empty JSON object body; none otherwise.
[[nodiscard]] std::optional<ForumPost> readPost(const QByteArray &body);
/// The comments of a get_all_comments object body, oldest first. Throws for a body that is no
/// object or an entry that does not read.
[[nodiscard]] QList<ForumComment> readComments(const QByteArray &body, qint64 pid);
/// Memberships and members: none and the bare "True"/"False" give an empty list without a read;
/// anything that is not an array of rows is logged as "<operation> parse failed".
[[nodiscard]] QList<ForumMembership> readMemberships(const std::optional<QString> &text);
[[nodiscard]] QList<ForumMember> readMembers(const std::optional<QString> &text);
[[nodiscard]] QList<Json> readMentionCandidates(const std::optional<QString> &text);
/// The review queue of a get_approving_forum_list reply, by queue number. Throws with the text
/// users may read: no reply, a refusal, or a reply that does not read (logged).
[[nodiscard]] QList<ForumReviewRequest> readApprovingForumList(const std::optional<QString> &text);

// --- Reads by GET (no credentials) ---------------------------------------------------------------

/// The forums; an empty list on any failure (logged "getForumList failed"), or the failure
/// thrown when throwOnError.
QCoro::Task<QList<Forum>> getForumList(QString baseUrl, bool throwOnError = false);
/// None for a status other than 200 or no post in the reply.
QCoro::Task<std::optional<ForumPost>> getPost(QString baseUrl, qint64 fid, qint64 pid);
/// Always fails loudly: "getPostList <fid>: HTTP <status>" and the reader's failures, logged.
QCoro::Task<ForumPostPage> getPostList(QString baseUrl, qint64 fid, qint64 limit,
                                       std::optional<qint64> beforePid = std::nullopt);
/// Oldest first. None when the comments could not be had (logged), so a failure is never taken
/// for a post without comments.
QCoro::Task<std::optional<QList<ForumComment>>> getAllComments(QString baseUrl, qint64 fid, qint64 pid);
/// The reply object ("forums", "posts"); throws "Forum search failed" for a bad status.
QCoro::Task<Json> searchForums(QString baseUrl, QString query);

// --- Calls by POST ---------------------------------------------------------------------------------

QCoro::Task<QList<ForumMembership>> getMyMemberships(qint64 uid, QString password);
QCoro::Task<QList<ForumMember>> getMembers(qint64 uid, QString password, qint64 fid);
/// getMembers for screens that must not fail: an empty list whatever goes wrong.
QCoro::Task<QList<ForumMember>> getMembersOrEmpty(qint64 uid, QString password, qint64 fid);
QCoro::Task<bool> joinForum(qint64 uid, QString password, qint64 fid);
QCoro::Task<bool> leaveForum(qint64 uid, QString password, qint64 fid);
QCoro::Task<bool> removeForum(qint64 uid, QString password, qint64 fid);
QCoro::Task<bool> editForum(qint64 uid, QString password, qint64 fid, QString name, QString introduction);
/// Only requests the forum: it waits for an admin's review.
QCoro::Task<bool> createForum(qint64 uid, QString password, QString name, QString introduction, QString requestId);
/// Adds the member with role 0.
QCoro::Task<bool> addForumMember(qint64 uid, QString password, qint64 fid, qint64 target);
QCoro::Task<bool> removeForumMember(qint64 uid, QString password, qint64 fid, qint64 target);
QCoro::Task<bool> changeForumMemberRole(qint64 uid, QString password, qint64 fid, qint64 target, qint64 newRole);
/// The attachments are the files' hashes in the editor's order.
QCoro::Task<bool> sendPost(qint64 uid, QString password, qint64 fid, QString title, QString content,
                           QList<QString> attachmentHashes);
QCoro::Task<bool> sendComment(qint64 uid, QString password, qint64 fid, qint64 pid, QString comment);
/// The comment is named by its id, the send time the server keyed it by.
QCoro::Task<bool> removeComment(qint64 uid, QString password, qint64 fid, qint64 pid, QString commentId);
QCoro::Task<bool> pinPost(qint64 uid, QString password, qint64 fid, qint64 pid);
QCoro::Task<bool> removePost(qint64 uid, QString password, qint64 fid, qint64 pid);
/// One map per candidate ("uid", "username"); see ForumMentionCandidate::fromJson.
QCoro::Task<QList<Json>> getMentionCandidates(qint64 uid, QString password);
/// The forums waiting for review; throws (see readApprovingForumList).
QCoro::Task<QList<ForumReviewRequest>> getApprovingForumList(qint64 uid, QString password);

} // namespace pm::api
