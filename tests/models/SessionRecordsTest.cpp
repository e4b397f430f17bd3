// SPDX-License-Identifier: GPL-3.0-or-later
// The session and device list replies, and the relative-time texts of their rows.
#include "models/SessionRecords.h"
#include "core/Json.h"
#include "models/DateTimeFormat.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Checks that the session and device list readers accept or refuse a reply as a whole, which keys
// fill a record, and what a row shows as its name and age. JSON text goes through parsed() into
// the static fromJson() readers, whose empty result means that the reply was refused. parsed()
// dereferences the parse result unchecked, so its text must be well-formed JSON. The age test
// passes in its own current time, so its results don't depend on the clock.
Json parsed(const char *text) { return *json::parse(QByteArrayView(text)); }

TEST(SessionRecords, RepliesReadOrSpoilWhole)
{
    const struct {
        const char *reply;
        bool readable;
        int count;
    } cases[] = {
        {R"({"sessions":[{"session_id":"a"},{"jti":"b"}],"max_per_user":5})", true, 2},
        {R"({"tokens":[{"jti":"t"}]})", true, 1},                 // no "sessions": the tokens
        {R"({"sessions":null,"tokens":[{"jti":"t"}]})", true, 1}, // null counts as missing
        {R"({"sessions":"x"})", true, 0},                         // not a list: empty
        {R"({})", true, 0},
        {R"({"sessions":[1]})", false, 0},                     // an element that is no object
        {R"({"sessions":[{"expires_at":"soon"}]})", false, 0}, // mistyped even though not kept
        {R"({"sessions":[{"session_id":"a","jti":7}]})", false, 0},
        {R"({"sessions":[{"platform":"3"}]})", false, 0},
        {R"({"sessions":[],"max_per_user":"5"})", false, 0},
        {R"([])", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        const auto list = SessionList::fromJson(parsed(c.reply));
        ASSERT_EQ(list.has_value(), c.readable);
        // A refused reply has no list to count, so the 0 in those rows is never compared.
        if (list) {
            EXPECT_EQ(list->sessions.size(), c.count);
        }
    }
    // The device list keeps the same two rules: a mistyped field refuses the reply, while a
    // "devices" value that isn't a list reads as empty.
    EXPECT_FALSE(DeviceList::fromJson(parsed(R"({"devices":[{"last_seen":"1"}]})")));
    EXPECT_EQ(DeviceList::fromJson(parsed(R"({"devices":{}})"))->devices.size(), 0);
}

TEST(SessionRecords, FieldsTakeTheirFallbackKeysAndOnlyTrueIsCurrent)
{
    // The first entry's session_id is empty, so jti supplies the id, and created_at stands in for
    // the absent issued_at. Fractions are cut, not rounded: 20.9 gives 20 and 3.7 gives 3. The
    // second entry has both keys of each pair, and session_id and issued_at win.
    const auto list = SessionList::fromJson(parsed(R"({"sessions":[
        {"session_id":"","jti":"j1","created_at":10,"last_seen":20.9,"is_current":1,"platform":3.7},
        {"session_id":"s2","jti":"j2","issued_at":11,"created_at":99,"last_seen_at":21,"is_current":true}]})"));
    ASSERT_TRUE(list);
    const SessionEntry &a = list->sessions.at(0);
    EXPECT_EQ(a.sessionId, QStringLiteral("j1"));
    EXPECT_EQ(a.issuedAt, 10);
    EXPECT_EQ(a.lastSeen, 20);
    EXPECT_EQ(a.platform, 3);
    // The number 1 doesn't fail the read, but it doesn't mark the session as current either.
    EXPECT_FALSE(a.isCurrent);
    const SessionEntry &b = list->sessions.at(1);
    EXPECT_EQ(b.sessionId, QStringLiteral("s2"));
    EXPECT_EQ(b.issuedAt, 11);
    EXPECT_EQ(b.lastSeen, 21);
    EXPECT_TRUE(b.isCurrent);
    EXPECT_EQ(list->maxPerUser, 0);

    const auto devices = DeviceList::fromJson(parsed(R"({"devices":[{"device_id":"d","last_seen_at":5}]})"));
    EXPECT_EQ(devices->devices.at(0).lastSeen, 5);
}

TEST(SessionRecords, DisplayNames)
{
    SessionEntry s;
    EXPECT_EQ(s.displayName(), QString()); // the caller shows "Unknown device"
    // The blanks are trimmed before the length is measured; the 61 characters left are then cut to
    // 60 plus an ellipsis. Exactly 60, as in the next case, stay whole.
    s.userAgent = QStringLiteral("  ") + QString(61, u'x') + QStringLiteral(" ");
    EXPECT_EQ(s.displayName(), QString(60, u'x') + QStringLiteral("…"));
    s.userAgent = QString(60, u'y');
    EXPECT_EQ(s.displayName(), QString(60, u'y'));
    // The fields set earlier stay set, so these steps show the precedence: label over deviceName
    // over userAgent.
    s.deviceName = QStringLiteral("Laptop");
    EXPECT_EQ(s.displayName(), QStringLiteral("Laptop"));
    s.label = QStringLiteral("Mine");
    EXPECT_EQ(s.displayName(), QStringLiteral("Mine"));

    DeviceEntry d;
    d.deviceId = QStringLiteral("id-1");
    EXPECT_EQ(d.displayName(), QStringLiteral("id-1"));
    d.deviceName = QStringLiteral("Phone");
    EXPECT_EQ(d.displayName(), QStringLiteral("Phone"));
    d.label = QStringLiteral("Work");
    EXPECT_EQ(d.displayName(), QStringLiteral("Work"));
}

TEST(RelativeTime, EveryRangeInEveryLanguage)
{
    const qint64 now = 1'800'000'000;
    // The current time is in microseconds, the formatted one in seconds. The extra half second
    // makes the 59 s row really 59.5 s, which must not round up to a minute.
    const qint64 nowUs = now * 1'000'000 + 500'000;
    const struct {
        // A negative value lies in the future and reads like the present. Whole units are counted:
        // 29 days are 4 weeks, and 364 days are 12 months of 30 days.
        qint64 ago; // seconds
        const char *en, *zh, *och;
    } cases[] = {
        {-100, "Just now", "刚刚", "方纔"},
        {59, "Just now", "刚刚", "方纔"},
        {60, "1m ago", "1分钟前", "1 分前"},
        {3599, "59m ago", "59分钟前", "59 分前"},
        {3600, "1h ago", "1小时前", "1 小時前"},
        {86'399, "23h ago", "23小时前", "23 小時前"},
        {6 * 86'400, "6d ago", "6天前", "6 日前"},
        {7 * 86'400, "1w ago", "1周前", "1 週前"},
        {29 * 86'400, "4w ago", "4周前", "4 週前"},
        {30 * 86'400, "1mo ago", "1个月前", "1 月前"},
        {364 * 86'400, "12mo ago", "12个月前", "12 月前"},
        {365 * 86'400, "1y ago", "1年前", "1 年前"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ago);
        EXPECT_EQ(formatRelativeTime(QStringLiteral("en"), now - c.ago, nowUs), QString::fromUtf8(c.en));
        EXPECT_EQ(formatRelativeTime(QStringLiteral("zh"), now - c.ago, nowUs), QString::fromUtf8(c.zh));
        EXPECT_EQ(formatRelativeTime(QStringLiteral("och"), now - c.ago, nowUs), QString::fromUtf8(c.och));
    }
    // Zero means no known time, so it gives a dash and not an age of decades.
    EXPECT_EQ(formatRelativeTime(QStringLiteral("en"), 0, nowUs), QStringLiteral("—"));
}

} // namespace
