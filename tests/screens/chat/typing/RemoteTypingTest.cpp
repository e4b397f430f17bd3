// SPDX-License-Identifier: GPL-3.0-or-later
// The peers' typing and upload rows of the open room: what the packets do to the table, the
// sweep on the fake clock, and packets with members of the wrong type.
#include "screens/chat/RemoteTyping.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Json.h"
#include "services/realtime/ChatWsPacket.h"

#include <memory>

// Feeds JSON typing packets to a RemoteTyping table and compares the entries it lists and its
// version counter with what is expected. packet() turns the text into a ChatWsPacket, feed()
// passes it on with the open room, the user's own uid and the current time, and rows() reads the
// entries back in list order. The clock is fake and moves only when a test calls advance(), so
// arrival times and the ticks of the sweep can be worked out in advance.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

const QString kRoom = QStringLiteral("G7");
constexpr qint64 kOwnUid = 42;

/// A packet as the socket hands it on: the type, and the whole packet as its data.
ChatWsPacket packet(const char *text)
{
    // The parse result is dereferenced unchecked, so the text of a test packet must be valid JSON.
    // A packet without a type gets an empty one.
    Json data = *json::parse(QByteArrayView(text));
    return {json::toQt(data.value("type", std::string())), data};
}

/// An entry as the tests compare it: key, server time and progress (-1 for none).
struct Row {
    QString key;
    qint64 serverTimeMs;
    double progress;
    // Compares progress as exact doubles, which holds here because the expected values are the
    // same literals as in the packets, such as 0.25.
    bool operator==(const Row &) const = default;
};
void PrintTo(const Row &r, std::ostream *os)
{
    *os << r.key.toStdString() << " @" << r.serverTimeMs << " p" << r.progress;
}

class RemoteTypingTest : public test::AppTest {
protected:
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        // The malformed packet test counts log lines, so lines left by an earlier test must not be
        // there. The echo is off because those errors are provoked on purpose, and TearDown turns
        // it on again.
        appLogger().clearRecent();
        appLogger().setEchoToStderr(false);
        typing = std::make_unique<RemoteTyping>();
    }
    void TearDown() override
    {
        // The table holds a timer on the fixture's clock, so it goes before the base class tears
        // down.
        typing.reset();
        appLogger().setEchoToStderr(true);
        AppTest::TearDown();
    }
    void feed(const char *text) { typing->onTypingPacket(packet(text), kRoom, kOwnUid, nowMs()); }
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (const RemoteTypingState &e : typing->entries())
            out.push_back({e.key(), e.serverTimeMs, e.progress.value_or(-1)});
        return out;
    }

    std::unique_ptr<RemoteTyping> typing;
};

TEST_F(RemoteTypingTest, PacketsChangeTheTable)
{
    // Read once for all cases: no case advances the clock, so an entry without a ts carries
    // exactly this time.
    const qint64 now = nowMs();
    struct Case {
        const char *name;
        std::vector<const char *> packets;
        std::vector<Row> rows;
        // Counts the packets that changed the table; an ignored packet leaves it alone.
        int version;
    };
    // Order matters in the expected rows: a replaced entry keeps its place, one removed and listed
    // again goes to the end. In the replacing case uid 5 starts at 10, 10 and 20 and uid 6 at 10,
    // which makes version 4, so a start with the same ts still counts as a change. Only a lower ts
    // is dropped, as 19 after 20. A stop without a scope means typing, and a stop needs no ts to
    // remove its entry.
    const std::vector<Case> cases = {
        {"a start lists the peer",
         {R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"typing","ts":1000})"},
         {{"5:typing", 1000, -1}},
         1},
        {"no ts counts as sent on arrival, no scope as typing",
         {R"({"type":"typing.start","room_id":"G7","uid":5})"},
         {{"5:typing", now, -1}},
         1},
        {"progress is kept for uploads only",
         {R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"typing","progress":0.5})",
          R"({"type":"typing.start","room_id":"G7","uid":6,"scope":"uploading","progress":0.25,"ts":9})"},
         {{"5:typing", now, -1}, {"6:uploading", 9, 0.25}},
         2},
        {"one entry per peer and scope, an unknown scope as it came",
         {R"({"type":"typing.start","room_id":"G7","uid":5,"ts":1})",
          R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"uploading","ts":1})",
          R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"drawing","ts":1})"},
         {{"5:typing", 1, -1}, {"5:uploading", 1, -1}, {"5:drawing", 1, -1}},
         3},
        {"a newer start replaces the entry in its place",
         {R"({"type":"typing.start","room_id":"G7","uid":5,"ts":10})",
          R"({"type":"typing.start","room_id":"G7","uid":6,"ts":10})",
          R"({"type":"typing.start","room_id":"G7","uid":5,"ts":10})",
          R"({"type":"typing.start","room_id":"G7","uid":5,"ts":20})"},
         {{"5:typing", 20, -1}, {"6:typing", 10, -1}},
         4},
        {"a start older than the listed one came late",
         {R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"uploading","progress":0.6,"ts":20})",
          R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"uploading","progress":0.4,"ts":19})"},
         {{"5:uploading", 20, 0.6}},
         1},
        {"a stop removes the entry; listed again it goes last",
         {R"({"type":"typing.start","room_id":"G7","uid":5,"ts":1})",
          R"({"type":"typing.start","room_id":"G7","uid":6,"ts":1})",
          R"({"type":"typing.stop","room_id":"G7","uid":5})",
          R"({"type":"typing.start","room_id":"G7","uid":5,"ts":2})"},
         {{"6:typing", 1, -1}, {"5:typing", 2, -1}},
         4},
        {"a stop for a peer not listed changes nothing",
         {R"({"type":"typing.start","room_id":"G7","uid":5,"ts":1})",
          R"({"type":"typing.stop","room_id":"G7","uid":6})",
          R"({"type":"typing.stop","room_id":"G7","uid":5,"scope":"uploading"})"},
         {{"5:typing", 1, -1}},
         1},
        {"packets that are not for this table",
         {R"({"type":"typing.start","room_id":"G7","uid":42})", R"({"type":"typing.start","room_id":"G8","uid":5})",
          R"({"type":"typing.start","room_id":7,"uid":5})", R"({"type":"typing.start","uid":5})",
          R"({"type":"typing.start","room_id":"G7"})", R"({"type":"typing.start","room_id":"G7","uid":null})",
          R"({"type":"typing.pause","room_id":"G7","uid":5})", R"({"type":"message.read","room_id":"G7","uid":5})"},
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case starts again at version 0 with no rows, so the expected
        // numbers stand on their own.
        typing = std::make_unique<RemoteTyping>();
        for (const char *p : c.packets)
            feed(p);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(typing->typingVersion(), c.version);
    }
}

TEST_F(RemoteTypingTest, ANumericRoomIdIsReadAsText)
{
    // Goes round feed(), which passes kRoom: the number 12 has to match the open room "12".
    typing->onTypingPacket(packet(R"({"type":"typing.start","room_id":12,"uid":5,"ts":1})"), QStringLiteral("12"),
                           kOwnUid, nowMs());
    EXPECT_EQ(rows(), (std::vector<Row>{{"5:typing", 1, -1}}));
}

TEST_F(RemoteTypingTest, AMemberOfTheWrongTypeEndsOnlyThatPacket)
{
    // The wrong member may be one the packet hardly needs. The last packet is a stop for uid 6,
    // the listed peer, with an array as progress: the entry has to survive it, so the members must
    // be read before the table is touched.
    const char *bad[] = {
        R"({"type":"typing.start","room_id":"G7","uid":"5"})",
        R"({"type":"typing.start","room_id":"G7","uid":5.5})",
        R"({"type":"typing.stop","room_id":"G7","uid":"5"})",
        R"({"type":"typing.start","room_id":"G7","uid":5,"scope":3})",
        R"({"type":"typing.start","room_id":"G7","uid":5,"ts":"1000"})",
        R"({"type":"typing.start","room_id":"G7","uid":5,"ts":1e300})",
        R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"uploading","progress":"0.5"})",
        R"({"type":"typing.stop","room_id":"G7","uid":6,"progress":[]})",
    };
    // Gives the bad packets an entry to damage. It is also the one change behind version 1 in the
    // loop.
    feed(R"({"type":"typing.start","room_id":"G7","uid":6,"ts":1})");
    for (const char *p : bad) {
        SCOPED_TRACE(p);
        // Cleared for each packet, so the count below is the errors of this packet alone.
        appLogger().clearRecent();
        // The error has to be caught and logged inside the call itself, since the log is checked
        // straight after without advancing the clock.
        ASSERT_NO_THROW(feed(p));
        EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("Unhandled async error")), 1);
        EXPECT_EQ(rows(), (std::vector<Row>{{"6:typing", 1, -1}}));
        EXPECT_EQ(typing->typingVersion(), 1);
    }
    // The next good packet is handled as usual.
    feed(R"({"type":"typing.stop","room_id":"G7","uid":6})");
    EXPECT_TRUE(rows().empty());
    // One start and one stop make 2; the bad packets in between added nothing.
    EXPECT_EQ(typing->typingVersion(), 2);
}

TEST_F(RemoteTypingTest, AnEntryGoesFiveToSixSecondsAfterItsLastStart)
{
    int notices = 0;
    // Counts the signal itself, so a sweep that removes nothing must not emit it either.
    QObject::connect(typing.get(), &RemoteTyping::typingVersionChanged, [&] { ++notices; });
    advance(300); // the sweep ticks on whole seconds of the table's life
    feed(R"({"type":"typing.start","room_id":"G7","uid":5})");
    feed(R"({"type":"typing.start","room_id":"G7","uid":6,"scope":"uploading","progress":0.1})");
    advance(3'000);
    // A new start renews the lifetime. Counted from 3.3 s, this entry passes five seconds at 8.3 s
    // and goes at the tick of 9 s.
    feed(R"({"type":"typing.start","room_id":"G7","uid":6,"scope":"uploading","progress":0.2})"); // 3.3 s
    // Drops the notices of the three starts, so from here on only the sweep is counted.
    notices = 0;
    advance(2'000); // 5.3 s: both still shown
    EXPECT_EQ(typing->entries().size(), 2);
    EXPECT_EQ(notices, 0);
    advance(1'000); // 6.3 s: uid 5 went at the tick of 6 s, 5.7 s after its start
    // Neither start of uid 6 had a ts, so the server time is the arrival of the second one: 6.3 s
    // less 3 s is 3.3 s. The progress is the second one's too.
    EXPECT_EQ(rows(), (std::vector<Row>{{"6:uploading", nowMs() - 3'000, 0.2}}));
    EXPECT_EQ(notices, 1);
    advance(3'000);
    EXPECT_TRUE(typing->entries().empty());
    EXPECT_EQ(notices, 2);
    advance(10'000); // an empty table raises nothing
    EXPECT_EQ(notices, 2);
}

TEST_F(RemoteTypingTest, OneSweepRaisesTheVersionOnceAndTheTimerDiesWithTheTable)
{
    // The fixture's own table already has its timer on this clock, so the test compares against
    // this count and not against zero.
    const int timersBefore = clock().pendingTimers();
    auto other = std::make_unique<RemoteTyping>();
    EXPECT_EQ(clock().pendingTimers(), timersBefore + 1);
    for (int uid = 1; uid <= 3; ++uid) {
        // The literal stops right after "uid": and the number and closing brace are appended,
        // giving for example "uid":1}.
        const QByteArray p = QByteArrayLiteral(R"({"type":"typing.start","room_id":"G7","uid":)")
            + QByteArray::number(uid) + '}';
        other->onTypingPacket(packet(p.constData()), kRoom, kOwnUid, nowMs());
    }
    EXPECT_EQ(other->typingVersion(), 3);
    advance(6'000);
    EXPECT_TRUE(other->entries().empty());
    // Three starts made 3, and the sweep that removed all three entries added one more.
    EXPECT_EQ(other->typingVersion(), 4);
    other.reset();
    EXPECT_EQ(clock().pendingTimers(), timersBefore);
}

TEST_F(RemoteTypingTest, ClearingRaisesTheVersionOnlyWhenAskedAndSomethingWasListed)
{
    const char *start = R"({"type":"typing.start","room_id":"G7","uid":5})";
    feed(start);
    typing->clear(false);
    EXPECT_TRUE(typing->entries().empty());
    // Still the 1 from the start: clear(false) empties the table silently.
    EXPECT_EQ(typing->typingVersion(), 1);
    feed(start);
    typing->clear(true);
    EXPECT_TRUE(typing->entries().empty());
    // The second start made 2 and clear(true) made 3. The clear after this finds the table empty
    // and leaves it at 3.
    EXPECT_EQ(typing->typingVersion(), 3);
    typing->clear(true);
    EXPECT_EQ(typing->typingVersion(), 3);
}

TEST_F(RemoteTypingTest, TheViewsGetTypersAndUploadersApart)
{
    feed(R"({"type":"typing.start","room_id":"G7","uid":5,"scope":"uploading","progress":0.5})");
    feed(R"({"type":"typing.start","room_id":"G7","uid":6})");
    feed(R"({"type":"typing.start","room_id":"G7","uid":7,"scope":"uploading"})");
    // Uid 5 is now listed under both scopes. This entry is new, so it comes after uid 6 among the
    // typers, while the older upload entry stays first among the uploaders.
    feed(R"({"type":"typing.start","room_id":"G7","uid":5})");
    QStringList typers, uploaders;
    for (const RemoteTypingState &e : typing->typingEntries())
        typers << e.key();
    for (const RemoteTypingState &e : typing->uploadingEntries())
        uploaders << e.key();
    EXPECT_EQ(typers, QStringList({"6:typing", "5:typing"}));
    EXPECT_EQ(uploaders, QStringList({"5:uploading", "7:uploading"}));
    // An upload that sent no progress is still listed, with none rather than 0.
    EXPECT_EQ(typing->uploadingEntries().at(1).progress, std::nullopt);
}

} // namespace
