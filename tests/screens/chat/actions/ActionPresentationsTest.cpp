// SPDX-License-Identifier: GPL-3.0-or-later
// The hover bar, the right-click menu, the long-press sheet and selection mode on alice's group
// screen, driven with the pointer on the offscreen platform.
#include "ActionsFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/actions/MessageHoverBars.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/settings/SettingsStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace pm::test {
namespace {

const QByteArray kScreen = R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 480; height: 640
    ChatDetailScreen { anchors.fill: parent; args: ({ roomId: "G5" }) }
})";

// Tests post messages first, then load the screen, look up bubbles by their text and act at scene
// positions. Time-dependent gestures are stepped with advance, so their thresholds can be checked
// to the millisecond.
class ActionPresentationsTest : public ActionsTest {
protected:
    // Returns null, with the failure recorded, when the QML does not load, so callers assert on
    // the result. A wait that runs out is recorded too but still returns the state.
    ChatDetailState *load(QmlHarness &h)
    {
        if (!h.loadText(kScreen)) {
            ADD_FAILURE() << h.errors().toStdString();
            return nullptr;
        }
        auto *state = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
        state->setDialogs(answers.dialogs());
        // Needs at least one message in the room: an empty one would use up the whole 20 seconds,
        // which is why the empty room test loads the screen by itself.
        EXPECT_TRUE(waitUntil([&] { return !state->roomMessages().isEmpty() && !state->loadingMessages(); }, 20'000));
        EXPECT_TRUE(settled(*state));
        // The rows must be laid out before their positions are turned into pointer coordinates.
        EXPECT_TRUE(h.waitFrames());
        return state;
    }
    /// The bubble of the row showing this text.
    static QQuickItem *bubbleOf(QmlHarness &h, const QString &text)
    {
        // The text must match exactly and the first match wins, so messages within a test need
        // different texts. The result is the box inside the row, the part that takes the pointer,
        // or null when no row has the text.
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
            if (row->property("text").toString() == text)
                return findItem(row, QStringLiteral("messageBubbleBox"));
        return nullptr;
    }
    // Scene coordinates serve as window coordinates here, so the point can go straight to the
    // QTest mouse calls.
    static QPoint centreOf(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Searches from the window's content item, because menus and sheets hang in an overlay outside
    // the loaded screen. The last argument limits the search to visible items, so null means
    // hidden as well as absent.
    static QQuickItem *inWindow(QmlHarness &h, const QString &name)
    {
        return findItem(h.view().contentItem(), name, true);
    }
    // The key by which the chat state looks up a message and its actions.
    static QString rowKeyOf(QQuickItem *bubble) { return bubble->property("rowKey").toString(); }
};

TEST_F(ActionPresentationsTest, RightClickOpensTheMenuAndLongPressTheSheetWhichEntersSelection)
{
    groupMessage(peer, QStringLiteral("hello"));
    groupMessage(uid(), QStringLiteral("mine"));
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h);
    ASSERT_NE(state, nullptr);
    QQuickItem *hello = bubbleOf(h, QStringLiteral("hello"));
    QQuickItem *mine = bubbleOf(h, QStringLiteral("mine"));
    ASSERT_TRUE(hello && mine);

    // The long press: the sheet with "Select multiple", and the own message's recall.
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, centreOf(mine));
    // The long press takes 500 ms: after 499 there must be no sheet, and one more millisecond
    // completes it while the button is still down.
    advance(499);
    EXPECT_EQ(inWindow(h, QStringLiteral("sheetAction_copy")), nullptr);
    advance(1);
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, centreOf(mine));
    // The sheet has to survive the release that ends the press.
    ASSERT_TRUE(waitUntil([&] { return inWindow(h, QStringLiteral("sheetAction_selectMultiple")) != nullptr; }));
    EXPECT_TRUE(inWindow(h, QStringLiteral("sheetAction_recall")));
    ASSERT_TRUE(h.waitSettled()); // the sheet has slid in
    h.click(inWindow(h, QStringLiteral("sheetAction_selectMultiple")));
    ChatRoomStateNotifier *room = state->roomStateNotifier();
    ASSERT_TRUE(waitUntil([&] { return room->selectionMode(); }));
    // The selection is kept by messageSelectionKey, so the row's key is first resolved to its
    // message.
    const std::optional<ChatMessage> own = state->messageForKey(rowKeyOf(mine));
    ASSERT_TRUE(own);
    // Entering selection from the sheet already selects the message that was pressed.
    EXPECT_EQ(room->selectedKeyList(), QStringList{messageSelectionKey(*own)});
    EXPECT_EQ(h.findVisible(QStringLiteral("selectionCount"))->property("text").toString(),
              QStringLiteral("1 selected"));

    // Selecting, a tap toggles the row, whatever lies under it; no bar and no menu.
    ASSERT_TRUE(h.waitFrames());
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, centreOf(hello));
    ASSERT_TRUE(waitUntil([&] { return room->selectedKeyList().size() == 2; }));
    // With no actions for either presentation there is nothing a menu or sheet could offer while
    // selecting.
    EXPECT_TRUE(state->messageActions(rowKeyOf(hello), QStringLiteral("menu")).isEmpty());
    EXPECT_TRUE(state->messageActions(rowKeyOf(hello), QStringLiteral("sheet")).isEmpty());
    QTest::mouseMove(&h.view(), centreOf(hello));
    // Well past the 120 ms after which the hover bar would otherwise appear.
    advance(500);
    EXPECT_EQ(MessageHoverBars::instance().shownBubble(), nullptr);
    // Both rows are selected at this point, so tapping each once brings the count from 2 to 0.
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, centreOf(mine));
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, centreOf(hello));
    ASSERT_TRUE(waitUntil([&] { return room->selectedKeyList().isEmpty(); }));
    EXPECT_TRUE(room->selectionMode()) << "the last one deselected, the mode stays";
    EXPECT_EQ(h.findVisible(QStringLiteral("selectionCount"))->property("text").toString(),
              QStringLiteral("Select messages"));
    // With nothing selected there is nothing to copy, so the button is off although the mode is
    // still on.
    EXPECT_FALSE(h.findVisible(QStringLiteral("selectionCopy"))->isEnabled());
    // The menu checks that follow need normal mode, since messages offer no actions while
    // selecting.
    room->exitSelection();
    ASSERT_TRUE(h.waitSettled());

    // The menu: everything but "Select multiple"; a member recalls only her own.
    QTest::mouseClick(&h.view(), Qt::RightButton, {}, centreOf(hello));
    ASSERT_TRUE(waitUntil([&] { return inWindow(h, QStringLiteral("menuAction_copy")) != nullptr; }));
    // The message is the peer's and the user is an ordinary member here, which is why reply and
    // forward are offered but recall and pin are not.
    EXPECT_TRUE(inWindow(h, QStringLiteral("menuAction_reply")));
    EXPECT_TRUE(inWindow(h, QStringLiteral("menuAction_forward")));
    EXPECT_FALSE(inWindow(h, QStringLiteral("menuAction_selectMultiple")));
    EXPECT_FALSE(inWindow(h, QStringLiteral("menuAction_recall")));
    EXPECT_FALSE(inWindow(h, QStringLiteral("menuAction_pin")));
    h.click(inWindow(h, QStringLiteral("menuAction_copy")));
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == QStringLiteral("hello"); }));
    // The menu must be gone before the next press, which is meant for the bubble and not for an
    // open popup.
    ASSERT_TRUE(waitUntil([&] { return inWindow(h, QStringLiteral("menuAction_copy")) == nullptr; }));

    // A secondary press held never opens the sheet.
    QTest::mousePress(&h.view(), Qt::RightButton, {}, centreOf(mine));
    // Longer than the 500 ms of a long press, so only the button can be the reason that no sheet
    // appears.
    advance(600);
    QTest::mouseRelease(&h.view(), Qt::RightButton, {}, centreOf(mine));
    EXPECT_EQ(inWindow(h, QStringLiteral("sheetAction_copy")), nullptr);
    // The secondary click opened the menu: it goes with Escape.
    if (inWindow(h, QStringLiteral("menuAction_copy")))
        QTest::keyClick(&h.view(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return inWindow(h, QStringLiteral("menuAction_copy")) == nullptr; }));
}

// A right click on the message text opens the one menu, led by the selection's own entries and
// keeping the selection; elsewhere on the bubble the menu has the message's entries only.
TEST_F(ActionPresentationsTest, TheTextSelectionMenuIsTheMessageMenuLedByTheSelectionsEntries)
{
    groupMessage(peer, QStringLiteral("hello world"));
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h);
    ASSERT_NE(state, nullptr);
    QQuickItem *box = bubbleOf(h, QStringLiteral("hello world"));
    ASSERT_NE(box, nullptr);
    // The text item has its own selection and is smaller than the box around it; the test tells
    // clicks on the two apart.
    QQuickItem *edit = findItem(box, QStringLiteral("markdownTextEdit"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->property("selectByMouse").toBool());
    // Counts every visible menu in the window by its class name. A count of 1 shows that the text
    // item did not open a second menu of its own beside the message's.
    const auto openMenus = [&] {
        int n = 0;
        for (QObject *o : h.view().contentItem()->findChildren<QObject *>())
            if (o->inherits("QQuickMenu") && o->property("visible").toBool())
                ++n;
        return n;
    };
    // The menu object exists before it is first opened, so one lookup serves the whole test, and
    // its items property tells what it currently offers.
    QObject *menu = h.view().contentItem()->findChild<QObject *>(QStringLiteral("messageContextMenu"));
    ASSERT_NE(menu, nullptr);
    // The entries offered, as kind, or kind and "(off)".
    const auto kinds = [&] {
        // An entry without an enabled value counts as enabled, so only those switched off
        // explicitly get the suffix.
        QStringList out;
        for (const QVariant &item : menu->property("items").toList()) {
            const QVariantMap entry = item.toMap();
            out << entry.value(QStringLiteral("kind")).toString()
                    + (entry.value(QStringLiteral("enabled"), true).toBool() ? QString() : QStringLiteral(" (off)"));
        }
        return out;
    };
    // Moves the pointer there first, as a real click would, then waits until the menu is fully
    // open and at rest. False means that it did not open or settle in time.
    const auto rightClick = [&](QPoint at) {
        QTest::mouseMove(&h.view(), at);
        QTest::mouseClick(&h.view(), Qt::RightButton, {}, at);
        return waitUntil([&] { return menu->property("opened").toBool(); }) && h.waitSettled();
    };

    // The end position is exclusive: 0 to 5 covers the five letters of "hello". The call goes by
    // name because the item's C++ class is private to Qt.
    QMetaObject::invokeMethod(edit, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    ASSERT_TRUE(rightClick(centreOf(edit)));
    EXPECT_EQ(openMenus(), 1);
    const QStringList shown = kinds();
    ASSERT_GE(shown.size(), 3);
    // The two selection entries come first, followed by the first of the message's own entries.
    EXPECT_EQ(
        shown.mid(0, 3),
        (QStringList{QStringLiteral("selectionCopy"), QStringLiteral("selectionSelectAll"), QStringLiteral("copy")}));
    // The right click itself must leave the selection alone, or the entry clicked next would have
    // nothing to copy.
    EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("hello"));
    h.click(inWindow(h, QStringLiteral("menuAction_selectionCopy")));
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == QStringLiteral("hello"); }));
    ASSERT_TRUE(waitUntil([&] { return openMenus() == 0; }));

    // Select All takes the whole text; the message's Copy still copies the message.
    ASSERT_TRUE(rightClick(centreOf(edit)));
    h.click(inWindow(h, QStringLiteral("menuAction_selectionSelectAll")));
    ASSERT_TRUE(waitUntil([&] { return openMenus() == 0; }));
    // The selection made by the menu entry remains after the menu has closed.
    EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("hello world"));

    // Nothing selected: Copy of the selection is offered but off.
    QMetaObject::invokeMethod(edit, "deselect");
    ASSERT_TRUE(rightClick(centreOf(edit)));
    EXPECT_EQ(kinds().mid(0, 3),
              (QStringList{QStringLiteral("selectionCopy (off)"), QStringLiteral("selectionSelectAll"),
                           QStringLiteral("copy")}));
    // The clipboard still holds "hello" from the first step; emptied, it can only get its text
    // from the click below.
    QGuiApplication::clipboard()->clear();
    // The message's own Copy does not depend on a selection: it takes the full text although
    // nothing is selected.
    h.click(inWindow(h, QStringLiteral("menuAction_copy")));
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == QStringLiteral("hello world"); }));
    ASSERT_TRUE(waitUntil([&] { return openMenus() == 0; }));

    // On the bubble's padding, off the text: the message's entries only.
    ASSERT_TRUE(rightClick(box->mapToScene(QPointF(2, box->height() / 2)).toPoint()));
    // Asking for value(0) gives an empty string if the menu has no items, so the check fails
    // without reading past the end.
    EXPECT_EQ(kinds().value(0), QStringLiteral("copy"));
    EXPECT_EQ(openMenus(), 1);
    QTest::keyClick(&h.view(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return openMenus() == 0; }));
}

// In every display style a right click over selected text keeps the selection and leads the menu
// with its Copy and Select All.
TEST_F(ActionPresentationsTest, ARightClickOverASelectionKeepsItInEveryStyle)
{
    groupMessage(peer, QStringLiteral("hello world"));
    // The message stays on the server, and each style gets a new window that loads it again.
    for (const char *style : {"bubble", "compact", "column"}) {
        SCOPED_TRACE(style);
        ASSERT_TRUE(awaitVoid(
            SettingsStore::instance().set(QStringLiteral("messageDisplayStyle"), QString::fromLatin1(style))));
        // Created after the setting is stored, so the screen comes up in the style under test. It
        // lives for one pass, and the next style starts with no leftover selection or menu.
        QmlHarness h(QmlHarness::Animations::Off);
        ChatDetailState *state = load(h);
        ASSERT_NE(state, nullptr);
        QQuickItem *box = bubbleOf(h, QStringLiteral("hello world"));
        ASSERT_NE(box, nullptr);
        QQuickItem *edit = findItem(box, QStringLiteral("markdownTextEdit"));
        ASSERT_NE(edit, nullptr);
        QObject *menu = h.view().contentItem()->findChild<QObject *>(QStringLiteral("messageContextMenu"));
        ASSERT_NE(menu, nullptr);

        // The first word selected, then a right click on it.
        QMetaObject::invokeMethod(edit, "select", Q_ARG(int, 0), Q_ARG(int, 5));
        // Makes sure there is a selection to lose; without it the check after the click would say
        // nothing about the click.
        ASSERT_EQ(edit->property("selectedText").toString(), QStringLiteral("hello"));
        QRectF word;
        // Position 2 lies between the letters "he" and "llo", so the point is inside the selected
        // word in every style. The centre of the item would not do, as it may fall beyond the text
        // when the item is wide.
        QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, word), Q_ARG(int, 2));
        const QPoint onWord = edit->mapToScene(word.center()).toPoint();
        QTest::mouseMove(&h.view(), onWord);
        QTest::mouseClick(&h.view(), Qt::RightButton, {}, onWord);
        // The opened property becomes true only after the menu has finished opening, and the wait
        // for rest lets its entries take their final places.
        ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }) && h.waitSettled());
        QStringList kinds;
        for (const QVariant &item : menu->property("items").toList())
            kinds << item.toMap().value(QStringLiteral("kind")).toString();
        EXPECT_EQ(kinds.mid(0, 3),
                  (QStringList{QStringLiteral("selectionCopy"), QStringLiteral("selectionSelectAll"),
                               QStringLiteral("copy")}));
        EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("hello")) << "the click kept it";
        QQuickItem *copy = inWindow(h, QStringLiteral("menuAction_selectionCopy"));
        ASSERT_NE(copy, nullptr);
        // The entry must be usable as well as listed, since a selection exists.
        EXPECT_TRUE(copy->isVisible() && copy->isEnabled());
        h.click(inWindow(h, QStringLiteral("menuAction_selectionSelectAll")));
        ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
        EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("hello world"));
        // Lets the screen come to rest before the harness is destroyed at the end of the pass.
        ASSERT_TRUE(h.waitSettled());
    }
    // The setting is held by a store shared across the process, so the last style, column, is
    // replaced by bubble again.
    EXPECT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("messageDisplayStyle"), "bubble")));
}

// An empty room is pulled down to ask the server again, and shows what has come meanwhile.
TEST_F(ActionPresentationsTest, AnEmptyRoomIsPulledToLoadItAgain)
{
    // The load helper is not used here because it waits for a message, and this room has none yet.
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(480, 640);
    ASSERT_TRUE(h.loadText(kScreen)) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("chatDetailEmpty")) != nullptr; }, 20'000));
    ASSERT_TRUE(h.waitSettled());
    // Counted after the first load has come to rest, so a higher number later means that history
    // was requested again.
    const qsizetype before = calls(QStringLiteral("/message/history"));
    groupMessage(peer, QStringLiteral("late hello"));
    QQuickItem *empty = h.findVisible(QStringLiteral("chatDetailEmpty"));
    // Starts 40 px below the top of the empty view, which leaves room to drag down.
    QPoint at = empty->mapToScene(QPointF(empty->width() / 2, 40)).toPoint();
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, at);
    // Thirty moves of 10 px pull the view down by 300 px, with 16 ms between them. The small steps
    // make it a continuous drag and not one jump.
    for (int i = 0; i < 30; ++i) {
        at.ry() += 10;
        QTest::mouseMove(&h.view(), at, 16);
    }
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, at, 16);
    ASSERT_TRUE(waitUntil([&] { return calls(QStringLiteral("/message/history")) > before; }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return bubbleOf(h, QStringLiteral("late hello")) != nullptr; }, 20'000));
    // The placeholder has to give way once the room has a message.
    EXPECT_EQ(h.findVisible(QStringLiteral("chatDetailEmpty")), nullptr);
}

// A recalled message reads "Message recalled" beside its 16 px icon, in each language's words.
TEST_F(ActionPresentationsTest, ARecalledRowShowsItsTextBesideItsIcon)
{
    groupMessage(peer, QStringLiteral("still here"));
    // Posting returns the message's id, while recalling goes by its seq, so the id is looked up in
    // the history first. The peer recalls a message of their own.
    const qint64 gone = groupMessage(peer, QStringLiteral("gone"));
    history().recall(kGroup, history().findMid(gone)->seq, peer);
    const struct {
        const char *language;
        QString text;
    } rows[] = {{"en", QStringLiteral("Message recalled")},
                {"zh", QStringLiteral("消息已撤回")},
                {"och", QStringLiteral("消息已撤回")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        // Declared before the harness and therefore destroyed after it, so the language stays
        // active for as long as the screen exists.
        ScopedLanguage language(row.language);
        QmlHarness h(QmlHarness::Animations::Off);
        // The message that was not recalled gives the room ordinary content next to the recalled
        // row.
        ASSERT_NE(load(h), nullptr);
        QQuickItem *label = h.findVisible(QStringLiteral("recalledLabel"));
        ASSERT_NE(label, nullptr);
        QQuickItem *text = findItem(label, QStringLiteral("recalledText"));
        QQuickItem *icon = findItem(label, QStringLiteral("recalledIcon"));
        ASSERT_TRUE(text && icon);
        EXPECT_EQ(text->property("text").toString(), row.text);
        EXPECT_TRUE(text->property("font").value<QFont>().italic());
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(icon->width(), 16);
        // The icon is drawn as a character of text, so an empty text would leave a 16 px gap with
        // nothing in it.
        EXPECT_FALSE(icon->property("text").toString().isEmpty());
        // The right edge of the icon must lie left of where the text starts; both positions are
        // relative to the label.
        EXPECT_LT(icon->x() + icon->width(), text->x()) << "the icon leads the text";
    }
}

TEST_F(ActionPresentationsTest, TheHoverBarStandsAboveTheBubbleAndRunsItsAction)
{
    groupMessage(peer, QStringLiteral("hover me"));
    // An admin may do more with a message than a member, and the width and buttons checked below
    // are those of an admin's bar.
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin"));
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h);
    ASSERT_NE(state, nullptr);
    // The role reaches the client on its own time. Hovering earlier could show the shorter bar of
    // an ordinary member.
    ASSERT_TRUE(waitUntil([&] { return state->isGroupManager(); }, 20'000));
    QQuickItem *bubble = bubbleOf(h, QStringLiteral("hover me"));
    ASSERT_NE(bubble, nullptr);

    QTest::mouseMove(&h.view(), centreOf(bubble));
    // The bar waits for 120 ms of hovering: after 119 there is none, and one more millisecond
    // shows it.
    advance(119);
    EXPECT_EQ(MessageHoverBars::instance().shownBubble(), nullptr);
    advance(1);
    ASSERT_EQ(MessageHoverBars::instance().shownBubble(), bubble);
    const QString localId = bubble->property("localId").toString();
    // Each bar is named after the local id of its message, so this finds the one that belongs to
    // the hovered bubble.
    QQuickItem *bar = inWindow(h, QStringLiteral("message-actions-") + localId);
    // Only adds detail to a failure: a second search that includes hidden items tells a missing
    // bar from a hidden one and prints its size, entries and parent.
    if (!bar) {
        QQuickItem *any = findItem(h.view().contentItem(), QStringLiteral("message-actions-") + localId);
        ADD_FAILURE() << "bar " << (any ? "hidden" : "missing") << " localId=" << localId.toStdString();
        if (any)
            ADD_FAILURE() << "w=" << any->width() << " ours=" << any->property("ours").toBool()
                          << " items=" << any->property("items").toList().size()
                          << " parent=" << (any->parentItem() ? any->parentItem()->metaObject()->className() : "none")
                          << " pv=" << (any->parentItem() && any->parentItem()->isVisible());
    }
    ASSERT_NE(bar, nullptr);
    // A manager's bar: reply and forward, then pin, essence and recall, each after a divider.
    EXPECT_EQ(bar->width(), 5 * 32 + 3 * 9);
    // The bar is 187 px wide, from 160 for the buttons and 27 for the dividers. Its right edge
    // stays 4 px inside the bubble's, and its left edge at least 4 px inside the window: a bubble
    // ending at 300 puts it at 109, one ending at 150 would give -41 and so 4.
    const QPointF bubbleTopRight = bubble->mapToScene(QPointF(bubble->width(), 0));
    const QPointF barTopLeft = bar->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(barTopLeft.x(), std::max(4.0, bubbleTopRight.x() - bar->width() - 4), 0.5);
    // The bar stands 32 px above the bubble's top, within the window. In one 640 px high, a top of
    // 200 gives 168, a top of 20 would give -12 and is held at 4, and the lowest position is 604.
    EXPECT_NEAR(barTopLeft.y(), std::clamp(bubbleTopRight.y() - 32, 4.0, h.view().height() - 36.0), 0.5);
    for (const char *kind : {"reply", "forward", "pin", "essence", "recall"})
        EXPECT_TRUE(findItem(bar, QStringLiteral("hoverAction_") + QLatin1String(kind))) << kind;
    EXPECT_FALSE(findItem(bar, QStringLiteral("hoverAction_copy")));

    // Onto the bar, then its reply button.
    QQuickItem *reply = findItem(bar, QStringLiteral("hoverAction_reply"));
    // The pointer leaves the bubble here, which would normally end the hover; the bar has to count
    // as part of it, or its buttons could not be reached.
    QTest::mouseMove(&h.view(), centreOf(reply));
    advance(300);
    ASSERT_EQ(MessageHoverBars::instance().shownBubble(), bubble) << "moving onto the bar keeps it";
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, centreOf(reply));
    // The room state may not exist yet, so it is checked before its reply target is read.
    ASSERT_TRUE(waitUntil([&] { return state->roomState() && state->roomState()->replyTarget(); }));
    EXPECT_EQ(state->roomState()->replyTarget()->text(), QStringLiteral("hover me"));
    EXPECT_EQ(MessageHoverBars::instance().shownBubble(), nullptr) << "a press takes the bar away";
}

TEST_F(ActionPresentationsTest, ThePinnedAndRecalledStatesAndRootsOriginal)
{
    const qint64 pinned = groupMessage(peer, QStringLiteral("pinned one"));
    const qint64 gone = groupMessage(peer, QStringLiteral("gone"));
    history().recall(kGroup, history().findMid(gone)->seq, peer);
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin"));
    // The pin is made through the API before the room is opened, so the state has to learn of it
    // from the server.
    ASSERT_TRUE(run(api::pinMessage(uid(), ownPassword(), kGid, pinned)));
    ChatDetailState &state = openGroup();
    // Both must have arrived before the menu is read: the role decides whether pin is offered, and
    // the pinned list whether it reads as Unpin.
    ASSERT_TRUE(waitUntil([&] { return state.isGroupManager() && state.pinnedMessages().size() == 1; }, 20'000));
    // This test has no rows to read keys from, so it takes them from the cached messages.
    const QString pinnedKey = cachedMid(pinned)->cacheKey();
    const QString goneKey = cachedMid(gone)->cacheKey();

    const QVariantList menu = state.messageActions(pinnedKey, QStringLiteral("menu"));
    // A missing kind gives an empty map, so the checks below fail on a missing entry and do not
    // crash.
    const auto entry = [](const QVariantList &list, const QString &kind) {
        for (const QVariant &v : list)
            if (v.toMap().value("kind") == kind)
                return v.toMap();
        return QVariantMap();
    };
    EXPECT_EQ(entry(menu, "pin").value("label"), QStringLiteral("Unpin"));
    EXPECT_TRUE(entry(menu, "pin").value("highlighted").toBool());
    EXPECT_EQ(entry(menu, "essence").value("label"), QStringLiteral("Add to essence"));
    EXPECT_TRUE(state.messageActions(goneKey, QStringLiteral("menu")).isEmpty()) << "an admin gets nothing";
    // The action is refused even when it is run directly, not merely left out of the menu, and the
    // count of zero shows that no request went out.
    EXPECT_FALSE(state.runMessageAction(goneKey, QStringLiteral("viewOriginal")));
    EXPECT_EQ(calls(QStringLiteral("/message/recalled_original")), 0);

    // This is the role on the whole site, separate from the admin role in the group. The client
    // learns of it only through the profile refresh on the next line.
    center().setSiteRole(uid(), QStringLiteral("root"));
    ASSERT_TRUE(run(AuthState::instance().refreshProfile()));
    for (const char *where : {"menu", "sheet"}) {
        const QVariantList list = state.messageActions(goneKey, QLatin1String(where));
        // Viewing the original is the single thing left to do with a recalled message, in the menu
        // and the sheet alike.
        ASSERT_EQ(list.size(), 1) << where;
        EXPECT_EQ(list[0].toMap().value("label"), QStringLiteral("View Original"));
    }
    // The hover bar does not offer it, even to root.
    EXPECT_TRUE(state.messageActions(goneKey, QStringLiteral("hover")).isEmpty());
    EXPECT_TRUE(state.runMessageAction(goneKey, QStringLiteral("viewOriginal")));
    // The original is fetched from the server, so the dialog that receives it opens some time
    // after the action has returned true.
    ASSERT_TRUE(waitUntil([&] { return answers.originals.size() == 1; }, 20'000));
    EXPECT_EQ(answers.originals[0].second, QStringLiteral("gone"));
    // The first run switches selection on. The same call is refused afterwards because no message
    // action runs in that mode.
    EXPECT_TRUE(state.runMessageAction(pinnedKey, QStringLiteral("selectMultiple")));
    EXPECT_TRUE(state.roomStateNotifier()->selectionMode());
    EXPECT_FALSE(state.runMessageAction(pinnedKey, QStringLiteral("selectMultiple"))) << "not while selecting";
}

} // namespace
} // namespace pm::test
