// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumRecords.h"

#include "RecordReaders.h"
#include "core/Json.h"

#include <QDateTime>

#include <cmath>

namespace pm {

namespace {

/// A text cell, null as the empty text; other values in their loose text form.
QString textOrEmpty(const Json *value)
{
    // A missing cell, a missing key and a JSON null all end up as the empty text, so callers can
    // pass the result of cell() or rec::get() unchecked.
    if (!value || value->is_null())
        return QString();
    return rec::looseText(*value);
}

// The pointer refers into the row, so it must not outlive it.
const Json *cell(const Json &row, std::size_t index) { return index < row.size() ? &row[index] : nullptr; }

// Keeps an absent key apart from an empty text, which textOrEmpty does not.
std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *v = rec::get(object, key);
    if (!v)
        return std::nullopt;
    return rec::looseText(*v);
}

/// A number truncated to an integer; none for anything else or out of range.
std::optional<qint64> truncated(const Json &value)
{
    // The type check keeps numeric texts out: "5" gives none here, although forumSecondsToMs does
    // read numbers from text.
    if (!value.is_number())
        return std::nullopt;
    return parseLooseInt(value);
}

} // namespace

qint64 forumSecondsToMs(const Json &value)
{
    bool ok = false;
    double seconds = 0;
    if (value.is_number())
        seconds = value.get<double>(), ok = true;
    else if (value.is_string())
        seconds = json::toQt(value.get<std::string>()).trimmed().toDouble(&ok);
    // The text forms "nan" and "inf" also parse as doubles, so a successful parse alone is not
    // enough.
    if (!ok || !std::isfinite(seconds))
        return 0;
    // Multiplied before truncating, so the milliseconds survive: 1.2345 s becomes 1234 ms, not
    // 1000.
    const double ms = std::trunc(seconds * 1000.0);
    // Checked while still a real, because casting a double that does not fit into qint64 is
    // undefined. Times before the epoch are kept as negative values.
    if (std::fabs(ms) > double(kMaxTimeMs))
        return 0;
    return qint64(ms);
}

QString forumIsoText(qint64 ms)
{
    const QDateTime local = localDateTime(ms);
    // Qt writes no offset for a plain local time. Converting to a fixed offset equal to the local
    // one keeps the same instant and makes the text end in something like "+02:00".
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString forumIdText(const Json &value)
{
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // An id that arrives as 42.0 must read "42", or it would not match the same id sent as an
        // integer. The bound stays just under 2^53, up to which a double holds every whole number
        // exactly.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
    }
    return rec::looseText(value);
}

QList<FileAttachmentInfo> parseForumAttachments(const Json &value)
{
    QList<FileAttachmentInfo> out;
    if (!value.is_array())
        return out;
    for (const Json &entry : value) {
        if (!entry.is_object())
            continue;
        // Reading a file description never fails, so the empty hash is what marks a map as
        // unusable.
        FileAttachmentInfo file = FileAttachmentInfo::fromJson(entry);
        if (!file.fileHash.isEmpty())
            out.append(std::move(file));
    }
    return out;
}

// The keys are among those FileAttachmentInfo::fromJson reads, so the result passes through
// parseForumAttachments again. Width, height, blurhash and the thumbnail flag are not written and
// are lost on the way; an unknown size or type is written as null.
Json forumAttachmentJson(const FileAttachmentInfo &file)
{
    return Json{{"hash", rec::str(file.fileHash)},
                {"file_name", rec::str(file.fileName)},
                {"size", rec::orNull(file.fileSize)},
                {"mime_type", rec::orNull(file.mimeType)}};
}

// --- Forum -------------------------------------------------------------------------------------

std::optional<Forum> Forum::fromRow(const Json &row, const QString &baseUrl)
{
    // The order matters: the size may be trusted only for an array, and five cells must be there
    // before indexes 1 to 4 are read.
    if (!row.is_array() || row.size() < 5 || !row[1].is_string())
        return std::nullopt;
    Forum f;
    f.id = forumIdText(row[0]);
    f.name = json::toQt(row[1].get<std::string>());
    // Unlike the name, a description that is no text does not reject the row; it becomes empty.
    f.description = row[4].is_string() ? json::toQt(row[4].get<std::string>()) : QString();
    f.createdByUid = forumIdText(row[2]);
    f.createdAt = forumSecondsToMs(row[3]);
    // No update time is read from the row, so the creation time stands in for it.
    f.updatedAt = f.createdAt;
    // Built from the id, so the id must be set first. The path begins with a slash, so baseUrl is
    // expected without one at its end.
    f.avatarUrl = baseUrl + QStringLiteral("/avatar/get_avatar/forum/") + f.id;
    return f;
}

Json Forum::toJson() const
{
    return Json{{"id", rec::str(id)},
                {"name", rec::str(name)},
                {"description", rec::str(description)},
                {"is_public", isPublic},
                {"is_community", isCommunity},
                {"created_by_uid", rec::str(createdByUid)},
                {"created_at", rec::str(forumIsoText(createdAt))},
                {"updated_at", rec::str(forumIsoText(updatedAt))},
                {"avatar_url", rec::str(avatarUrl)}};
}

// --- ForumPost ---------------------------------------------------------------------------------

std::optional<ForumPost> ForumPost::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ForumPost p;
    // Read before updated_at, which falls back to createdAt. A number is taken as seconds;
    // anything else is parsed as a date text, and one that cannot be parsed gives 0, the epoch.
    if (const Json *created = rec::first(json, {"created_at", "send_time"})) {
        if (created->is_number())
            p.createdAt = forumSecondsToMs(*created);
        else
            p.createdAt = tryParseDateTime(rec::looseText(*created)).value_or(0);
    }
    if (const Json *id = rec::first(json, {"id", "pid"}))
        p.id = forumIdText(*id);
    if (const Json *fid = rec::first(json, {"forum_id", "fid"}))
        p.forumId = forumIdText(*fid);
    if (const Json *author = rec::first(json, {"author_uid", "creater", "sender_uid", "uid"}))
        p.authorUid = forumIdText(*author);
    p.title = textOrEmpty(rec::get(json, "title"));
    p.content = textOrEmpty(rec::get(json, "content"));
    p.isPinned = rec::isTrue(json, "is_pinned");
    if (const Json *updated = rec::get(json, "updated_at"))
        p.updatedAt = tryParseDateTime(rec::looseText(*updated)).value_or(p.createdAt);
    else
        p.updatedAt = p.createdAt;
    if (const Json *attachments = rec::get(json, "attachments"))
        p.attachments = parseForumAttachments(*attachments);
    // A count that is no number becomes 0 and does not reject the post.
    if (const Json *count = rec::get(json, "comment_count"))
        p.commentCount = truncated(*count).value_or(0);
    if (const Json *last = rec::object(json, "last_comment")) {
        p.lastCommentUid = optionalText(*last, "uid");
        p.lastCommentContent = optionalText(*last, "content");
        p.lastCommentTime = optionalText(*last, "time_stamp");
    }
    return p;
}

// The forum id comes from the caller; the row's own first cell is not read. Pin state, comment
// count and last comment keep their defaults, since this form does not supply them.
std::optional<ForumPost> ForumPost::fromRow(const Json &row, const QString &forumId)
{
    if (!row.is_array() || row.size() < 6)
        return std::nullopt;
    ForumPost p;
    p.id = forumIdText(row[1]);
    p.title = textOrEmpty(cell(row, 2));
    p.authorUid = forumIdText(row[3]);
    p.content = textOrEmpty(cell(row, 4));
    p.createdAt = forumSecondsToMs(row[5]);
    p.updatedAt = p.createdAt;
    // The attachments cell is optional, so a row of six cells is complete and gives an empty list.
    if (row.size() >= 7)
        p.attachments = parseForumAttachments(row[6]);
    p.forumId = forumId;
    return p;
}

ForumPost ForumPost::copyAsPinned() const
{
    ForumPost p = *this;
    p.isPinned = true;
    return p;
}

Json ForumPost::toJson() const
{
    Json files = Json::array();
    for (const FileAttachmentInfo &file : attachments)
        files.push_back(forumAttachmentJson(file));
    // Stays null unless the content of the last comment is known; a uid or time without content is
    // not written.
    Json last = nullptr;
    if (lastCommentContent)
        last = Json{{"uid", rec::orNull(lastCommentUid)},
                    {"content", rec::str(*lastCommentContent)},
                    {"time_stamp", rec::orNull(lastCommentTime)}};
    return Json{{"id", rec::str(id)},
                {"forum_id", rec::str(forumId)},
                {"author_uid", rec::str(authorUid)},
                {"title", rec::str(title)},
                {"content", rec::str(content)},
                {"is_pinned", isPinned},
                {"created_at", rec::str(forumIsoText(createdAt))},
                {"updated_at", rec::str(forumIsoText(updatedAt))},
                {"attachments", std::move(files)},
                {"comment_count", commentCount},
                {"last_comment", std::move(last)}};
}

// --- ForumMember, ForumComment, ForumMembership --------------------------------------------------

std::optional<ForumMember> ForumMember::fromRow(const Json &row)
{
    if (!row.is_array() || row.size() < 4)
        return std::nullopt;
    // The role is the one cell that can reject a row of sufficient length; a real is truncated, so
    // 50.7 counts as 50.
    const std::optional<qint64> role = truncated(row[2]);
    if (!role)
        return std::nullopt;
    ForumMember m;
    m.forumId = forumIdText(row[0]);
    m.accountUid = forumIdText(row[1]);
    m.role = *role;
    // The row has a single time, which fills all three fields.
    m.joinedAt = m.createdAt = m.updatedAt = forumSecondsToMs(row[3]);
    return m;
}

Json ForumMember::toJson() const
{
    return Json{{"forum_id", rec::str(forumId)},
                {"account_uid", rec::str(accountUid)},
                {"role", role},
                {"joined_at", rec::str(forumIsoText(joinedAt))},
                {"created_at", rec::str(forumIsoText(createdAt))},
                {"updated_at", rec::str(forumIsoText(updatedAt))}};
}

std::optional<ForumComment> ForumComment::fromEntry(const QString &key, const Json &value, const QString &postId)
{
    if (!value.is_array() || value.size() < 2 || !value[1].is_string())
        return std::nullopt;
    ForumComment c;
    // The key is kept character for character, because it also serves to delete the comment.
    c.id = key;
    c.postId = postId;
    c.authorUid = forumIdText(value[0]);
    c.content = json::toQt(value[1].get<std::string>());
    // The key is wrapped as a JSON string so that forumSecondsToMs parses it as decimal text:
    // "1700000000.25" gives 1700000000250. A key that is no number leaves the times at 0, but the
    // comment is kept.
    c.createdAt = c.updatedAt = forumSecondsToMs(Json(json::toStd(key)));
    return c;
}

Json ForumComment::toJson() const
{
    return Json{{"id", rec::str(id)},
                {"post_id", rec::str(postId)},
                {"author_uid", rec::str(authorUid)},
                {"content", rec::str(content)},
                {"created_at", rec::str(forumIsoText(createdAt))},
                {"updated_at", rec::str(forumIsoText(updatedAt))}};
}

std::optional<ForumMembership> ForumMembership::fromRow(const Json &row)
{
    if (!row.is_array() || row.size() < 2)
        return std::nullopt;
    const std::optional<qint64> fid = truncated(row[0]);
    const std::optional<qint64> role = truncated(row[1]);
    if (!fid || !role)
        return std::nullopt;
    // Filled by position: both fields are qint64, so swapping them in the struct would still
    // compile and silently exchange id and role.
    return ForumMembership{*fid, *role};
}

Json ForumMembership::toJson() const { return Json{{"fid", fid}, {"role", role}}; }

// --- ForumMentionCandidate, ForumReviewRequest -------------------------------------------------------

std::optional<ForumMentionCandidate> ForumMentionCandidate::fromJson(const Json &json, const QString &baseUrl)
{
    if (!json.is_object())
        return std::nullopt;
    const Json *uidValue = rec::get(json, "uid");
    // Only a JSON number passes, so a uid sent as the text "42" drops the candidate.
    const std::optional<qint64> uid = uidValue ? truncated(*uidValue) : std::nullopt;
    if (!uid)
        return std::nullopt;
    ForumMentionCandidate c;
    // Formatted from the truncated integer, so 42.0 becomes "42" in the uid, the fallback name and
    // the avatar address alike.
    c.uid = QString::number(*uid);
    const Json *name = rec::get(json, "username");
    // Without a username the candidate is still offered, for example as "User 42".
    c.name = name ? rec::looseText(*name) : QStringLiteral("User ") + c.uid;
    c.avatarUrl = baseUrl + QStringLiteral("/avatar/get_avatar/user/") + c.uid;
    return c;
}

std::optional<ForumReviewRequest> ForumReviewRequest::fromJson(const QString &key, const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ForumReviewRequest r;
    bool ok = false;
    const qint64 number = key.toLongLong(&ok);
    // A key that is no integer does not drop the request; it is kept under number 0.
    r.queueNumber = ok ? number : 0;
    r.creatorUid = textOrEmpty(rec::get(json, "creater"));
    r.forumName = textOrEmpty(rec::get(json, "forumname"));
    r.introduction = textOrEmpty(rec::get(json, "introduction"));
    // Assigned only when present, so a request without a type keeps the default "create".
    if (const Json *type = rec::get(json, "type"))
        r.type = rec::looseText(*type);
    return r;
}

} // namespace pm
