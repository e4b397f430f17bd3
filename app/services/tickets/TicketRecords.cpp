// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketRecords.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "models/DateTimeFormat.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"

#include <cmath>
#include <stdexcept>

namespace pm {

namespace {

// Turns the server's ticket JSON into Ticket and TicketMessage records and back, and supplies
// labels, colours and error texts for them. Reading goes from fromJson through guarded to
// readTicket or readMessage, whose member readers throw on a wrong type; guarded turns the
// exception into none plus a reason. The wire word tables tie the enums to the server's words.
// Those words are also keys into this text table, so a wire word that changes needs its key
// changed here as well.
const LocalizedText kTexts[] = {
    {"report", "Report", "举报", "糾舉"},
    {"consult", "Feedback", "意见建议", "建言"},
    {"appeal", "Appeal", "处罚申诉", "申辯"},
    {"open", "Open", "待处理", "待理"},
    {"processing", "Processing", "处理中", "理中"},
    {"resolved", "Resolved", "已处理", "已理"},
    {"rejected", "Rejected", "未通过", "未准"},
    {"low", "Low", "低", "緩"},
    {"normal", "Normal", "普通", "平常"},
    {"high", "High", "高", "急"},
    {"urgent", "Urgent", "紧急", "火急"},
    {"post", "Post", "帖子", "帖"},
    {"comment", "Comment", "评论", "評"},
    {"user", "User", "用户", "人"},
    {"forum", "Forum", "版块", "版"},
    {"ticket_type_disabled", "This ticket type is disabled", "该类工单暂未开放", "此類工單未開"},
    {"empty_content", "Add a description or at least one attachment", "请填写描述或至少添加一个附件",
     "請述其事，或附一物"},
    {"invalid_attachments", "Attachment upload failed", "附件上传失败", "附件上傳未成"},
    {"too_many_attachments", "Too many attachments", "附件数量超出上限", "附件過多"},
    {"submitFailed", "Submit failed, please retry", "提交失败，请稍后重试", "呈遞未成，請復試"},
    {"account_muted", "You are muted and cannot post right now", "你已被禁言，暂时无法发言", "已禁言，暫不得言"},
    {"account_banned", "This account is banned from this action", "账号已被封禁，无法进行该操作", "此號已封，不得為之"},
    {"pending_activation", "Account not activated — verify your email first", "账号尚未激活，请先完成邮箱验证",
     "此號未啟，請先驗郵"},
};

// The language is read at each call, so a text fetched earlier does not follow a later language
// change.
QString text(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }

// A word's position is its enum value: wireText indexes these tables by the enum and fromWire
// casts the index back. Their order must therefore match the enum declarations, and a new
// enumerator needs its word at the same position.
constexpr const char *kTypeWire[] = {"report", "consult", "appeal"};
constexpr const char *kStatusWire[] = {"open", "processing", "resolved", "rejected"};
constexpr const char *kPriorityWire[] = {"low", "normal", "high", "urgent"};

template <class E, std::size_t N>
std::optional<E> fromWire(const QString &wire, const char *const (&names)[N])
{
    // The match is exact, including case: "processing" is found at index 2 - 1 = 1 of the status
    // table and gives E(1), while "Processing" gives none.
    for (std::size_t i = 0; i < N; ++i) {
        if (wire == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

// Largest distance from zero, in milliseconds, that ticketTimeMs accepts. It lies below 2^53, so
// whole milliseconds in this range are exact in a double and the cast to qint64 fits.
constexpr double kMaxTimeMs = 8.64e15;

/// A read that failed: the member and what was wrong with it.
struct BadMember : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets the readers below go on to use the value right after the check. The text
// thrown here reaches the caller of fromJson through why.
[[noreturn]] void bad(std::string_view key, const char *what) { throw BadMember(std::string(key) + ": " + what); }

/// The member, or null when absent or JSON null (a server's way of saying "none").
const Json *present(const Json &object, std::string_view key)
{
    const Json *v = json::member(object, key);
    return v && !v->is_null() ? v : nullptr;
}

// Absent and null give none, but a value of another type fails the whole record instead of being
// skipped.
std::optional<QString> textOf(const Json &object, std::string_view key)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        bad(key, "not a text");
    return json::toQt(v->get<std::string>());
}

/// A number truncated to an integer; one that no 64-bit integer holds is a failure.
std::optional<qint64> wholeOf(const Json &object, std::string_view key)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        bad(key, "not a number");
    const std::optional<qint64> whole = truncatedInteger(*v);
    if (!whole)
        bad(key, "out of range");
    return whole;
}

// An absent or null time becomes 0, so a reader of the record cannot tell it from a real time of
// 0.
qint64 timeOf(const Json &object, std::string_view key)
{
    const Json *v = present(object, key);
    if (!v)
        return 0;
    if (!v->is_number())
        bad(key, "not a number");
    const std::optional<qint64> ms = ticketTimeMs(v->get<double>());
    if (!ms)
        bad(key, "out of range");
    return *ms;
}

QList<FileAttachmentInfo> attachmentsOf(const Json &object)
{
    const Json *v = present(object, "attachments");
    if (!v)
        return {};
    // The parser reports a bad element through a flag because it also serves callers outside the
    // throwing readers; here the flag becomes an exception like any other bad member.
    bool ok = true;
    QList<FileAttachmentInfo> files = parseTicketAttachments(*v, &ok);
    if (!ok)
        bad("attachments", "an element is no object");
    return files;
}

TicketMessage readMessage(const Json &json)
{
    if (!json.is_object())
        throw BadMember("message: not an object");
    TicketMessage m;
    m.id = wholeOf(json, "id").value_or(0);
    m.senderUid = wholeOf(json, "sender_uid").value_or(0);
    m.senderName = textOf(json, "sender_name");
    m.content = textOf(json, "content").value_or(QString());
    // More lenient than the other members: anything but the JSON boolean true, such as 1 or
    // "true", counts as not staff and does not fail the message.
    const Json *staff = json::member(json, "is_staff");
    m.isStaff = staff && staff->is_boolean() && staff->get<bool>();
    m.createdAtMs = timeOf(json, "created_at");
    m.attachments = attachmentsOf(json);
    (void)wholeOf(json, "ticket_id"); // checked, not kept
    return m;
}

Ticket readTicket(const Json &json)
{
    if (!json.is_object())
        throw BadMember("ticket: not an object");
    Ticket t;
    t.id = wholeOf(json, "id").value_or(0);
    t.uid = wholeOf(json, "uid").value_or(0);
    t.creatorName = textOf(json, "creator_name");
    // A missing or unknown word falls back to a default here, as with status and priority below,
    // so a type newly added by the server does not make the ticket unreadable. A value that is no
    // text, such as 3, still fails in textOf.
    t.type = ticketTypeOf(textOf(json, "type").value_or(QString())).value_or(TicketType::consult);
    t.targetType = textOf(json, "target_type");
    t.targetId = textOf(json, "target_id");
    t.title = textOf(json, "title").value_or(QString());
    t.content = textOf(json, "content").value_or(QString());
    t.status = ticketStatusOf(textOf(json, "status").value_or(QString())).value_or(TicketStatus::open);
    t.priority = ticketPriorityOf(textOf(json, "priority").value_or(QString())).value_or(TicketPriority::normal);
    t.assigneeUid = wholeOf(json, "assignee_uid");
    t.assigneeName = textOf(json, "assignee_name");
    t.userUnread = wholeOf(json, "user_unread").value_or(0);
    t.createdAtMs = timeOf(json, "created_at");
    t.updatedAtMs = timeOf(json, "updated_at");
    t.attachments = attachmentsOf(json);
    if (const Json *messages = present(json, "messages")) {
        if (!messages->is_array())
            bad("messages", "not a list");
        // One unreadable message throws out of this loop and fails the whole ticket, not just that
        // message.
        for (const Json &m : *messages)
            t.messages << readMessage(m);
    }
    (void)wholeOf(json, "handler_uid"); // checked, not kept
    (void)textOf(json, "reply");
    return t;
}

Json attachmentJson(const FileAttachmentInfo &f)
{
    // Hash and name are always written; the optional members are left out when not set, and
    // has_thumb appears only when true.
    Json j{{"hash", json::toStd(f.fileHash)}, {"file_name", json::toStd(f.fileName)}};
    if (f.fileSize)
        j["size"] = *f.fileSize;
    if (f.mimeType)
        j["mime_type"] = json::toStd(*f.mimeType);
    if (f.width)
        j["width"] = *f.width;
    if (f.height)
        j["height"] = *f.height;
    if (f.blurhash)
        j["blurhash"] = json::toStd(*f.blurhash);
    if (f.hasThumb)
        j["has_thumb"] = true;
    return j;
}

Json attachmentsJson(const QList<FileAttachmentInfo> &files)
{
    Json out = Json::array();
    for (const FileAttachmentInfo &f : files)
        out.push_back(attachmentJson(f));
    return out;
}

// The border between the throwing readers and the callers, who get none instead of an exception.
// It catches std::exception, so errors thrown by the JSON library or the standard library end here
// too. why may be null and is left untouched on success.
template <class T>
std::optional<T> guarded(T (*read)(const Json &), const Json &json, QString *why)
{
    try {
        return read(json);
    } catch (const std::exception &e) {
        if (why)
            *why = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

} // namespace

QString wireText(TicketType type) { return QString::fromLatin1(kTypeWire[int(type)]); }
QString wireText(TicketStatus status) { return QString::fromLatin1(kStatusWire[int(status)]); }
QString wireText(TicketPriority priority) { return QString::fromLatin1(kPriorityWire[int(priority)]); }

std::optional<TicketType> ticketTypeOf(const QString &wire) { return fromWire<TicketType>(wire, kTypeWire); }
std::optional<TicketStatus> ticketStatusOf(const QString &wire) { return fromWire<TicketStatus>(wire, kStatusWire); }
std::optional<TicketPriority> ticketPriorityOf(const QString &wire)
{
    return fromWire<TicketPriority>(wire, kPriorityWire);
}

std::optional<qint64> truncatedInteger(const Json &value)
{
    // Integers are taken first without passing through double, which would lose digits above 2^53.
    if (const std::optional<qint64> exact = json::exactInteger(value))
        return exact;
    if (!value.is_number_float())
        return std::nullopt;
    // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3.
    const double d = std::trunc(value.get<double>());
    // 2^63 itself does not fit; every double below it that passes this test does.
    if (!std::isfinite(d) || d < -9.223372036854775808e18 || d >= 9.223372036854775808e18)
        return std::nullopt;
    return qint64(d);
}

std::optional<qint64> ticketTimeMs(double seconds)
{
    // The value is tested again after the multiplication, since a huge finite number of seconds
    // can overflow to infinity. For example, 1.2344 s becomes 1234.4 and rounds to 1234 ms.
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double ms = std::round(seconds * 1000.0);
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxTimeMs)
        return std::nullopt;
    return qint64(ms);
}

// Distinguishes three kinds of odd input. A value that is no array gives an empty list with ok
// still true; an element that is no object discards the files already read and sets ok to false;
// an element without a hash is dropped silently. ok may be null.
QList<FileAttachmentInfo> parseTicketAttachments(const Json &value, bool *ok)
{
    if (ok)
        *ok = true;
    QList<FileAttachmentInfo> out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (!element.is_object()) {
            if (ok)
                *ok = false;
            return {};
        }
        FileAttachmentInfo f = FileAttachmentInfo::fromJson(element);
        if (!f.fileHash.isEmpty())
            out << std::move(f);
    }
    return out;
}

std::optional<TicketMessage> TicketMessage::fromJson(const Json &json, QString *why)
{
    return guarded(&readMessage, json, why);
}

Json TicketMessage::toJson() const
{
    Json j{{"id", id}, {"sender_uid", senderUid}};
    if (senderName)
        j["sender_name"] = json::toStd(*senderName);
    j["content"] = json::toStd(content);
    j["is_staff"] = isStaff;
    // The wire carries seconds and the record milliseconds: 1500 is written as 1.5, and
    // ticketTimeMs rounds it back to 1500.
    j["created_at"] = double(createdAtMs) / 1000.0;
    j["attachments"] = attachmentsJson(attachments);
    return j;
}

std::optional<Ticket> Ticket::fromJson(const Json &json, QString *why) { return guarded(&readTicket, json, why); }

// Writes the member names that readTicket reads, so the result can be read back with fromJson.
// Optional members that are not set are left out, which reads back as none.
Json Ticket::toJson() const
{
    Json j{{"id", id}, {"uid", uid}};
    if (creatorName)
        j["creator_name"] = json::toStd(*creatorName);
    j["type"] = json::toStd(wireText(type));
    if (targetType)
        j["target_type"] = json::toStd(*targetType);
    if (targetId)
        j["target_id"] = json::toStd(*targetId);
    j["title"] = json::toStd(title);
    j["content"] = json::toStd(content);
    j["status"] = json::toStd(wireText(status));
    j["priority"] = json::toStd(wireText(priority));
    if (assigneeUid)
        j["assignee_uid"] = *assigneeUid;
    if (assigneeName)
        j["assignee_name"] = json::toStd(*assigneeName);
    j["user_unread"] = userUnread;
    j["created_at"] = double(createdAtMs) / 1000.0;
    j["updated_at"] = double(updatedAtMs) / 1000.0;
    j["attachments"] = attachmentsJson(attachments);
    // An empty list is left out; readTicket gives an empty list for the absent member, so nothing
    // is lost.
    if (!messages.isEmpty()) {
        Json list = Json::array();
        for (const TicketMessage &m : messages)
            list.push_back(m.toJson());
        j["messages"] = std::move(list);
    }
    return j;
}

QString ticketTypeLabel(TicketType type) { return text(wireText(type)); }
QString ticketStatusLabel(TicketStatus status) { return text(wireText(status)); }
QString ticketPriorityLabel(TicketPriority priority) { return text(wireText(priority)); }

namespace {
// A colour is either a hex value or a role name such as "primary", so whoever uses the functions
// below must handle both forms.
const QString kOrange = QStringLiteral("#FF9800");
const QString kGreen = QStringLiteral("#4CAF50");
const QString kPrimary = QStringLiteral("primary");
const QString kError = QStringLiteral("error");
const QString kOutline = QStringLiteral("outline");
} // namespace

QString ticketTypeColor(TicketType type)
{
    switch (type) {
    case TicketType::report: return kError;
    case TicketType::consult: return kPrimary;
    case TicketType::appeal: return kOrange;
    }
    // Reached only by a value outside the enumerators. The colour is that of consult, the same
    // type readTicket falls back to. With no default label in the switch, compilers can warn when
    // a new enumerator has no case.
    return kPrimary;
}

QString ticketStatusColor(TicketStatus status)
{
    switch (status) {
    case TicketStatus::open: return kOrange;
    case TicketStatus::processing: return kPrimary;
    case TicketStatus::resolved: return kGreen;
    case TicketStatus::rejected: return kOutline;
    }
    return kOrange;
}

QString ticketPriorityColor(TicketPriority priority)
{
    switch (priority) {
    case TicketPriority::low: return kOutline;
    case TicketPriority::normal: return kPrimary;
    case TicketPriority::high: return kOrange;
    case TicketPriority::urgent: return kError;
    }
    return kPrimary;
}

std::optional<QString> ticketTargetTypeLabel(const QString &targetType)
{
    // The list guards the lookup: the text table also holds words such as "open" that are no
    // target kinds and must give none here.
    static const QStringList kinds{QStringLiteral("post"), QStringLiteral("comment"), QStringLiteral("user"),
                                   QStringLiteral("forum")};
    if (!kinds.contains(targetType))
        return std::nullopt;
    return text(targetType);
}

// No code, or one outside the list such as "network", gives the general failure text. That
// includes the account restriction codes, whose own texts come from ticketRestrictionText.
QString ticketSubmitErrorText(const std::optional<QString> &code)
{
    static const QStringList known{QStringLiteral("ticket_type_disabled"), QStringLiteral("empty_content"),
                                   QStringLiteral("invalid_attachments"), QStringLiteral("too_many_attachments")};
    return text(code && known.contains(*code) ? *code : QStringLiteral("submitFailed"));
}

// None means the code is no account restriction, which lets a caller tell a restricted account
// from an ordinary failure.
std::optional<QString> ticketRestrictionText(const QString &code)
{
    static const QStringList restrictions{QStringLiteral("account_muted"), QStringLiteral("account_banned"),
                                          QStringLiteral("pending_activation")};
    if (!restrictions.contains(code))
        return std::nullopt;
    return text(code);
}

QString ticketChangeErrorText(const QString &code)
{
    // "account_banned" gives its own text, while "network" falls through to the general one.
    return ticketRestrictionText(code).value_or(text(QStringLiteral("submitFailed")));
}

// Takes seconds, whereas the records keep milliseconds, so a caller must convert createdAtMs or
// updatedAtMs first. The current time is read at the call, so a displayed text ages only when it
// is asked for again.
QString ticketAgeText(qint64 seconds) { return formatRelativeTime(L10n::instance().language(), seconds, nowUs()); }

} // namespace pm
