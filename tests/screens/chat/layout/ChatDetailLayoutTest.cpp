// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screen's layout offscreen: the title before the room is known, selection mode, the
// list without duplicate server ids, the rows of a peer's upload and the typing line's switch.
#include "ChatDetailFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "core/Clock.h"
#include "screens/chat/RemoteTyping.h"
#include "services/realtime/ChatWsPacket.h"

namespace pm::test {
namespace {

// Loads the real chat screen, or the typing line alone, in a harness and compares what is visible
// with the state object behind it. Most tests seed the fake history first, load room 42, wait for
// the state to fill and then let frames pass, since the items follow the state only after that.
// Changes are then made through the state, the room data, the typing tracker or item properties,
// and the views are read again. Items are found by object name, so those names are part of what
// the tests rely on.
class ChatDetailLayoutTest : public ChatDetailTest {
protected:
    // The room id is pasted into a QML string literal, so it must hold no quote or backslash. A
    // failed load is only an EXPECT here, because a function that returns a value cannot use
    // ASSERT; callers must therefore check the returned pointer for null before using it.
    ChatDetailState *load(QmlHarness &h, const QString &roomId)
    {
        const QByteArray qml = "import QtQuick\nimport Pellmar.screens.chat\nItem { width: 420; height: 640\n"
                               "ChatDetailScreen { anchors.fill: parent; args: ({ roomId: \""
            + roomId.toUtf8() + "\" }) } }";
        EXPECT_TRUE(h.loadText(qml)) << h.errors().toStdString();
        QQuickItem *screen = h.find(QStringLiteral("chatDetailScreen"));
        return screen ? screen->property("chatState").value<ChatDetailState *>() : nullptr;
    }
    // A missing item reads as an empty string, the same as an item with no text, so a check for
    // empty text alone does not prove that the item exists.
    static QString text(QmlHarness &h, const char *name)
    {
        QQuickItem *item = h.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    // False covers both an item that is hidden and one that was never built.
    static bool shown(QmlHarness &h, const char *name) { return h.findVisible(QString::fromLatin1(name)) != nullptr; }
};

TEST_F(ChatDetailLayoutTest, BeforeTheSummaryOnlyTheLoadingTitleShows)
{
    // The route's id has not reached the screen yet: no summary, so only the title and the
    // loading view.
    QmlHarness h(QmlHarness::Animations::Off);
    // An empty id leaves the screen without a room, which holds it in the loading state for as
    // long as the test needs.
    ChatDetailState *state = load(h, QString());
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(state->hasSummary());
    EXPECT_EQ(text(h, "chatDetailTitle"), QStringLiteral("Loading..."));
    EXPECT_TRUE(shown(h, "chatDetailTitleLoading"));
    EXPECT_FALSE(shown(h, "messageComposer"));
    EXPECT_FALSE(shown(h, "chatDetailInfo"));
    EXPECT_FALSE(shown(h, "chatDetailCall"));

    // The id arrives as the number 42 here, while load() passes it as a string; the screen has to
    // take both. It also shows that a screen already built picks up its room when args change.
    h.find(QStringLiteral("chatDetailScreen"))->setProperty("args", QVariantMap{{QStringLiteral("roomId"), 42}});
    ASSERT_TRUE(waitUntil([&] { return state->hasSummary(); }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_NE(text(h, "chatDetailTitle"), QStringLiteral("Loading..."));
    EXPECT_FALSE(shown(h, "chatDetailTitleLoading"));
    EXPECT_TRUE(shown(h, "messageComposer"));
}

TEST_F(ChatDetailLayoutTest, SelectionReplacesTheTitleAndHidesTheComposerAndBars)
{
    history().addMessages(QStringLiteral("U42"), 3, 42);
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h, QStringLiteral("42"));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(waitUntil([&] { return state->hasSummary() && state->roomMessages().size() == 3; }, 20'000));
    // The draft is set before selection starts, so the last check can show that hiding the
    // composer does not clear its text.
    state->setComposerText(QStringLiteral("draft stays"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(shown(h, "messageComposer"));
    EXPECT_TRUE(shown(h, "chatDetailCall")) << "a direct room offers the video call";
    EXPECT_TRUE(shown(h, "chatDetailInfo"));
    EXPECT_FALSE(shown(h, "chatDetailEssence"));
    EXPECT_FALSE(shown(h, "chatDetailGroupLine"));

    ChatRoomStateNotifier *room = state->roomStateNotifier();
    // One copy of the list serves all three selections, so the indexes keep meaning the same
    // messages while the screen changes.
    const ChatMessageList messages = state->roomMessages();
    // Entering selection already selects the message it is given, hence a count of 1; the two
    // toggles below add the others and bring it to 3.
    room->enterSelection(messageSelectionKey(messages[0]));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(text(h, "chatDetailSelectionTitle"), QStringLiteral("1 selected"));
    EXPECT_TRUE(shown(h, "selectionActionBar"));
    EXPECT_TRUE(shown(h, "chatDetailExitSelection"));
    EXPECT_FALSE(shown(h, "messageComposer"));
    EXPECT_FALSE(shown(h, "chatDetailCall"));
    EXPECT_FALSE(shown(h, "chatDetailInfo"));
    room->toggleSelection(messageSelectionKey(messages[1]));
    room->toggleSelection(messageSelectionKey(messages[2]));
    ASSERT_TRUE(h.waitFrames());
    // The count shows in two places, the title and the action bar, and both must follow the same
    // selection.
    EXPECT_EQ(text(h, "chatDetailSelectionTitle"), QStringLiteral("3 selected"));
    EXPECT_EQ(text(h, "selectionCount"), QStringLiteral("3 selected"));

    // Leaving goes through the visible button and not through the notifier, so the button's own
    // wiring is covered too.
    h.click(h.findVisible(QStringLiteral("chatDetailExitSelection")));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(room->selectionMode());
    EXPECT_TRUE(shown(h, "messageComposer"));
    EXPECT_FALSE(shown(h, "selectionActionBar"));
    EXPECT_EQ(state->composerText(), QStringLiteral("draft stays"));
}

TEST_F(ChatDetailLayoutTest, AServerIdListedTwiceShowsOnceAtItsOlderPlace)
{
    history().addMessages(QStringLiteral("U42"), 3, 42);
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h, QStringLiteral("42"));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(waitUntil([&] { return state->roomMessages().size() == 3 && !state->loadingMessages(); }, 20'000));
    // Any loading still under way must be over before the list is replaced below, or its result
    // could overwrite the five entries.
    ASSERT_TRUE(waitIdle(*state));
    ChatMessageList list = state->roomMessages();
    // The copy keeps the mid of list[0], the oldest message, but gets another id and text. Only
    // the shared mid marks it as the same message.
    ChatMessageData copy = list[0].data();
    copy.id = QStringLiteral("second-copy");
    copy.text = QStringLiteral("the newer copy");
    // This one has a clientMid but no mid. Having no server id must not count as a duplicate, so
    // it has to keep its row.
    ChatMessageData pending;
    pending.id = QStringLiteral("pending");
    pending.clientMid = QStringLiteral("c1");
    pending.text = QStringLiteral("no server id yet");
    list << ChatMessage(copy) << ChatMessage(pending);
    data().putRoomMessages(QStringLiteral("U42"), list);
    // The state keeps all five entries, 3 + 2; the duplicate is dropped on the way to the rows,
    // not in the room's data.
    ASSERT_TRUE(waitUntil([&] { return state->roomMessages().size() == 5; }, 20'000));
    QAbstractItemModel *rows = state->newestFirst();
    // Five entries less the second one with the same mid leaves four rows.
    EXPECT_EQ(rows->rowCount(), 4);
    QStringList texts;
    for (int r = 0; r < rows->rowCount(); ++r)
        texts << rows->index(r, 0).data(RoomMessageListModel::TextRole).toString();
    EXPECT_FALSE(texts.contains(QStringLiteral("the newer copy")));
    // Rows run from newest to oldest: the pending message, last in the list, is row 0, and list[0]
    // is row 3 with its original text.
    EXPECT_EQ(texts.first(), QStringLiteral("no server id yet"));
    EXPECT_EQ(texts.last(), list[0].text());
}

TEST_F(ChatDetailLayoutTest, APeersUploadShowsAsARowUntilItStops)
{
    history().addMessages(QStringLiteral("U42"), 2, 42);
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h, QStringLiteral("42"));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(waitUntil([&] { return state->hasSummary() && !state->loadingMessages(); }, 20'000));
    // Type and scope are the parts that vary; room, sender 42 and a progress of a quarter stay
    // fixed. The scope is what makes a typing packet announce an upload.
    const auto packet = [](const char *type, const char *scope) {
        return ChatWsPacket{QString::fromLatin1(type),
                            Json{{"room_id", "U42"}, {"uid", 42}, {"scope", scope}, {"progress", 0.25}}};
    };
    // The packet is handed straight to the typing tracker with the current time, so no socket is
    // involved. The sender, 42, differs from our own uid, which is passed along as well.
    state->remoteTyping()->onTypingPacket(packet("typing.start", "uploading"), QStringLiteral("U42"), uid(), nowMs());
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *row = h.findVisible(QStringLiteral("uploadPlaceholderRow"));
    ASSERT_NE(row, nullptr);
    const QString sender = text(h, "uploadPlaceholderSender");
    EXPECT_TRUE(sender == QStringLiteral("User 42") || !sender.isEmpty());
    EXPECT_EQ(state->typingText(), QString()) << "an upload is no typing";
    EXPECT_EQ(state->typingKey(), QStringLiteral("typing-indicator-none"));
    // The upload appears in a list of its own, as a message built for display, with an id made
    // from the uploader's uid: 42 gives upload-placeholder-42.
    ASSERT_EQ(state->uploadPlaceholderMessages().size(), 1);
    const ChatMessage placeholder = state->uploadPlaceholderMessages().first();
    EXPECT_EQ(placeholder.id(), QStringLiteral("upload-placeholder-42"));
    EXPECT_TRUE(placeholder.isUploadPlaceholder());
    EXPECT_FALSE(placeholder.mid());
    // The fallback of -1 makes a missing progress fail the check instead of passing for some real
    // value.
    EXPECT_DOUBLE_EQ(placeholder.uploadProgress().value_or(-1), 0.25);

    // Five seconds after its last packet the row goes.
    clock().advance(6'500);
    // Moving the clock by 6.5 seconds goes past the five-second limit with room to spare; the
    // events must still be run for the row's removal to reach the view.
    processEvents();
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("uploadPlaceholderRow")), nullptr);
}

TEST_F(ChatDetailLayoutTest, TheTypingLineSwitchesOnlyWhenTheTypersChange)
{
    // Animations stay on here because the test reads the switching flag while a change is still
    // running.
    QmlHarness h(QmlHarness::Animations::On);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar.screens.chat\nItem { width: 420; height: 100\n"
                           "TypingLine { objectName: \"line\"; width: 400 } }"))
        << h.errors().toStdString();
    QQuickItem *line = h.find(QStringLiteral("line"));
    // The line can hold more than one text item, the leaving and the arriving one, so all visible
    // texts are gathered. Exactly one is expected once the switch is over.
    const auto shownText = [&] {
        QStringList texts;
        for (QQuickItem *t : h.findAll(QStringLiteral("typingText")))
            if (t->isVisible())
                texts << t->property("text").toString();
        return texts;
    };
    const auto settle = [&] { return waitUntil([&] { return !line->property("switching").toBool(); }); };
    EXPECT_EQ(line->height(), 0);

    // The text is set before the key, so the new words are already in place when the new key
    // arrives.
    line->setProperty("text", QStringLiteral("User 7 is typing..."));
    line->setProperty("key", QStringLiteral("7"));
    EXPECT_TRUE(line->property("switching").toBool());
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownText(), QStringList{QStringLiteral("User 7 is typing...")});
    // The height is waited for on its own, as the end of the switch does not promise that the line
    // has already grown.
    ASSERT_TRUE(waitUntil([&] { return line->height() > 0; }));

    // The same peer again: the same key, no new switch.
    line->setProperty("key", QStringLiteral("7"));
    line->setProperty("text", QStringLiteral("User 7 is typing..."));
    // Checked at once and without waiting: a real change raises the flag immediately, as seen
    // above, so a false here means that no switch began.
    EXPECT_FALSE(line->property("switching").toBool());

    // A second peer: the old line gives way to the new one.
    line->setProperty("text", QStringLiteral("User 7 and User 9 are typing..."));
    // The key lists both typers, so going from 7 to 7,9 counts as a change although user 7 is
    // still there.
    line->setProperty("key", QStringLiteral("7,9"));
    EXPECT_TRUE(line->property("switching").toBool());
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownText(), QStringList{QStringLiteral("User 7 and User 9 are typing...")});

    // Nobody: the line goes and takes no room.
    line->setProperty("text", QString());
    line->setProperty("key", QString());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(shownText().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return line->height() == 0; }));
}

} // namespace
} // namespace pm::test
