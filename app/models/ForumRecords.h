// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "models/FileAttachmentInfo.h"

#include <QList>
#include <QString>

#include <optional>

// The forum records. The server keeps forum, post and user ids as integers; the records hold them
// as their decimal text, and callers turn them back into integers before they call the server.
namespace pm {

/// Server seconds (a number, a real or a decimal text) as milliseconds since the epoch; what does
/// not read as a finite number in range is the epoch.
[[nodiscard]] qint64 forumSecondsToMs(const Json &value);
/// The ISO-8601 text of a local date-time, with its offset, as the records write it.
[[nodiscard]] QString forumIsoText(qint64 ms);
/// An id cell as text: a string as it is, a whole number in decimal, anything else in its JSON form.
[[nodiscard]] QString forumIdText(const Json &value);
/// The attachments of a value: the maps of a list read as file descriptions, those without a
/// hash dropped; anything but a list gives none.
[[nodiscard]] QList<FileAttachmentInfo> parseForumAttachments(const Json &value);
/// {"hash", "file_name", "size", "mime_type"} of one attachment.
[[nodiscard]] Json forumAttachmentJson(const FileAttachmentInfo &file);

/// Forum roles: 100 and above the owner, 50 to 99 an admin, below 50 a member.
inline constexpr qint64 kForumAdminRole = 50;
inline constexpr qint64 kForumOwnerRole = 100;

struct Forum {
    QString id;
    QString name;
    QString description;
    bool isPublic = true;
    bool isCommunity = true;
    QString createdByUid;
    qint64 createdAt = 0; // ms since the epoch
    qint64 updatedAt = 0;
    QString avatarUrl;

    /// A row [id, name, created_by_uid, created_at, description, ...]; none for a shorter row,
    /// no array, or a name that is no text.
    [[nodiscard]] static std::optional<Forum> fromRow(const Json &row, const QString &baseUrl);
    [[nodiscard]] Json toJson() const;
    bool operator==(const Forum &) const = default;
};

struct ForumPost {
    QString id;
    QString forumId;
    QString authorUid;
    QString title;
    QString content;
    bool isPinned = false;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    QList<FileAttachmentInfo> attachments;
    qint64 commentCount = 0;
    std::optional<QString> lastCommentUid;
    std::optional<QString> lastCommentContent;
    std::optional<QString> lastCommentTime;

    /// A post map under its several key spellings; none only for a value that is no map.
    [[nodiscard]] static std::optional<ForumPost> fromJson(const Json &json);
    /// A row [forum id, pid, title, author_uid, content, send_time, attachments?] of the forum;
    /// none for no array or fewer than six cells.
    [[nodiscard]] static std::optional<ForumPost> fromRow(const Json &row, const QString &forumId);
    [[nodiscard]] ForumPost copyAsPinned() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const ForumPost &) const = default;
};

struct ForumMember {
    QString forumId;
    QString accountUid;
    qint64 role = 0;
    qint64 joinedAt = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    /// A row [forum_id, account_uid, role, joined_at]; none for a shorter row or a role that is
    /// no number.
    [[nodiscard]] static std::optional<ForumMember> fromRow(const Json &row);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ForumMember &) const = default;
};

struct ForumComment {
    QString id; // the send time in seconds as the server keyed it; also what deletes it
    QString postId;
    QString authorUid;
    QString content;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    /// One entry key -> [author_uid, content]; none when the value is no such array or the
    /// content is no text.
    [[nodiscard]] static std::optional<ForumComment> fromEntry(const QString &key, const Json &value,
                                                               const QString &postId);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ForumComment &) const = default;
};

/// The signed-in user's membership of one forum.
struct ForumMembership {
    qint64 fid = 0;
    qint64 role = 0;

    /// A row [fid, role] of numbers; none otherwise.
    [[nodiscard]] static std::optional<ForumMembership> fromRow(const Json &row);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ForumMembership &) const = default;
};

struct ForumPostPage {
    bool hasMore = false;
    std::optional<qint64> nextBeforePid;
    std::optional<qint64> pinnedPid;
    QList<ForumPost> posts; // the server's order
    bool operator==(const ForumPostPage &) const = default;
};

/// Someone a forum text can mention, as the server lists them (the chat composer has its own kind).
struct ForumMentionCandidate {
    QString uid;
    QString name;
    QString avatarUrl;

    /// One candidate map; none without a numeric "uid".
    [[nodiscard]] static std::optional<ForumMentionCandidate> fromJson(const Json &json, const QString &baseUrl);
    bool operator==(const ForumMentionCandidate &) const = default;
};

/// One forum creation or edit request waiting for an admin's review.
struct ForumReviewRequest {
    qint64 queueNumber = 0;
    QString creatorUid;
    QString forumName;
    QString introduction;
    QString type = QStringLiteral("create"); // "create" or "edit"

    /// The entry's key is the queue number (0 when it is none); none when the value is no map.
    [[nodiscard]] static std::optional<ForumReviewRequest> fromJson(const QString &key, const Json &json);
    bool operator==(const ForumReviewRequest &) const = default;
};

} // namespace pm
