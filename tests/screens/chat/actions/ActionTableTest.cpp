// SPDX-License-Identifier: GPL-3.0-or-later
// Which actions a message offers in each presentation, where the hover bar stands, and when a
// long press opens the sheet: the rules as one table each.
#include "TestApp.h"
#include "screens/chat/actions/MessageActions.h"
#include "screens/chat/actions/MessageHoverBars.h"

#include <QQuickItem>
#include <QSignalSpy>

namespace pm::test {
namespace {

using K = MessageActionKind;

// Checks the action rules as plain functions first: facts about a message go through
// buildMessageActions, the full list is narrowed by actionsFor for each presentation, and the
// kinds that remain are compared in order. The bar's size, place and dividers and the press slop
// are called directly with numbers. The timing tests then drive the MessageHoverBars singleton and
// a LongPressTracker, moving time with advance() to both sides of each limit. The singleton
// outlives a test, so the hover test ends with no bubble shown and no wait running.
QList<K> kinds(const QList<MessageActionItem> &items)
{
    QList<K> out;
    for (const MessageActionItem &i : items)
        out << i.kind;
    return out;
}

// The base for most cases: a message the server knows, with each other fact at its default. A case
// copies it and changes just the facts it is about.
MessageActionFacts sent()
{
    MessageActionFacts f;
    f.hasServerId = true;
    return f;
}

TEST(MessageActionTable, WhatEachMessageOffersInEachPresentation)
{
    MessageActionFacts recalled = sent();
    recalled.recalled = true;
    recalled.canRecall = true; // a stale right never brings back a recalled message's actions
    recalled.canManageGroupMessages = true;
    // Copied after the flags above are set, so the three recalled cases differ in the role alone
    // and the expected viewOriginal comes from "root".
    MessageActionFacts recalledForRoot = recalled;
    recalledForRoot.effectiveRole = QStringLiteral("root");
    MessageActionFacts recalledForAdmin = recalled;
    recalledForAdmin.effectiveRole = QStringLiteral("admin");
    MessageActionFacts unsent;
    unsent.hasServerId = false;
    unsent.deletableUnsent = true;
    MessageActionFacts directAsAdmin = sent(); // a direct chat: never managed, whatever the role
    directAsAdmin.canRecall = true;
    directAsAdmin.effectiveRole = QStringLiteral("admin");
    MessageActionFacts manager = sent();
    manager.canManageGroupMessages = true;
    manager.canRecall = true;
    // The manager case expects essence without setting essenceEnabled, so it leans on that fact
    // being on by default; this copy turns it off and loses that one action.
    MessageActionFacts managerNoEssence = manager;
    managerNoEssence.essenceEnabled = false;
    // Selection is offered here on top of the manager's rights, yet the expected menu and hover
    // lists stay the manager's: selectMultiple belongs to the sheet.
    MessageActionFacts longPress = manager;
    longPress.offersSelection = true;
    MessageActionFacts unsentManaged = unsent; // no server id: nothing to pin or select
    unsentManaged.canManageGroupMessages = true;
    unsentManaged.offersSelection = true;

    struct Case {
        const char *name;
        MessageActionFacts facts;
        QList<K> sheet, menu, hover;
    };
    // The lists are compared with their order, so moving an action in the builder fails here as
    // well as adding or dropping one. Copy is missing from each hover list, and a recalled message
    // has an empty bar even for root.
    const Case cases[] = {
        {"recalled, user", recalled, {}, {}, {}},
        {"recalled, admin", recalledForAdmin, {}, {}, {}},
        {"recalled, root", recalledForRoot, {K::viewOriginal}, {K::viewOriginal}, {}},
        {"own unsent", unsent, {K::copy, K::deleteUnsent}, {K::copy, K::deleteUnsent}, {K::deleteUnsent}},
        {"unsent, managed", unsentManaged, {K::copy, K::deleteUnsent}, {K::copy, K::deleteUnsent}, {K::deleteUnsent}},
        {"direct, admin",
         directAsAdmin,
         {K::copy, K::reply, K::forward, K::recall},
         {K::copy, K::reply, K::forward, K::recall},
         {K::reply, K::forward, K::recall}},
        {"manager",
         manager,
         {K::copy, K::reply, K::forward, K::pin, K::essence, K::recall},
         {K::copy, K::reply, K::forward, K::pin, K::essence, K::recall},
         {K::reply, K::forward, K::pin, K::essence, K::recall}},
        {"essence off",
         managerNoEssence,
         {K::copy, K::reply, K::forward, K::pin, K::recall},
         {K::copy, K::reply, K::forward, K::pin, K::recall},
         {K::reply, K::forward, K::pin, K::recall}},
        {"long press",
         longPress,
         {K::copy, K::reply, K::forward, K::selectMultiple, K::pin, K::essence, K::recall},
         {K::copy, K::reply, K::forward, K::pin, K::essence, K::recall},
         {K::reply, K::forward, K::pin, K::essence, K::recall}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One full list is built and filtered three times, so a difference between the columns
        // comes from actionsFor and not from the facts.
        const QList<MessageActionItem> all = buildMessageActions(c.facts, QStringLiteral("en"));
        EXPECT_EQ(kinds(actionsFor(ActionPresentation::sheet, all)), c.sheet);
        EXPECT_EQ(kinds(actionsFor(ActionPresentation::contextMenu, all)), c.menu);
        EXPECT_EQ(kinds(actionsFor(ActionPresentation::hoverBar, all)), c.hover);
    }
}

TEST(MessageActionTable, LabelsTintsAndLanguages)
{
    // These facts switch on all seven actions of a sent message, which fixes the indexes used
    // below: 4 is pin, 5 is essence, 6 is recall.
    MessageActionFacts f = sent();
    f.canManageGroupMessages = true;
    f.canRecall = true;
    f.isPinned = true;
    f.isEssence = true;
    f.offersSelection = true;
    const QList<MessageActionItem> en = buildMessageActions(f, QStringLiteral("en"));
    QStringList labels;
    QList<bool> tints;
    for (const MessageActionItem &i : en) {
        labels << i.label;
        tints << i.highlighted;
        EXPECT_FALSE(i.icon.isEmpty());
    }
    EXPECT_EQ(labels,
              (QStringList{"Copy", "Reply", "Forward", "Select multiple", "Unpin", "Remove from essence", "Recall"}));
    // Pin and essence are tinted here because both are already set on the message; recall is
    // tinted as well.
    EXPECT_EQ(tints, (QList<bool>{false, false, false, false, true, true, true}));

    f.isPinned = false;
    f.isEssence = false;
    const QList<MessageActionItem> zh = buildMessageActions(f, QStringLiteral("zh"));
    EXPECT_EQ(zh[4].label, QStringLiteral("置顶"));
    // With isPinned off, the same entry loses its tint and changes its label, while its kind and
    // position stay.
    EXPECT_FALSE(zh[4].highlighted);
    EXPECT_EQ(zh[4].icon, en[4].icon) << "pin and unpin share their icon";
    EXPECT_EQ(zh[5].icon, en[5].icon);
    EXPECT_EQ(zh[5].label, QStringLiteral("设为精华"));
    EXPECT_EQ(buildMessageActions(f, QStringLiteral("och"))[5].label, QStringLiteral("取之為精華"));
    MessageActionFacts unsent;
    unsent.deletableUnsent = true;
    const QList<MessageActionItem> del = buildMessageActions(unsent, QStringLiteral("och"));
    EXPECT_EQ(del.last().label, QStringLiteral("刪除"));
    EXPECT_TRUE(del.last().highlighted);
    // Both directions are checked, so a kind survives being written as text and read back. The
    // first pair spells out the element type and the second takes it over.
    for (const auto &[kind, text] : {std::pair{K::deleteUnsent, "delete"}, {K::viewOriginal, "viewOriginal"}}) {
        EXPECT_EQ(textForm(kind), QLatin1String(text));
        EXPECT_EQ(messageActionKindFromText(QLatin1String(text)), kind);
    }
    EXPECT_FALSE(messageActionKindFromText(QStringLiteral("explode")));
}

// Bare items with nothing but a kind, which is enough for the width and divider rules tested
// below.
QList<MessageActionItem> items(const QList<K> &ks)
{
    QList<MessageActionItem> out;
    for (K k : ks)
        out.append({k, {}, {}, false});
    return out;
}

TEST(MessageActionTable, TheHoverBarsSizeAndPlace)
{
    // Four 32 px buttons and two 9 px dividers, before pin and before recall, give 146. That is
    // the width the placing cases below pass in.
    EXPECT_EQ(hoverbar::width(items({K::reply, K::forward, K::pin, K::recall})), 4 * 32 + 2 * 9);
    EXPECT_EQ(hoverbar::width(items({K::deleteUnsent})), 32);
    EXPECT_EQ(hoverbar::width({}), 0);
    // Pin stands first and so gets no divider either, which leaves two buttons of 32.
    EXPECT_EQ(hoverbar::width(items({K::pin, K::forward})), 64) << "no divider before forward";

    const QSizeF overlay(800, 600);
    struct Case {
        QRectF bubble;
        QSizeF overlay;
        QPointF at;
    };
    // The third case in numbers: x starts at 700 + 200 - 146 - 4 = 750 and is held to 800 - 150 =
    // 650, y starts at 620 - 32 = 588 and is held to 600 - 36 = 564. In the last case the upper
    // bounds are -50 and -6, below the lower bound of 4.
    const Case cases[] = {
        {{100, 200, 300, 40}, overlay, {100 + 300 - 146 - 4, 168}}, // right-aligned 4 px inside, 32 px above
        {{0, 10, 100, 40}, overlay, {4, 4}},                        // kept 4 px inside at the left and top
        {{700, 620, 200, 40}, overlay, {800 - 146 - 4, 600 - 36}},  // and at the right and bottom
        {{0, 100, 100, 40}, QSizeF(100, 30), {4, 4}},               // too small: the lower bound wins
    };
    for (const Case &c : cases)
        EXPECT_EQ(hoverbar::position(c.bubble, c.overlay, 146), c.at) << c.bubble.x() << "," << c.bubble.y();
}

TEST(MessageActionTable, SheetDividersKeepReplyForwardAndSelectTogether)
{
    const QList<MessageActionItem> list = items({K::copy, K::reply, K::forward, K::selectMultiple, K::pin, K::recall});
    QList<bool> dividers;
    for (qsizetype i = 0; i < list.size(); ++i)
        dividers << actionsheet::dividerBefore(list, i);
    // The first entry has none, whatever its kind. Forward and selectMultiple join the group that
    // reply opens, and pin and recall each start a new one.
    EXPECT_EQ(dividers, (QList<bool>{false, true, false, false, true, true}));
    const QList<MessageActionItem> bar = items({K::reply, K::forward, K::pin, K::essence});
    EXPECT_EQ((QList<bool>{hoverbar::dividerBefore(bar, 0), hoverbar::dividerBefore(bar, 1),
                           hoverbar::dividerBefore(bar, 2), hoverbar::dividerBefore(bar, 3)}),
              (QList<bool>{false, false, true, true}));
}

TEST(MessageActionTable, TheLongPressSlop)
{
    const QPointF down(10, 10);
    EXPECT_FALSE(longpress::movedTooFar(down, {22, 10}));
    // The offsets 7.2 and 9.6 add up to 16.8 but lie 12 apart in a straight line, so the distance
    // is what counts, and exactly 12 is still allowed.
    EXPECT_FALSE(longpress::movedTooFar(down, {10 + 12 * 0.6, 10 + 12 * 0.8})) << "12 px along a slant";
    EXPECT_TRUE(longpress::movedTooFar(down, {22.1, 10}));
}

class HoverAndPressTimingTest : public AppTest {};

TEST_F(HoverAndPressTimingTest, TheBarComesAfter120MsGoesAfter250MsAndStaysWhileOverIt)
{
    MessageHoverBars &bars = MessageHoverBars::instance();
    // Bare items without a scene are enough: the bars are told about them by pointer and compared
    // by pointer.
    QQuickItem first, second;
    bars.enterBubble(&first);
    advance(119);
    EXPECT_EQ(bars.shownBubble(), nullptr);
    advance(1);
    EXPECT_EQ(bars.shownBubble(), &first);

    // From the bubble onto its bar within 250 ms: it stays.
    bars.leaveBubble(&first);
    // 200 ms into the 250 ms hide wait, entering the bar calls the hide off. The long advance
    // after it would expose a wait that was still running.
    advance(200);
    bars.enterBar();
    advance(1000);
    EXPECT_EQ(bars.shownBubble(), &first);
    bars.leaveBar();
    // Leaving the bar starts a full new wait, so 249 ms later the bar is still up and entering the
    // bubble stops the hide with 1 ms left.
    advance(249);
    EXPECT_EQ(bars.shownBubble(), &first);
    bars.enterBubble(&first); // back on the bubble while the hide waits
    advance(1000);
    EXPECT_EQ(bars.shownBubble(), &first);

    // Another bubble takes the bar away at once, and shows its own after the delay.
    bars.enterBubble(&second);
    EXPECT_EQ(bars.shownBubble(), nullptr);
    advance(120);
    EXPECT_EQ(bars.shownBubble(), &second);
    bars.leaveBubble(&second);
    advance(250);
    EXPECT_EQ(bars.shownBubble(), nullptr);

    // Leaving before the delay shows nothing; a bubble that goes takes its bar with it.
    bars.enterBubble(&first);
    bars.leaveBubble(&first);
    advance(500);
    EXPECT_EQ(bars.shownBubble(), nullptr);
    {
        // Destroyed at the end of this block while its bar is shown. The singleton has to let go
        // of the pointer then, or shownBubble() would return a dead item.
        QQuickItem gone;
        bars.enterBubble(&gone);
        advance(120);
        EXPECT_EQ(bars.shownBubble(), &gone);
    }
    EXPECT_EQ(bars.shownBubble(), nullptr);
    EXPECT_FALSE(bars.showPending());
    EXPECT_FALSE(bars.hidePending());
}

TEST_F(HoverAndPressTimingTest, ALongPressIsThePrimaryButtonHeld500MsWithin12Px)
{
    LongPressTracker tracker;
    QSignalSpy fired(&tracker, &LongPressTracker::longPressed);
    struct Case {
        const char *name;
        Qt::MouseButton button;
        QPointF moveTo;
        qint64 held;
        int fires;
    };
    // Each row differs from the first in one thing: the drift, the time held or the button. The
    // limits are met from both sides, 12 against 12.1 px and 500 against 499 ms.
    const Case cases[] = {
        {"held still", Qt::LeftButton, {50, 50}, 500, 1},
        {"drift of exactly 12 px", Qt::LeftButton, {62, 50}, 500, 1},
        {"drift of 12.1 px", Qt::LeftButton, {62.1, 50}, 500, 0},
        {"let go early", Qt::LeftButton, {50, 50}, 499, 0},
        {"secondary button", Qt::RightButton, {50, 50}, 500, 0},
        {"middle button", Qt::MiddleButton, {50, 50}, 500, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        tracker.press({50, 50}, c.button);
        tracker.move(c.moveTo);
        advance(c.held);
        // Just the 499 ms row lets go. The other rows keep the button down through the extra
        // second, which shows that a held press does not fire twice.
        if (c.held < 500)
            tracker.release();
        advance(1000);
        EXPECT_EQ(fired.size(), c.fires);
        EXPECT_FALSE(tracker.pending());
    }
    // A new press restarts the wait.
    fired.clear();
    tracker.press({0, 0}, Qt::LeftButton);
    advance(300);
    tracker.press({0, 0}, Qt::LeftButton);
    // 600 ms have passed since the first press but 300 since the second, so nothing fires yet; 200
    // more complete the second press's 500.
    advance(300);
    EXPECT_EQ(fired.size(), 0);
    advance(200);
    EXPECT_EQ(fired.size(), 1);
}

} // namespace
} // namespace pm::test
