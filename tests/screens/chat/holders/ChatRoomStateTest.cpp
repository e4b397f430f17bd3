// SPDX-License-Identifier: GPL-3.0-or-later
// A room's shared screen state: copyWith, when two states are equal, and the selection rules.
#include "screens/chat/ChatRoomStateNotifier.h"
#include "screens/chat/MessageScrollController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Checks ChatRoomState as a value and ChatRoomStateNotifier as the object that changes and
// publishes it. A state changes through copyWith, which takes a set of optional changes; the
// notifier signals a new state as a whole and also field by field. Much depends on object
// identity: textMessage makes a new message object on each call, and a message rebuilt from the
// same data counts as a different reply target. The copyWith cases each name their own starting
// state, while the selection steps share one notifier and depend on their order.
ChatMessage textMessage(const QString &id)
{
    ChatMessageData d;
    d.id = id;
    d.text = QStringLiteral("hello");
    return ChatMessage(std::move(d));
}

// The result is a set, so the order of the names does not matter when selections are compared.
QSet<QString> keys(std::initializer_list<const char *> names)
{
    QSet<QString> out;
    for (const char *n : names)
        out.insert(QString::fromLatin1(n));
    return out;
}

} // namespace

TEST(ChatRoomStateTest, CopyWithReplacesOnlyTheGivenValues)
{
    MessageScrollController scroll;
    const ChatMessage target = textMessage(QStringLiteral("a"));
    const ChatRoomState initial(QStringLiteral("G1"), &scroll);
    // A state that already has a reply target. Starting from it shows that changes to other fields
    // keep the target, which an empty state could not show.
    const ChatRoomState replying = initial.copyWith({.replyTarget = [&] { return std::optional(target); }});

    struct Case {
        const char *name;
        ChatRoomState from;
        ChatRoomStateChanges changes;
        std::optional<QString> target; // the reply target's id
        bool selectionMode;
        QSet<QString> selected;
        int pinned;
        bool navigating;
    };
    // The reply target is given as a function, which allows three outcomes: no function keeps the
    // target, a function returning a message sets it, and one returning an empty optional clears
    // it. A plain optional could not tell "keep" from "clear".
    const ChatRoomStateChanges setTarget{.replyTarget = [&] { return std::optional(target); }};
    const ChatRoomStateChanges clearTarget{.replyTarget = [] { return std::optional<ChatMessage>(); }};
    const ChatRoomStateChanges select{.selectionMode = true, .selectedKeys = keys({"k1", "k2"})};
    const QString a = QStringLiteral("a");
    const std::vector<Case> cases = {
        {"nothing given", replying, {}, a, false, {}, 0, false},
        {"target set", initial, setTarget, a, false, {}, 0, false},
        {"target cleared", replying, clearTarget, std::nullopt, false, {}, 0, false},
        {"selection", replying, select, a, true, keys({"k1", "k2"}), 0, false},
        {"pinned index", replying, {.pinnedIndex = 3}, a, false, {}, 3, false},
        {"navigating", replying, {.navigatingToMessage = true}, a, false, {}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChatRoomState next = c.from.copyWith(c.changes);
        EXPECT_EQ(next.roomKey(), QStringLiteral("G1"));
        EXPECT_EQ(next.scrollController(), &scroll);
        // Must stop the case on a mismatch, because the target is dereferenced just below.
        ASSERT_EQ(next.replyTarget().has_value(), c.target.has_value());
        if (c.target) {
            EXPECT_TRUE(next.replyTarget()->isSameRecord(target)); // the very object given, not a copy of it
        }
        EXPECT_EQ(next.selectionMode(), c.selectionMode);
        EXPECT_EQ(next.selectedKeys(), c.selected);
        EXPECT_EQ(next.pinnedIndex(), c.pinned);
        EXPECT_EQ(next.navigatingToMessage(), c.navigating);
    }
}

TEST(ChatRoomStateTest, EqualityWantsTheVeryTargetAndController)
{
    // Both controllers are in the same initial state, so the comparison further down can differ
    // only by which object is held.
    MessageScrollController scroll, otherScroll;
    const ChatMessage target = textMessage(QStringLiteral("a"));
    const ChatRoomState base = ChatRoomState(QStringLiteral("U2"), &scroll)
                                   .copyWith({
                                       .replyTarget = [&] { return std::optional(target); },
                                       .selectedKeys = keys({"x", "y"}),
                                   });
    // Passes the message by copy into the optional, so this also shows that copying a ChatMessage
    // keeps its identity.
    const auto withTarget = [&](const ChatMessage &m) {
        return base.copyWith({.replyTarget = [&] { return std::optional(m); }});
    };

    EXPECT_TRUE(base == withTarget(target));                      // a copy shares the message
    EXPECT_FALSE(base == withTarget(ChatMessage(target.data()))); // same message, another object
    EXPECT_FALSE(base == base.copyWith({.replyTarget = [] { return std::optional<ChatMessage>(); }}));
    EXPECT_TRUE(base == base.copyWith({.selectedKeys = keys({"y", "x"})}));
    EXPECT_FALSE(base == base.copyWith({.selectedKeys = keys({"x"})}));
    EXPECT_FALSE(base == base.copyWith({.pinnedIndex = 1}));
    EXPECT_FALSE(ChatRoomState(QStringLiteral("U2"), &scroll) == ChatRoomState(QStringLiteral("U2"), &otherScroll));
    EXPECT_FALSE(ChatRoomState(QStringLiteral("U2"), &scroll) == ChatRoomState(QStringLiteral("U3"), &scroll));
}

TEST(ChatRoomStateTest, SelectionRules)
{
    ChatRoomStateNotifier notifier(QStringLiteral("G7"));
    // The spies are attached before the first step, so the very first change is counted too.
    QSignalSpy published(&notifier, &ChatRoomStateNotifier::stateChanged);
    QSignalSpy modeChanged(&notifier, &ChatRoomStateNotifier::selectionModeChanged);

    struct Step {
        const char *name;
        std::function<void()> run;
        bool mode;
        QSet<QString> selected;
        // The number of stateChanged signals from this step alone. It is 0 when the step leaves
        // the state equal to the one before, as with entering the same key twice.
        int publishes;
    };
    // Each step starts from what the previous one left: after "toggle adds" the set is {a, b}, so
    // removing a leaves {b}. Moving or dropping a step changes the expected values of those after
    // it.
    const std::vector<Step> steps = {
        {"enter", [&] { notifier.enterSelection(QStringLiteral("a")); }, true, keys({"a"}), 1},
        {"toggle adds", [&] { notifier.toggleSelection(QStringLiteral("b")); }, true, keys({"a", "b"}), 1},
        {"toggle removes", [&] { notifier.toggleSelection(QStringLiteral("a")); }, true, keys({"b"}), 1},
        // Empty, yet still selecting: only exitSelection ends it.
        {"toggle the last", [&] { notifier.toggleSelection(QStringLiteral("b")); }, true, {}, 1},
        {"enter again replaces", [&] { notifier.enterSelection(QStringLiteral("c")); }, true, keys({"c"}), 1},
        {"enter the same", [&] { notifier.enterSelection(QStringLiteral("c")); }, true, keys({"c"}), 0},
        {"exit", [&] { notifier.exitSelection(); }, false, {}, 1},
        {"exit again", [&] { notifier.exitSelection(); }, false, {}, 0},
        {"toggle outside the mode", [&] { notifier.toggleSelection(QStringLiteral("d")); }, false, keys({"d"}), 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Only this spy is reset per step. modeChanged keeps counting, and its total is checked
        // after the loop.
        published.clear();
        step.run();
        EXPECT_EQ(notifier.selectionMode(), step.mode);
        EXPECT_EQ(notifier.state().selectedKeys(), step.selected);
        EXPECT_EQ(published.count(), step.publishes);
    }
    EXPECT_EQ(modeChanged.count(), 2); // on at the first enter, off at the first exit
    // The last step selected d while selection mode was off. The key is kept all the same, and the
    // list form shows it.
    EXPECT_EQ(notifier.selectedKeyList(), QStringList{QStringLiteral("d")});
}

TEST(ChatRoomStateTest, EachFieldTellsOnlyItsOwnWatchers)
{
    ChatRoomStateNotifier notifier(QStringLiteral("U9"));
    QSignalSpy target(&notifier, &ChatRoomStateNotifier::replyTargetChanged);
    QSignalSpy selection(&notifier, &ChatRoomStateNotifier::selectedKeysChanged);
    QSignalSpy pinned(&notifier, &ChatRoomStateNotifier::pinnedIndexChanged);
    QSignalSpy navigating(&notifier, &ChatRoomStateNotifier::navigatingToMessageChanged);
    const ChatMessage message = textMessage(QStringLiteral("m"));

    notifier.setPinnedIndex(2);
    notifier.setNavigating(true);
    notifier.setReplyTarget(message);
    notifier.setReplyTarget(message);                     // the same object: nothing new
    notifier.setReplyTarget(ChatMessage(message.data())); // an equal message is still a new target
    EXPECT_EQ(pinned.count(), 1);
    EXPECT_EQ(navigating.count(), 1);
    // Three calls give two signals: the first target and the rebuilt message count, the repeated
    // object does not.
    EXPECT_EQ(target.count(), 2);
    EXPECT_EQ(selection.count(), 0);
    // The rebuilt message has the same cache key as the first, so this key alone does not show
    // that the target was replaced.
    EXPECT_EQ(notifier.replyTargetKey(), message.cacheKey());

    // Clearing touches the reply target only; the pinned index and the navigating flag set earlier
    // must survive it.
    notifier.clearReplyTarget();
    EXPECT_FALSE(notifier.hasReplyTarget());
    EXPECT_EQ(notifier.replyTargetKey(), QString());
    EXPECT_EQ(notifier.pinnedIndex(), 2);
    EXPECT_TRUE(notifier.navigatingToMessage());
}
