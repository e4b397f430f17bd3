// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestApp.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/realtime/PresenceService.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// The parse result is dereferenced unchecked, so the text has to be valid JSON.
Json js(const char *text) { return *json::parse(QByteArrayView(text)); }

// Feeds packets directly to the service, with no server or session, and counts its change signals.
class PresenceRulesTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QObject::connect(&PresenceService::instance(), &PresenceService::changed, [this] { ++notified; });
    }
    // The packet's own type is fixed here, so the JSON may leave "type" out, as several cases
    // below do.
    static void packet(const char *text)
    {
        PresenceService::instance().onPacket(ChatWsPacket{QStringLiteral("presence.update"), js(text)});
    }
    int notified = 0;
};

} // namespace

TEST_F(PresenceRulesTest, PacketsSetForgetAndNotifyOnlyOnAChange)
{
    auto &presence = PresenceService::instance();
    EXPECT_FALSE(presence.isOnline(7));
    // A fractional uid is cut to a whole number: 7.9 sets the entry for 7.
    packet(R"({"type":"presence.update","uid":7.9,"status":"online"})");
    EXPECT_TRUE(presence.isOnline(7));
    EXPECT_EQ(notified, 1);
    packet(R"({"type":"presence.update","uid":7,"status":"online"})");
    EXPECT_EQ(notified, 1) << "a repeat is no change";
    packet(R"({"type":"presence.update","uid":7,"status":"offline"})");
    // Offline and hidden differ: offline keeps an entry that is not online, hidden removes the
    // entry.
    EXPECT_TRUE(presence.hasEntry(7));
    EXPECT_FALSE(presence.isOnline(7));
    EXPECT_EQ(notified, 2);
    packet(R"({"type":"presence.update","uid":8,"status":"hidden"})");
    EXPECT_EQ(notified, 2) << "hiding an unknown uid changes nothing";
    packet(R"({"type":"presence.update","uid":7,"status":"hidden"})");
    EXPECT_FALSE(presence.hasEntry(7));
    EXPECT_EQ(notified, 3);

    // Ignored: another type, a missing or mistyped uid or status, an unknown status, a uid no
    // whole number can hold.
    presence.onPacket(
        ChatWsPacket{QStringLiteral("typing.start"), js(R"({"type":"typing.start","uid":9,"status":"online"})")});
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit uid; a plain conversion
    // could wrap it to another uid. The unchanged notification count covers entries under uids
    // other than 9.
    for (const char *bad : {R"({"uid":"9","status":"online"})", R"({"status":"online"})", R"({"uid":9})",
                            R"({"uid":9,"status":true})", R"({"uid":9,"status":"away"})",
                            R"({"uid":1e300,"status":"online"})", R"({"uid":18446744073709551615,"status":"online"})"})
        packet(bad);
    EXPECT_FALSE(presence.hasEntry(9));
    EXPECT_EQ(notified, 3);

    presence.clear();
    EXPECT_EQ(notified, 3) << "clearing an empty map tells nobody";
    packet(R"({"uid":1,"status":"online"})");
    presence.clear();
    EXPECT_FALSE(presence.hasEntry(1));
    // The new entry and its clearing add one notification each, so 3 becomes 5.
    EXPECT_EQ(notified, 5);
}

// No value means that the query failed; an empty map is a valid answer that names nobody. Success
// must be stated, and once it is, a missing or mistyped presence gives the empty map.
TEST_F(PresenceRulesTest, ReplyReading)
{
    using api::readPresenceReply;
    EXPECT_EQ(readPresenceReply(std::nullopt), std::nullopt);
    EXPECT_EQ(readPresenceReply(QStringLiteral(R"({"success":false,"presence":{"1":"online"}})")), std::nullopt);
    EXPECT_EQ(readPresenceReply(QStringLiteral(R"({"presence":{"1":"online"}})")), std::nullopt);
    EXPECT_EQ(readPresenceReply(QStringLiteral(R"({"success":true,"presence":[1]})")), api::PresenceMap{});
    EXPECT_EQ(readPresenceReply(QStringLiteral(R"({"success":true})")), api::PresenceMap{});
    // Unusable entries are skipped one by one without failing the reply: "x" and "4.5" are no
    // whole numbers, and 3 has no text as its status. A negative uid is kept, and "away" stays as
    // sent.
    const api::PresenceMap expected{{1, QStringLiteral("online")}, {-2, QStringLiteral("away")}};
    EXPECT_EQ(readPresenceReply(QStringLiteral(
                  R"({"success":true,"presence":{"1":"online","-2":"away","x":"online","3":true,"4.5":"online"}})")),
              expected);

    Logger::instance().clearRecent();
    EXPECT_EQ(readPresenceReply(QStringLiteral("<html>")), std::nullopt);
    EXPECT_EQ(readPresenceReply(QStringLiteral("[1]")), std::nullopt);
    int logged = 0;
    for (const LogEntry &e : Logger::instance().recent())
        logged += e.message == QLatin1String("queryFriendPresence parse failed") ? 1 : 0;
    // Text that is no JSON and JSON that is no object are both logged, hence two entries.
    EXPECT_EQ(logged, 2);
}
