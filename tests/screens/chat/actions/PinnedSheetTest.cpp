// SPDX-License-Identifier: GPL-3.0-or-later
// The pinned messages sheet: its messages come from the room's cache, then one by one from the
// server; an unfound pin keeps "MID: n" and still jumps; unpinning only for managers.
#include "ActionsFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/header/EssenceMessageTile.h"
#include "screens/chat/header/PinnedMessagesSheetState.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace pm::test {
namespace {

// Checks the pinned sheet at three depths: the age label and the essence tile's row as plain
// functions, the sheet's state object without a window, and the sheet itself in QML with real
// clicks. The fixture supplies the group, the peer and a server to hold messages. A pin enters as
// a small map and leaves as a row whose text depends on whether its message was found. As lookups
// finish later than the call that starts them, the tests wait for a row count, a text or the
// loaded flag before reading results.
TEST(PinTimeLabel, TheThreeFormsByAge)
{
    // Noon local time shows that the form goes by age, not by calendar: 23 hours back is 13:00 of
    // the day before, yet only the time appears, and 365 days back is in 2025, yet the year is
    // left out.
    const qint64 now = QDateTime(QDate(2026, 12, 27), QTime(12, 0)).toMSecsSinceEpoch();
    const qint64 hour = 3'600'000;
    const qint64 day = 24 * hour;
    const QList<std::pair<qint64, QString>> cases{
        {now - 23 * hour, QStringLiteral("^\\d\\d:\\d\\d$")},
        {now - 30 * day, QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d$")},
        {now - 365 * day, QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d$")},
        {now - 400 * day, QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d$")},
    };
    for (const auto &[then, pattern] : cases)
        EXPECT_TRUE(QRegularExpression(pattern).match(pinTimeLabel(now, then)).hasMatch())
            << pinTimeLabel(now, then).toStdString();
    // The patterns check only the shape, so month and day could be swapped unnoticed; this
    // compares real values.
    EXPECT_EQ(pinTimeLabel(now, now - 30 * day),
              QDateTime::fromMSecsSinceEpoch(now - 30 * day).toString("MM/dd HH:mm"));
}

class PinnedSheetTest : public ActionsTest {
protected:
    QVariantMap pinEntry(qint64 pinId, qint64 mid, qint64 by, double createdAt)
    {
        // createdAt is in seconds with a fraction, unlike the millisecond times elsewhere in these
        // tests.
        return {{"pinId", pinId}, {"mid", mid}, {"pinnedByUid", by}, {"createdAt", createdAt}};
    }
};

TEST_F(PinnedSheetTest, MessagesAreFilledInOneAtATimeAndAnUnfoundPinJumpsAllTheSame)
{
    const qint64 onServer = groupMessage(peer, QStringLiteral("from the server"));
    const double created = double(nowMs()) / 1000;
    // The first pin names a message the server has, the second a mid without one, so both outcomes
    // stand side by side in one list.
    QVariantMap source{{"roomKey", kGroup},
                       {"mayManage", false},
                       {"pins", QVariantList{pinEntry(1, onServer, peer, created), pinEntry(2, 123, peer, created)}}};

    QmlHarness h(QmlHarness::Animations::Off);
    // The handlers assign a new array through concat because a var property signals a change only
    // when it is reassigned, not when its array is altered in place.
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 480; height: 640
    property var jumps: []
    property var unpins: []
    property alias sheet: sheet
    PinnedMessagesSheet {
        id: sheet
        onJumpRequested: mid => jumps = jumps.concat([mid])
        onUnpinRequested: pinId => unpins = unpins.concat([pinId])
    }
})")) << h.errors().toStdString();
    auto *sheet = h.root()->property("sheet").value<QObject *>();
    ASSERT_NE(sheet, nullptr);
    sheet->setProperty("source", source);
    QMetaObject::invokeMethod(sheet, "open");
    // Looked up afresh on each call, so no pointer is held to a row that the list may have
    // replaced while filling in.
    const auto rows = [&] { return h.findAll(QStringLiteral("pinnedSheetRow")); };
    // Both rows are there before their messages are known; the text needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 2; }));
    const auto bodyOf = [&](int i) {
        return findItem(rows()[i], QStringLiteral("pinnedTileBody"))->property("text").toString();
    };
    ASSERT_TRUE(waitUntil([&] { return bodyOf(0) == QStringLiteral("from the server"); }, 20'000));
    EXPECT_EQ(bodyOf(1), QStringLiteral("MID: 123"));
    EXPECT_FALSE(findItem(rows()[1], QStringLiteral("pinnedTileSender"))->isVisible()) << "no name for an unfound pin";
    // The button exists in each row but stays hidden, also for the pin whose message was found.
    for (QQuickItem *row : rows())
        EXPECT_FALSE(findItem(row, QStringLiteral("pinnedTileUnpin"))->isVisible()) << "not a manager";

    h.click(rows()[1]);
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("jumps").toList().size() == 1; }));
    // The jump carries the mid, 123, and not the pinId, which is 2 for this row.
    EXPECT_EQ(h.root()->property("jumps").toList().first().toLongLong(), 123);
    EXPECT_TRUE(h.root()->property("unpins").toList().isEmpty());
}

TEST_F(PinnedSheetTest, ManagersUnpinFromTheSheetAndAnEmptyListSaysSo)
{
    const qint64 mid = groupMessage(peer, QStringLiteral("keep me"));
    PinnedMessagesSheetState state;
    // One state object is given three sources in turn, so each step also checks that the new
    // source replaces the rows of the one before.
    state.setSource({{"roomKey", kGroup},
                     {"mayManage", true},
                     {"pins", QVariantList{pinEntry(9, mid, peer, double(nowMs()) / 1000)}}});
    // Without a QML engine nobody else calls this, so the test completes the component by hand
    // once the source is set.
    state.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return state.loaded(); }, 20'000));
    EXPECT_TRUE(state.canManage());
    const QVariantMap row = state.rows().first().toMap();
    EXPECT_EQ(row.value("body"), QStringLiteral("keep me"));
    EXPECT_EQ(row.value("pinId").toLongLong(), 9);
    EXPECT_FALSE(row.value("attachment").toBool());

    // An image without text: the attachment line, "Attachment" without a name.
    ChatMessageData d;
    d.id = QStringLiteral("img");
    d.mid = 4711;
    d.type = MessageType::image;
    d.media = MessageMedia{};
    d.isMe = true;
    // The image goes into the room's cache before the pin with the same mid is set, so the lookup
    // can find it there.
    data().putRoomMessages(kGroup, {ChatMessage(std::move(d))});
    state.setSource({{"roomKey", kGroup}, {"mayManage", false}, {"pins", QVariantList{pinEntry(3, 4711, peer, 0)}}});
    ASSERT_TRUE(waitUntil([&] { return state.loaded(); }, 20'000));
    const QVariantMap image = state.rows().first().toMap();
    EXPECT_TRUE(image.value("attachment").toBool());
    EXPECT_EQ(image.value("body"), QStringLiteral("Attachment"));
    // The peer pinned it, but the row names the message's author, here the user.
    EXPECT_EQ(image.value("sender"), QStringLiteral("You"));

    state.setSource({{"roomKey", kGroup}, {"mayManage", false}, {"pins", QVariantList{}}});
    // Read without a wait: an empty list has nothing to look up, and the earlier image row must be
    // gone at once.
    EXPECT_TRUE(state.rows().isEmpty());
    EXPECT_EQ(state.texts().value("empty"), QStringLiteral("No pinned messages"));
}

TEST_F(PinnedSheetTest, EssenceTilesNameTheSenderAndFallBackToTheMid)
{
    const qint64 now = 1'767'225'600'000;
    UserProfile bob;
    // The profile holds its uid as text and the message as a number; both must be 42 for the name
    // to be found.
    bob.uid = QStringLiteral("42");
    bob.username = QStringLiteral("bob");
    data().cacheProfile(bob);
    // Builds a message with a sender and a time but no content, then lets the case change it
    // before it is wrapped, so each case shows only its own difference.
    const auto message = [&](auto edit) {
        ChatMessageData d;
        d.mid = 4711;
        d.senderUid = 42;
        d.timestampMs = now - 60'000;
        edit(d);
        return ChatMessage(std::move(d));
    };
    MessageMedia picture;
    picture.fileName = QStringLiteral("cat.png");
    struct Case {
        const char *what;
        std::optional<ChatMessage> message;
        QString name;
        QString body;
        bool muted;
    };
    const std::optional<UserProfile> &own = AuthState::instance().profile();
    // The expected name follows whatever profile is loaded, so the case holds with or without one.
    const QString ownName = own && !own->username.isEmpty() ? own->username : QStringLiteral("You");
    // Only real text is unmuted. A file name, a placeholder, a recall notice and a bare mid all
    // stand in for text and are muted.
    const Case cases[] = {
        {"not loaded", std::nullopt, QString(), QStringLiteral("4711"), true},
        {"text, name from the cache", message([](ChatMessageData &d) { d.text = QStringLiteral("hi"); }),
         QStringLiteral("bob"), QStringLiteral("hi"), false},
        {"the message's own name wins", message([](ChatMessageData &d) {
             d.text = QStringLiteral("hi");
             d.senderName = QStringLiteral("Robert");
         }),
         QStringLiteral("Robert"), QStringLiteral("hi"), false},
        {"media", message([&](ChatMessageData &d) { d.media = picture; }), QStringLiteral("bob"),
         QStringLiteral("cat.png"), true},
        {"media without a name", message([](ChatMessageData &d) { d.media = MessageMedia{}; }), QStringLiteral("bob"),
         QStringLiteral("Essence"), true},
        {"recalled", message([](ChatMessageData &d) { d.isDeleted = true; }), QStringLiteral("bob"),
         QStringLiteral("Message recalled"), true},
        {"empty and not recalled", message([](ChatMessageData &) {}), QStringLiteral("bob"), QStringLiteral("4711"),
         true},
        {"own, without a name", message([](ChatMessageData &d) {
             d.isMe = true;
             // With no sender uid there is no profile to look up, so the name can come only from
             // isMe.
             d.senderUid.reset();
             d.text = QStringLiteral("mine");
         }),
         ownName, QStringLiteral("mine"), false},
    };
    for (const Case &c : cases) {
        // The mid is passed beside the message because the message may be absent, and then the mid
        // is all there is to show.
        const QVariantMap row = essenceTileRow(4711, c.message, now);
        EXPECT_EQ(row.value("name").toString(), c.name) << c.what;
        EXPECT_EQ(row.value("body").toString(), c.body) << c.what;
        EXPECT_EQ(row.value("muted").toBool(), c.muted) << c.what;
        // The time is the message's own, so it is empty exactly when there is no message.
        EXPECT_EQ(row.value("time").toString().isEmpty(), !c.message.has_value()) << c.what;
    }
}

} // namespace
} // namespace pm::test
