// SPDX-License-Identifier: GPL-3.0-or-later
// The chat list's time labels and badges, and the room keys a presence dot may use.
#include "screens/chat/home/ChatListFormat.h"
#include "screens/chat/home/ChatListState.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace pm::test {
namespace {

constexpr qint64 kHourMs = 3'600'000;

TEST(ChatListFormatTest, TimeLabelsFollowWholeDaysNotCalendarDays)
{
    // Noon local time, so that 23 hours back lies on the previous calendar day.
    const QDateTime noon(QDate(2026, 12, 23), QTime(12, 0)); // a Wednesday
    const qint64 now = noon.toMSecsSinceEpoch();
    // Takes an age in milliseconds, so a negative value lies in the future.
    const auto label = [&](qint64 agoMs, const char *language = "en") {
        return formatChatListTime(now - agoMs, now, QString::fromLatin1(language));
    };
    // 23 hours is less than one whole day, so the time is shown although the message is from 13:00
    // on the day before. At 25 hours the label turns to "Yesterday".
    EXPECT_EQ(label(23 * kHourMs), QDateTime::fromMSecsSinceEpoch(now - 23 * kHourMs).toString("HH:mm"));
    EXPECT_EQ(label(25 * kHourMs), QStringLiteral("Yesterday"));
    EXPECT_EQ(label(25 * kHourMs, "zh"), QStringLiteral("昨天"));
    EXPECT_EQ(label(25 * kHourMs, "och"), QStringLiteral("昨日"));
    // Three days before Wednesday the 23rd is Sunday the 20th. Ages from two to six whole days are
    // named by weekday.
    EXPECT_EQ(label(3 * 24 * kHourMs), QStringLiteral("Sun"));
    // Classical Chinese reads the simplified Chinese weekday names.
    EXPECT_EQ(label(3 * 24 * kHourMs, "och"), label(3 * 24 * kHourMs, "zh"));
    // Eight days back is past the weekday range, so the 15th of December appears as month and day.
    EXPECT_EQ(label(8 * 24 * kHourMs), QStringLiteral("12/15"));
    EXPECT_EQ(label(-5 * 60'000), QStringLiteral("12:05")) << "slightly in the future";
    // Three days ahead is Saturday the 26th. Its day count of -3 passes the "below 7" check, so it
    // gets a weekday and not a date.
    EXPECT_EQ(label(-3 * 24 * kHourMs), QStringLiteral("Sat")) << "days ahead count as below 7";
}

TEST(ChatListFormatTest, BadgesCapAtTheirOwnLimits)
{
    const struct {
        qint64 count;
        const char *row;
        // The two badges part at 100: the row still shows the number while the compact one is
        // already capped. Each cap is itself shown in full, 99 and 999.
        const char *compact;
    } cases[] = {{1, "1", "1"}, {99, "99", "99"}, {100, "100", "99+"}, {999, "999", "99+"}, {1000, "999+", "99+"}};
    for (const auto &c : cases) {
        EXPECT_EQ(chatListBadgeText(c.count), QString::fromLatin1(c.row)) << c.count;
        EXPECT_EQ(compactBadgeText(c.count), QString::fromLatin1(c.compact)) << c.count;
    }
}

TEST(ChatListFormatTest, OnlyWholeDecimalUserKeysGiveAPeerUidAndOnlyChatLocationsARoom)
{
    EXPECT_EQ(directPeerUid(QStringLiteral("U42")), 42);
    // "U-1" would pass a plain number conversion, so the digits have to be checked one by one. The
    // last key is all digits but does not fit into 64 bits and must give no uid instead of a wrong
    // one.
    for (const char *key : {"U", "U4x2", "Ux", "G42", "42", "U-1", "U99999999999999999999999"})
        EXPECT_FALSE(directPeerUid(QString::fromLatin1(key))) << key;

    EXPECT_EQ(chatRoomIdFromLocation(QStringLiteral("/chat/U42")), QStringLiteral("U42"));
    // The query part is cut off before the key is taken, otherwise the room would be "G7?x=1".
    EXPECT_EQ(chatRoomIdFromLocation(QStringLiteral("/chat/G7?x=1")), QStringLiteral("G7"));
    for (const char *location : {"/chat", "/forum/U42", "", "/"})
        EXPECT_FALSE(chatRoomIdFromLocation(QString::fromLatin1(location))) << location;
}

} // namespace
} // namespace pm::test
