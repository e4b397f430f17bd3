// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationFormat.h"

#include "models/DateTimeFormat.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "shell/theme/IconNames.h"

#include <cmath>

namespace pm {

namespace {

// Holds the texts of the two notification screens and turns an entry into what its row displays: a
// time label and a category. Texts are found by key in static tables, and placeholders such as
// <total> or <n> are filled in after the lookup, so translations must spell them the same way. A
// screen first converts the time stamp with notificationTimeMs, then formats it as relative or
// compact time. The category carries a key of this table, not a text, which the caller resolves
// through notificationText.
const LocalizedText kTexts[] = {
    {"title", "Notifications", "通知", "通知"},
    {"markAllRead", "Mark all read", "全部已读", "悉已讀之"},
    {"refresh", "Refresh", "刷新", "翻新"},
    {"filterAll", "All", "所有", "悉"},
    {"filterSystem", "System", "系统", "系統"},
    {"filterForum", "Forum", "论坛", "論壇"},
    {"filterFriend", "Friends", "好友", "友"},
    {"filterGroup", "Groups", "群组", "群"},
    {"categoryFriend", "Friends", "好友", "友"},
    {"categoryForum", "Forum", "论坛", "論壇"},
    {"categoryGroup", "Groups", "群组", "群"},
    {"categoryPunishment", "Punishments", "处罚记录", "刑罰之錄"},
    {"categoryAnnouncement", "Announce", "公告", "告示"},
    {"categoryAuth", "System", "系统", "系統"},
    {"categoryOther", "Other", "其它", "其它"},
    {"summary", "<total> notifications · <unread> unread", "共 <total> 条 · 未读 <unread> 条",
     "共 <total> 條 · 未讀 <unread> 條"},
    {"locked", "Locked", "未到期不可删", "未到期唔可刪"},
    {"unread", "Unread", "未读", "未讀"},
    {"delete", "Delete", "删除", "刪"},
    {"deleteNotification", "Delete notification", "删除通知", "刪通知"},
    {"empty", "No notifications", "暂无通知", "暫無通知"},
    {"emptyHint", "Announcements, punishments, friend requests and other system notices appear here",
     "公告、处罚、好友申请等系统通知都会出现在这里", "公告、處分、好友申請等系統通知都會出現喺呢度"},
    {"noMore", "No more notifications", "没有更多通知了", "冇更多通知喇"},
    {"loadFailed", "Failed to load", "加载失败", "載入失敗"},
    {"retry", "Retry", "重试", "重試"},
    {"lockedNotice", "This notice stays until the punishment expires", "处罚未到期，该通知暂不可删除",
     "處分未到期，此訊暫不可刪"},
    {"deleted", "Notification deleted", "通知已删除", "通知已刪"},
    {"deleteFailed", "Delete failed, please retry", "删除失败，请稍后重试", "刪除未成，請復試"},
    // The invites inbox.
    {"invites", "Invites", "邀请", "邀請"},
    {"friendRequests", "Friend Requests", "好友申请", "好友申請"},
    {"noInvites", "No invites", "没有邀请", "無邀請"},
    {"invitePending", "Invitation sent, pending review", "已发送邀请，等待审核", "已發送邀請，等待審核"},
    {"accept", "Accept", "接受", "接受"},
    {"reject", "Reject", "拒绝", "拒絕"},
    {"openGroup", "Open Group", "打开群聊", "打開羣聊"},
    {"close", "Close", "关闭", "閉"},
    {"acceptFriendFailed", "Failed to accept friend request", "接受好友请求失败", "接受結友請求未成"},
    {"rejectFriendFailed", "Failed to reject friend request", "拒绝好友请求失败", "拒絕結友請求未成"},
    {"operationFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
};

// The relative forms; the English ones in their singular ("one") and plural forms.
const LocalizedText kRelative[] = {
    {"justNow", "just now", "刚刚", "方今"},
    {"minute", "1 min ago", "<n> 分钟前", "<n> 分前"},
    {"minutes", "<n> min ago", "<n> 分钟前", "<n> 分前"},
    {"hour", "1 hour ago", "<n> 小时前", "<n> 時前"},
    {"hours", "<n> hours ago", "<n> 小时前", "<n> 時前"},
    {"yesterday", "yesterday", "昨天", "昨日"},
    {"days", "<n> days ago", "<n> 天前", "<n> 日前"},
};

// With n = 5 the plural "<n> min ago" becomes "5 min ago". With n = 1 the English row has no
// placeholder and passes unchanged, while the Chinese singular rows keep <n> and still show the
// number.
QString counted(const char *singular, const char *plural, qint64 n, const QString &language)
{
    // Only English tells the forms apart; its "one" category is exactly 1.
    const char *key = n == 1 ? singular : plural;
    return lookupText(kRelative, QString::fromLatin1(key), language).replace(QStringLiteral("<n>"), QString::number(n));
}

// Holds exactly one UTF-16 unit, so an icon code above U+FFFF would not fit.
QString glyph(char16_t code) { return QString(QChar(code)); }

} // namespace

QString relativeTimeLabel(qint64 thenMs, qint64 nowMs, const QString &language)
{
    const qint64 diff = nowMs - thenMs;
    constexpr qint64 kMinute = 60'000;
    if (diff < kMinute)
        return lookupText(kRelative, QStringLiteral("justNow"), language);
    // Each unit is derived from the previous one by integer division, which rounds down: 119
    // seconds is 1 minute and 119 minutes is 1 hour.
    const qint64 minutes = diff / kMinute;
    if (minutes < 60)
        return counted("minute", "minutes", minutes, language);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return counted("hour", "hours", hours, language);
    const qint64 days = hours / 24;
    // Days are full spans of 24 hours, not calendar dates: 23 hours ago stays in hours even across
    // midnight, and 47 hours ago is still "yesterday".
    if (days == 1)
        return lookupText(kRelative, QStringLiteral("yesterday"), language);
    // One day was handled above, so n is 2 to 6 here and the same key can serve as both forms.
    if (days < 7)
        return counted("days", "days", days, language);
    // From the seventh full day on, the date is given in local time so that it matches the
    // reader's calendar.
    return formatDateTime(QDateTime::fromMSecsSinceEpoch(thenMs).toLocalTime(), QStringLiteral("yyyy-MM-dd"));
}

QString formatCompactDateTime(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // Pads to two decimal digits, so 5 March 2024 at 9:07 gives "2024-03-05 09:07". The caller
    // converts to local time; nothing is converted here.
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QString::number(d.year()) + u'-' + two(d.month()) + u'-' + two(d.day()) + u' ' + two(t.hour()) + u':'
        + two(t.minute());
}

qint64 notificationTimeMs(const ServerNotification &entry)
{
    // Multiplying as a double keeps fractions of a second: 1.5 becomes 1500.
    const double ms = entry.timeStamp * 1000.0;
    // Beyond what a date-time can hold the entry reads as the epoch.
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15)
        return 0;
    // The check above must come first, because casting NaN or a value outside the range of qint64
    // is undefined behaviour.
    return static_cast<qint64>(ms);
}

NotificationCategory notificationCategory(const ServerNotification &entry)
{
    const QString &e = entry.event;
    // Prefixes are tested before isAnnouncement() and isAuth(), so an entry with a matching prefix
    // keeps that category whatever those two would say. The dot is part of the prefix: "friends.x"
    // does not match.
    if (e.startsWith(QLatin1String("friend.")))
        return {QStringLiteral("categoryFriend"), QStringLiteral("primary"), glyph(icons::people)};
    if (e.startsWith(QLatin1String("forum.")))
        return {QStringLiteral("categoryForum"), QStringLiteral("tertiary"), glyph(icons::forum)};
    if (e.startsWith(QLatin1String("group.")))
        return {QStringLiteral("categoryGroup"), QStringLiteral("secondary"), glyph(icons::group)};
    if (e.startsWith(QLatin1String("punishment.")))
        return {QStringLiteral("categoryPunishment"), QStringLiteral("error"), glyph(icons::block)};
    if (entry.isAnnouncement())
        return {QStringLiteral("categoryAnnouncement"), QStringLiteral("primary"), glyph(icons::campaign)};
    if (entry.isAuth())
        return {QStringLiteral("categoryAuth"), QStringLiteral("error"), glyph(icons::security)};
    // The fallback gives an entry of an unknown kind a label, accent and icon too.
    return {QStringLiteral("categoryOther"), QStringLiteral("primary"), glyph(icons::notifications)};
}

QVariantMap notificationTexts() { return L10n::instance().texts(kTexts); }

// The language is read at the time of the call, so a caller that stores the result must fetch it
// again after a language change.
QString notificationText(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }

} // namespace pm
