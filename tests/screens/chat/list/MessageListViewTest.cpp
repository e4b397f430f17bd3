// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screen's message list offscreen: each row's header, time, receipt and style, the
// display style switched live, the entrance played once, the swipe to reply and the jump flash.
#include "ChatDetailFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/MessageScrollController.h"
#include "screens/chat/list/MessageListState.h"
#include "screens/chat/list/MessageRowFacts.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>

namespace pm::test {
namespace {

// Loads the chat screen for one room offscreen, feeds messages and settings into the data layer,
// and checks what the built rows show. The tests share one path: the fixture writes messages into
// room U42, the chat state passes them to the list view, and MessageListState supplies each row's
// facts under the message's key. Rows are found by their visible text and their parts by object
// name. Because the view builds and recycles rows on its own schedule, most checks first wait for
// a row count, a condition or finished frames. The harness must outlive the items the tests point
// to.
const QByteArray kScreenQml = R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 480; height: 900
    ChatDetailScreen { anchors.fill: parent; args: ({ roomId: "42" }) }
})";

// Builders for the messages and lookups for the rows. The texts in room() double as search keys
// for rowOf(), so each has to stay unique within the room.
class MessageListViewTest : public ChatDetailTest {
protected:
    // Every timestamp is an offset from this fixed base, so the gaps between messages, which
    // decide the headers, do not depend on the clock.
    static constexpr qint64 kT0 = 1'900'000'000'000;

    // The id is "p" plus the mid, so mid 2 is found in the list's facts under "id:p2". No roomSeq
    // is set, because the read receipt is only checked on own messages.
    static ChatMessage peerMessage(qint64 mid, qint64 atMs, const QString &text)
    {
        ChatMessageData d;
        d.id = QStringLiteral("p%1").arg(mid);
        d.mid = mid;
        d.senderUid = 42;
        d.senderName = QStringLiteral("bob");
        d.timestampMs = atMs;
        d.text = text;
        d.status = MessageStatus::sent;
        return ChatMessage(std::move(d));
    }
    // Not static, unlike peerMessage(), since the sender is the fixture's own uid. The seq is what
    // the peer's read position is compared with; it is separate from the mid, so mid 5 carries seq
    // 41 here.
    ChatMessage ownMessage(qint64 mid, qint64 seq, qint64 atMs, const QString &text) const
    {
        ChatMessageData d;
        d.id = QStringLiteral("o%1").arg(mid);
        d.mid = mid;
        d.roomSeq = seq;
        d.senderUid = uid();
        d.isMe = true;
        d.timestampMs = atMs;
        d.text = text;
        d.status = MessageStatus::sent;
        return ChatMessage(std::move(d));
    }
    // The times sit on both sides of the five-minute header rule. Message 2 comes 299,000 ms after
    // message 1 and gets no header; message 3 comes 599,000 - 299,000 = 300,000 ms after message
    // 2, exactly five minutes, and gets one. The own messages follow a minute apart with seqs 40
    // to 42, so a read position of 41 falls between them.
    ChatMessageList room() const
    {
        return {peerMessage(1, kT0, QStringLiteral("first")),
                peerMessage(2, kT0 + 4 * 60'000 + 59'000, QStringLiteral("under five minutes")),
                peerMessage(3, kT0 + 9 * 60'000 + 59'000, QStringLiteral("five minutes later")),
                ownMessage(4, 40, kT0 + 10 * 60'000, QStringLiteral("seq 40")),
                ownMessage(5, 41, kT0 + 11 * 60'000, QStringLiteral("seq 41")),
                ownMessage(6, 42, kT0 + 12 * 60'000, QStringLiteral("seq 42"))};
    }

    // Borrowed pointers into the loaded scene. They are usable only while the harness passed to
    // load() is alive.
    struct Screen {
        ChatDetailState *chat = nullptr;
        MessageListState *list = nullptr;
        QQuickItem *view = nullptr;
    };
    // Brings the screen to a known state with the six messages of room() laid out. It uses EXPECT
    // rather than ASSERT because GoogleTest's fatal assertions need a function returning void, so
    // after a failure here the code runs on.
    Screen load(QmlHarness &h)
    {
        EXPECT_TRUE(h.loadText(kScreenQml)) << h.errors().toStdString();
        Screen s;
        s.chat = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
        EXPECT_TRUE(waitUntil([&] { return !s.chat->loadingMessages(); }, 20'000));
        // The messages go in only once the room's first load has ended, so the two do not overlap.
        data().putRoomMessages(QStringLiteral("U42"), room());
        s.view = h.find(QStringLiteral("messageList"));
        s.list = s.view->property("listState").value<MessageListState *>();
        // The 6 is the size of room() and has to change with it.
        EXPECT_TRUE(waitUntil([&] { return s.view->property("count").toInt() == 6; }));
        EXPECT_TRUE(h.waitFrames());
        return s;
    }
    // Finds a built row by its exact text. Pooled rows, which the view keeps for reuse, are
    // skipped because they can still carry an old message's text. The result is null when the
    // message has no row at the moment, for example when it is scrolled far away.
    static QQuickItem *rowOf(QmlHarness &h, const QString &text)
    {
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
            if (row->property("text").toString() == text && row->isVisible() && !row->property("pooled").toBool())
                return row;
        return nullptr;
    }
    // An item that was never created counts as not shown, just like a hidden one. isVisible() also
    // takes hidden parents into account.
    static bool shows(QQuickItem *row, const QString &name)
    {
        QQuickItem *item = findItem(row, name);
        return item && item->isVisible();
    }
    // An absent item gives an empty string, the same as an item with no text.
    static QString textOf(QQuickItem *row, const QString &name)
    {
        QQuickItem *item = findItem(row, name);
        return item ? item->property("text").toString() : QString();
    }
};

TEST_F(MessageListViewTest, HeadersAndTheReadReceiptFollowTheNeighbours)
{
    // The read position is set before the screen loads, so the first layout already has to place
    // the receipt. Seqs 40 and 41 are both read at 41, but only the newer of them may show it.
    data().setPeerReadSeq(QStringLiteral("U42"), 41);
    QmlHarness h(QmlHarness::Animations::Off);
    const Screen s = load(h);

    EXPECT_TRUE(shows(rowOf(h, QStringLiteral("first")), QStringLiteral("messageHeader")));
    EXPECT_FALSE(shows(rowOf(h, QStringLiteral("under five minutes")), QStringLiteral("messageHeader")));
    EXPECT_FALSE(shows(rowOf(h, QStringLiteral("under five minutes")), QStringLiteral("messageAvatar")));
    QQuickItem *later = rowOf(h, QStringLiteral("five minutes later"));
    EXPECT_TRUE(shows(later, QStringLiteral("messageHeader")));
    EXPECT_EQ(textOf(later, QStringLiteral("messageSender")), QStringLiteral("bob"));

    // Only the newest own message the peer has read says so.
    EXPECT_FALSE(shows(rowOf(h, QStringLiteral("seq 40")), QStringLiteral("messageReceipt")));
    EXPECT_TRUE(shows(rowOf(h, QStringLiteral("seq 41")), QStringLiteral("messageReceipt")));
    EXPECT_EQ(textOf(rowOf(h, QStringLiteral("seq 41")), QStringLiteral("messageReceipt")), QStringLiteral("Read"));
    EXPECT_FALSE(shows(rowOf(h, QStringLiteral("seq 42")), QStringLiteral("messageReceipt")));
    // Own messages always show their time below the bubble.
    EXPECT_TRUE(shows(rowOf(h, QStringLiteral("seq 42")), QStringLiteral("message-time-o6")));

    // The peer reads on: the receipt moves with it.
    const int before = s.list->revision();
    // The checks that follow do not wait: the new read position has to reach the list's revision,
    // receipt index and facts before this call returns.
    data().setPeerReadSeq(QStringLiteral("U42"), 42);
    EXPECT_GT(s.list->revision(), before);
    // The index counts from the oldest message: o6 is the last of six, hence 5. Counted from the
    // newest it would be 0.
    EXPECT_EQ(s.list->receiptIndex(), 5);
    EXPECT_EQ(s.list->facts(QStringLiteral("id:o6")).value(QStringLiteral("receipt")).toString(),
              QStringLiteral("Read"));
    // No receipt is an invalid value, not an empty text.
    EXPECT_FALSE(s.list->facts(QStringLiteral("id:o5")).value(QStringLiteral("receipt")).isValid());
}

// A recycled row that takes another message's key tells only the facts that differ between the
// two; a change in the room reaches it without a new key.
TEST_F(MessageListViewTest, OwnBubblesSitOnTheRightOthersOnTheLeft)
{
    QmlHarness h(QmlHarness::Animations::Off);
    load(h);
    for (const auto &[text, own] : {std::pair{"first", false}, {"seq 42", true}}) {
        SCOPED_TRACE(text);
        QQuickItem *row = rowOf(h, QString::fromLatin1(text));
        ASSERT_NE(row, nullptr);
        QQuickItem *box = findItem(row, QStringLiteral("messageBubbleBox"));
        ASSERT_NE(box, nullptr);
        // The box has its own coordinates, so it is mapped into the row before its centre is
        // compared with the row's middle. One comparison covers both sides: true is expected for
        // the own message and false for the peer's.
        const QRectF onRow = box->mapRectToItem(row, QRectF(0, 0, box->width(), box->height()));
        // A short text: its bubble keeps to its own side of the row.
        EXPECT_EQ(onRow.center().x() > row->width() / 2, own) << onRow.left() << ".." << onRow.right();
    }
}

// Drives a MessageRowFacts by hand, the way a recycled row would, by giving it one key after
// another. Signal counts show which facts were announced as changed, and values() is compared with
// the list's own facts for the same key.
TEST_F(MessageListViewTest, RowFactsTellOnlyWhatDiffersBetweenMessages)
{
    data().setPeerReadSeq(QStringLiteral("U42"), 41);
    QmlHarness h(QmlHarness::Animations::Off);
    const Screen s = load(h);
    MessageRowFacts facts;
    facts.setListState(s.list);
    facts.setKey(QStringLiteral("id:p2"));
    EXPECT_EQ(facts.values(), s.list->facts(QStringLiteral("id:p2")));
    EXPECT_FALSE(facts.showHeader());
    // The spies are made after the first key is set, so the counts start from message p2 and leave
    // out the initial fill.
    QSignalSpy header(&facts, &MessageRowFacts::showHeaderChanged);
    QSignalSpy time(&facts, &MessageRowFacts::timeChanged);
    QSignalSpy sender(&facts, &MessageRowFacts::senderLabelChanged);
    QSignalSpy kind(&facts, &MessageRowFacts::bodyKindChanged);
    QSignalSpy receipt(&facts, &MessageRowFacts::receiptChanged);

    // The same sender five minutes on: a header and another time, the rest as it was.
    facts.setKey(QStringLiteral("id:p3"));
    // Only two signals are expected because p2 and p3 share the sender and the kind of body, and
    // neither has a receipt.
    EXPECT_EQ(facts.values(), s.list->facts(QStringLiteral("id:p3")));
    EXPECT_TRUE(facts.showHeader());
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(time.count(), 1);
    EXPECT_EQ(sender.count(), 0);
    EXPECT_EQ(kind.count(), 0);
    EXPECT_EQ(receipt.count(), 0);

    facts.setKey(QStringLiteral("id:o5"));
    EXPECT_EQ(facts.receipt().toString(), QStringLiteral("Read"));
    EXPECT_EQ(receipt.count(), 1);
    // The peer reads on: the receipt leaves this message for the next.
    data().setPeerReadSeq(QStringLiteral("U42"), 42);
    // The key is still o5, so this change arrives through the list state alone. The receipt count
    // goes from 1 to 2: once when it appeared with the key, once when it left.
    EXPECT_FALSE(facts.receipt().isValid());
    EXPECT_EQ(receipt.count(), 2);
    EXPECT_EQ(facts.values(), s.list->facts(QStringLiteral("id:o5")));

    // A key the list does not hold: nothing, and the colour left undefined for the fallback.
    facts.setKey(QStringLiteral("id:gone"));
    EXPECT_TRUE(facts.values().isEmpty());
    EXPECT_TRUE(facts.bodyKind().isEmpty());
    EXPECT_FALSE(facts.nameColor().isValid());
}

// Checks the gap twice, after the first layout and after an explicit move to the end, since the
// two could place the row differently.
TEST_F(MessageListViewTest, TheNewestRowStandsEightPixelsAboveTheLowerEdge)
{
    QmlHarness h(QmlHarness::Animations::Off);
    const Screen s = load(h);
    QQuickItem *newest = rowOf(h, QStringLiteral("seq 42"));
    ASSERT_NE(newest, nullptr);
    const QRectF inList = newest->mapRectToItem(s.view, QRectF(0, 0, newest->width(), newest->height()));
    EXPECT_NEAR(inList.bottom(), s.view->height() - 8, 1);
    // The move to the newest keeps the padding, and the scroll rules count it as the end.
    s.chat->scrollToBottom(false);
    ASSERT_TRUE(h.waitFrames());
    const QRectF after = newest->mapRectToItem(s.view, QRectF(0, 0, newest->width(), newest->height()));
    EXPECT_NEAR(after.bottom(), s.view->height() - 8, 1);
    EXPECT_NEAR(s.chat->roomStateNotifier()->scrollController()->offset(), 0, 1);
}

// The move back to the newest message aims where that lay when it began. Banners that come and
// go below the list change its height meanwhile, and rows at the newest end settle theirs: the
// move still ends on the newest message, and the list follows what arrives after it.
TEST_F(MessageListViewTest, TheMoveToTheNewestEndsThereThoughTheListChangedOnTheWay)
{
    // Animations are on so that the move takes time and something can change while it runs. The
    // screen is loaded by hand because load() would fill in only six messages, too few to scroll
    // far.
    QmlHarness h(QmlHarness::Animations::On);
    ASSERT_TRUE(h.loadText(kScreenQml)) << h.errors().toStdString();
    auto *chat = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
    ASSERT_TRUE(waitUntil([&] { return !chat->loadingMessages(); }, 20'000));
    ChatMessageList rows;
    for (int i = 1; i <= 40; ++i)
        rows << peerMessage(i, kT0 + i * 60'000, QStringLiteral("line %1").arg(i));
    data().putRoomMessages(QStringLiteral("U42"), rows);
    QQuickItem *list = h.find(QStringLiteral("messageList"));
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 40; }));
    ASSERT_TRUE(h.waitSettled());
    MessageScrollController *controller = chat->roomStateNotifier()->scrollController();
    // Gives -1 when the newest message has no row, which fails the position checks instead of
    // dereferencing null.
    const auto newestRowBottom = [&](const QString &text) {
        QQuickItem *row = rowOf(h, text);
        return row ? row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height())).bottom() : -1.0;
    };
    struct Change {
        const char *what;
        std::function<void()> onTheWay;
    };
    QQuickItem *root = h.root();
    // The effects add up over the loop: the window stays 760 high, down from 900, when the second
    // change runs, and the longer text stays for the check after the loop.
    const Change changes[] = {
        {"the list grows shorter", [&] { root->setHeight(760); }},
        {"the newest row grows",
         [&] {
             // The message is copied with its id and only its text extended, so the same message
             // grows taller and no new one is added.
             ChatMessageList now = chat->roomMessages();
             ChatMessageData d = now.last().data();
             d.text += QStringLiteral("\nand a second line\nand a third");
             now.last() = ChatMessage(std::move(d));
             data().putRoomMessages(QStringLiteral("U42"), now);
         }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        // Scrolls away from the newest end. The offset has to exceed 500 afterwards, so that the
        // move back has a real distance to cover.
        QMetaObject::invokeMethod(list, "scrollByWheel", Q_ARG(QVariant, 600));
        ASSERT_TRUE(h.waitSettled());
        ASSERT_GT(controller->offset(), 500);
        // The change comes as the move sets out (the list has taken the request by then).
        bool changed = false;
        // Qt calls slots in the order they were connected, which is why this one runs after the
        // list's own.
        const QMetaObject::Connection onTheWay = QObject::connect(controller, &MessageScrollController::moveRequested,
                                                                  list, [&] {
                                                                      // exchange returns the old value, so the change runs
                                                                      // on the first request only. The flag is set before
                                                                      // the change starts, so a request raised by the
                                                                      // change itself does not run it again.
                                                                      if (!std::exchange(changed, true))
                                                                          c.onTheWay();
                                                                  });
        chat->scrollToBottom(true);
        ASSERT_TRUE(waitUntil([&] { return changed; }));
        // The slot refers to this round's local variables, so it has to be gone before the round
        // ends.
        QObject::disconnect(onTheWay);
        EXPECT_TRUE(waitUntil([&] { return controller->offset() <= 1; }, 3000)) << controller->offset();
        ASSERT_TRUE(h.waitSettled());
        EXPECT_NEAR(controller->offset(), 0, 1);
        // The text is read from the room again, because the second change alters it and rowOf()
        // needs an exact match.
        EXPECT_NEAR(newestRowBottom(chat->roomMessages().last().text()), list->height() - 8, 1);
    }
    // Standing on the newest message, the list follows a message that arrives.
    rows = chat->roomMessages();
    // Added to a fresh copy of the room's messages. The earlier rows variable still held the short
    // text of message 40 and would have undone the growth.
    rows << peerMessage(41, kT0 + 41 * 60'000, QStringLiteral("arrived after"));
    data().putRoomMessages(QStringLiteral("U42"), rows);
    ASSERT_TRUE(waitUntil([&] { return rowOf(h, QStringLiteral("arrived after")) != nullptr; }));
    ASSERT_TRUE(h.waitSettled());
    EXPECT_NEAR(newestRowBottom(QStringLiteral("arrived after")), list->height() - 8, 1);
}

// Seq 40 opens the run of own messages and seq 41 follows a minute later, so in compact style the
// first shows a header and the second does not.
TEST_F(MessageListViewTest, TheDisplayStyleSwitchesLiveAndUnknownValuesShowBubbles)
{
    QmlHarness h(QmlHarness::Animations::Off);
    const Screen s = load(h);
    QQuickItem *own = rowOf(h, QStringLiteral("seq 40"));
    EXPECT_FALSE(shows(own, QStringLiteral("messageHeader"))) << "the bubble style shows no header on own messages";

    setSetting(QStringLiteral("messageDisplayStyle"), QStringLiteral("compact"));
    ASSERT_TRUE(waitUntil([&] { return s.list->displayStyle() == QLatin1String("compact"); }));
    ASSERT_TRUE(h.waitFrames());
    // Looked up again after the switch, since the row found before may have been pooled or
    // rebuilt.
    own = rowOf(h, QStringLiteral("seq 40"));
    EXPECT_TRUE(shows(own, QStringLiteral("messageHeader")));
    EXPECT_FALSE(textOf(own, QStringLiteral("messageSender")).isEmpty());
    EXPECT_FALSE(shows(own, QStringLiteral("messageAvatar"))) << "compact has no avatar column";
    EXPECT_FALSE(shows(rowOf(h, QStringLiteral("seq 41")), QStringLiteral("messageHeader")));

    setSetting(QStringLiteral("messageDisplayStyle"), QStringLiteral("column"));
    ASSERT_TRUE(waitUntil([&] { return s.list->displayStyle() == QLatin1String("column"); }));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(shows(rowOf(h, QStringLiteral("seq 40")), QStringLiteral("messageAvatar")));

    setSetting(QStringLiteral("messageDisplayStyle"), QStringLiteral("cards"));
    // The style was "column" just before, so arriving at "bubble" shows that the unknown value
    // falls back to it, not that the old style was kept.
    ASSERT_TRUE(waitUntil([&] { return s.list->displayStyle() == QLatin1String("bubble"); }));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(shows(rowOf(h, QStringLiteral("seq 40")), QStringLiteral("messageHeader")));
}

// The entrance is handed out once per message by the list state, not remembered by the row, so a
// row built later for the same message must not play it again.
TEST_F(MessageListViewTest, AnArrivingMessagePlaysItsEntranceOnceAcrossAStyleSwitch)
{
    QmlHarness h(QmlHarness::Animations::Off);
    const Screen s = load(h);
    ChatMessageList more = room();
    more << peerMessage(7, kT0 + 13 * 60'000, QStringLiteral("just arrived"));
    data().putRoomMessages(QStringLiteral("U42"), more);
    ASSERT_TRUE(waitUntil([&] { return s.view->property("count").toInt() == 7; }));
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *fresh = rowOf(h, QStringLiteral("just arrived"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->property("animateIn").toBool());
    // This message came with the first fill of the room, so it does not count as arriving.
    EXPECT_FALSE(rowOf(h, QStringLiteral("seq 42"))->property("animateIn").toBool());
    // Taken: no row of it plays it again, a rebuilt one neither.
    EXPECT_FALSE(s.list->takeEntrance(QStringLiteral("7")));
    setSetting(QStringLiteral("messageDisplayStyle"), QStringLiteral("compact"));
    ASSERT_TRUE(waitUntil([&] { return s.list->displayStyle() == QLatin1String("compact"); }));
    // Taking the model away and giving it back makes the view build its rows anew. Without this
    // the existing row could simply be kept, and the check below would say nothing about a rebuilt
    // one.
    s.view->setProperty("model", QVariant());
    s.view->setProperty("model", QVariant::fromValue(s.chat->newestFirst()));
    ASSERT_TRUE(h.waitFrames());
    fresh = rowOf(h, QStringLiteral("just arrived"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->property("animateIn").toBool());
}

TEST_F(MessageListViewTest, ASwipePastTheThresholdRepliesAndNoneWhileSelecting)
{
    QmlHarness h(QmlHarness::Animations::Off);
    const Screen s = load(h);
    QQuickItem *row = rowOf(h, QStringLiteral("five minutes later"));
    ASSERT_NE(row, nullptr);
    // Presses at 90 % of the row's width and moves left in 12 equal steps, so the row sees a
    // gradual drag and not one leap. With a share of 0.3 each step is 2.5 % of the width and the
    // release comes at 60 %.
    const auto drag = [&](QQuickItem *r, double share) {
        const QPointF start = r->mapToScene(QPointF(r->width() * 0.9, r->height() / 2));
        QTest::mousePress(&h.view(), Qt::LeftButton, {}, start.toPoint());
        const int steps = 12;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(&h.view(), (start - QPointF(r->width() * share * i / steps, 0)).toPoint());
        QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, (start - QPointF(r->width() * share, 0)).toPoint());
    };
    // 10 % must not reply and 30 % must, so the threshold is only pinned to lie between the two.
    drag(row, 0.1);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(s.chat->roomState() && s.chat->roomState()->replyTarget()) << "10 % does not reply";
    drag(row, 0.3);
    ASSERT_TRUE(waitUntil([&] { return s.chat->roomState() && s.chat->roomState()->replyTarget(); }));
    EXPECT_EQ(s.chat->roomState()->replyTarget()->mid(), 3);
    // The row has to be back at rest before the next drag starts on it.
    ASSERT_TRUE(waitUntil([&] { return row->property("swipeX").toDouble() == 0; })) << "the row slides back";

    // Clears the first reply; otherwise the last check would find that one still set.
    s.chat->clearReplyAndForward();
    s.chat->roomStateNotifier()->enterSelection(QStringLiteral("1"));
    ASSERT_TRUE(h.waitFrames());
    // 40 % is more than the distance that replied above, so only the selection can be what stops
    // it.
    drag(rowOf(h, QStringLiteral("five minutes later")), 0.4);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(s.chat->roomState()->replyTarget());
}

TEST_F(MessageListViewTest, AJumpFlashesTheMessageAndOnlyMessagesWithAMidHaveFacts)
{
    QmlHarness h(QmlHarness::Animations::Off);
    const Screen s = load(h);
    s.chat->scrollToMessage(2);
    QQuickItem *row = rowOf(h, QStringLiteral("under five minutes"));
    // The flash item is looked up anew on each try and may be missing at first.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *flash = findItem(row, QStringLiteral("messageFlash"));
        return flash && flash->property("active").toBool();
    }));
    EXPECT_FALSE(
        findItem(rowOf(h, QStringLiteral("first")), QStringLiteral("messageFlash"))->property("active").toBool());

    // A pending own message: no pin or essence badge, no receipt, and the spinner beside it.
    ChatMessageData pending;
    pending.id = QStringLiteral("local-1");
    pending.clientMid = QStringLiteral("c-1");
    pending.isMe = true;
    pending.senderUid = uid();
    pending.text = QStringLiteral("on its way");
    pending.timestampMs = kT0 + 20 * 60'000;
    pending.status = MessageStatus::pending;
    ChatMessageList more = room();
    more << ChatMessage(pending);
    data().putRoomMessages(QStringLiteral("U42"), more);
    ASSERT_TRUE(waitUntil([&] { return rowOf(h, QStringLiteral("on its way")) != nullptr; }));
    QQuickItem *mine = rowOf(h, QStringLiteral("on its way"));
    const QVariantMap facts = mine->property("facts").value<MessageRowFacts *>()->values();
    // A fact missing from the map also reads as false here, so this holds whether "pinned" is
    // absent or set to false.
    EXPECT_FALSE(facts.value(QStringLiteral("pinned")).toBool());
    EXPECT_FALSE(facts.value(QStringLiteral("receipt")).isValid());
    EXPECT_TRUE(shows(mine, QStringLiteral("messagePending")));
}

} // namespace
} // namespace pm::test
