// SPDX-License-Identifier: GPL-3.0-or-later
// The relative age and the compact date of the notification views, and the card's category by
// the event's prefix.
#include "screens/notifications/NotificationFormat.h"
#include "TestApp.h"
#include "models/DateTimeFormat.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/theme/IconNames.h"

namespace pm::test {
namespace {

// Fixed times and events go through the formatting helpers, and the results are compared with
// literal texts or, where the local zone matters, with a value worked out the same way. No server
// or inbox takes part. The tables sit on the edges between two labels, so moving a threshold
// breaks a row.
class NotificationFormatTest : public AppTest {};

// Milliseconds, the unit of both time arguments of relativeTimeLabel().
constexpr qint64 kS = 1000;
constexpr qint64 kMin = 60 * kS;
constexpr qint64 kHour = 60 * kMin;
constexpr qint64 kDay = 24 * kHour;

TEST_F(NotificationFormatTest, RelativeTimesFollowTheTable)
{
    // The current time is passed in, so the results do not depend on when the test runs.
    const qint64 now = 1'767'225'600'000; // 2026-01-01 00:00 UTC
    struct Case {
        qint64 ago;
        const char *en;
        const char *zh;
        const char *och;
    };
    // Each unit is cut down, not rounded: 59 min 59 s is still "59 min ago", and 47 h 59 min is
    // still "yesterday" while 48 h becomes "2 days ago". A negative age, a time five minutes ahead
    // of now, counts as "just now". English also needs "1 hour" apart from "2 hours".
    const Case cases[] = {
        {-5 * kMin, "just now", "刚刚", "方今"},
        {0, "just now", "刚刚", "方今"},
        {59 * kS, "just now", "刚刚", "方今"},
        {kMin, "1 min ago", "1 分钟前", "1 分前"},
        {59 * kMin + 59 * kS, "59 min ago", "59 分钟前", "59 分前"},
        {60 * kMin, "1 hour ago", "1 小时前", "1 時前"},
        {2 * kHour, "2 hours ago", "2 小时前", "2 時前"},
        {23 * kHour + 59 * kMin, "23 hours ago", "23 小时前", "23 時前"},
        {24 * kHour, "yesterday", "昨天", "昨日"},
        {47 * kHour + 59 * kMin, "yesterday", "昨天", "昨日"},
        {2 * kDay, "2 days ago", "2 天前", "2 日前"},
        {6 * kDay + 23 * kHour, "6 days ago", "6 天前", "6 日前"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(relativeTimeLabel(now - c.ago, now, QStringLiteral("en")), QString::fromUtf8(c.en)) << c.ago;
        EXPECT_EQ(relativeTimeLabel(now - c.ago, now, QStringLiteral("zh")), QString::fromUtf8(c.zh)) << c.ago;
        EXPECT_EQ(relativeTimeLabel(now - c.ago, now, QStringLiteral("och")), QString::fromUtf8(c.och)) << c.ago;
    }
    // From a week on, the local date.
    const qint64 then = now - 7 * kDay;
    // Seven days before now is 2025-12-25 00:00 UTC, which is still the 24th west of Greenwich.
    // The expected text is therefore built in local time too.
    EXPECT_EQ(relativeTimeLabel(then, now, QStringLiteral("en")),
              QDateTime::fromMSecsSinceEpoch(then).toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(NotificationFormatTest, CompactDateTimePadsAllButTheYear)
{
    EXPECT_EQ(formatCompactDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6))), QStringLiteral("2026-03-04 05:06"));
    EXPECT_EQ(formatCompactDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59))), QStringLiteral("2026-12-31 23:59"));
    EXPECT_EQ(formatCompactDateTime(QDateTime(QDate(987, 1, 2), QTime(0, 0))), QStringLiteral("987-01-02 00:00"));
    // The notification's seconds, truncated to milliseconds, in local time.
    ServerNotification n;
    // Times 1000 this is 1'767'225'600'999.9. Cutting gives a last part of 999, where rounding
    // would move on to the next second.
    n.timeStamp = 1'767'225'600.9999;
    EXPECT_EQ(notificationTimeMs(n), 1'767'225'600'999);
    n.timeStamp = 1e300;
    // A number of seconds whose milliseconds do not fit into 64 bits gives 0, since converting
    // such a double to an integer is undefined.
    EXPECT_EQ(notificationTimeMs(n), 0);
}

TEST_F(NotificationFormatTest, TheCategoryComesFromTheEventPrefix)
{
    // The labels come from the active language, so English is set before they are compared.
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    struct Case {
        const char *event;
        const char *label;
        const char *accent;
        char16_t icon;
    };
    // The dot belongs to the prefix: "friend.request" is a friend event, "friendly" falls through
    // to "Other". The "System" label is reached by "auth.login", while "system.maintenance" gets
    // "Other".
    const Case cases[] = {
        {"friend.request", "Friends", "primary", icons::people},
        {"forum.comment.new", "Forum", "tertiary", icons::forum},
        {"group.invited", "Groups", "secondary", icons::group},
        {"punishment.mute", "Punishments", "error", icons::block},
        {"announcement.created", "Announce", "primary", icons::campaign},
        {"auth.login", "System", "error", icons::security},
        {"system.maintenance", "Other", "primary", icons::notifications},
        {"friendly", "Other", "primary", icons::notifications},
    };
    for (const Case &c : cases) {
        ServerNotification n;
        n.event = QString::fromLatin1(c.event);
        const NotificationCategory category = notificationCategory(n);
        EXPECT_EQ(notificationText(category.labelKey), QString::fromLatin1(c.label)) << c.event;
        EXPECT_EQ(category.accent, QString::fromLatin1(c.accent)) << c.event;
        // The icon is a single UTF-16 unit, compared as a string of one character.
        EXPECT_EQ(category.icon, QString(QChar(c.icon))) << c.event;
    }
}

} // namespace
} // namespace pm::test
