// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatDataFixture.h"

#include <QSignalSpy>

#include <stdexcept>

using namespace pm;
using test::awaitVoid;
using test::ChatDataTest;

namespace {

// Pins down how the chat store tells its listeners about changes. General notices are queued and
// merged, so a test has to run the event loop before it counts them, while room notices run inside
// the notifying call. In both kinds a throwing listener is logged and the rest still run. The
// listeners capture locals by reference and record their calls there.
class ChatDataListenersTest : public ChatDataTest {};

} // namespace

TEST_F(ChatDataListenersTest, ChangesOfOneTurnGiveOneNotificationAfterIt)
{
    int calls = 0;
    data().addListener([&] { ++calls; });
    QSignalSpy changed(&data(), &ChatDataService::changed);
    data().notifyChanged();
    data().notifyChanged();
    data().clearUnread(QStringLiteral("U1")); // nothing to clear: no notice of its own
    EXPECT_EQ(calls, 0);
    processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(changed.count(), 1);

    // One asked for while the notice runs comes in the next turn.
    const ListenerId again = data().addListener([&] {
        // The first turn brings the count from 1 to 2, and this listener asks again; the second
        // brings it to 3, where the condition ends the chain. Hence the two loop runs below.
        if (calls < 3)
            data().notifyChanged();
    });
    data().notifyChanged();
    processEvents();
    processEvents();
    EXPECT_EQ(calls, 3);
    data().removeListener(again);
}

TEST_F(ChatDataListenersTest, RoomListenersRunOnASnapshotAndOneFailureStopsNoOther)
{
    const QString key = QStringLiteral("U42");
    QStringList order;
    // Declared ahead of the lambdas, which capture them by reference and read the ids only when
    // they run, after both have been assigned.
    ListenerId second = 0, third = 0;
    data().addRoomListener(key, [&] {
        order << QStringLiteral("first");
        // Added now: heard from the next notice on.
        data().addRoomListener(key, [&] { order << QStringLiteral("late"); });
    });
    second = data().addRoomListener(key, [&] {
        order << QStringLiteral("second");
        data().removeRoomListener(key, second); // itself
        data().removeRoomListener(key, third);  // a later one: its owner may be gone
    });
    third = data().addRoomListener(key, [&] { order << QStringLiteral("third"); });
    data().addRoomListener(key, [&]() -> void {
        order << QStringLiteral("throws");
        throw std::runtime_error("boom");
    });
    // One callable registered twice gets two ids and is called twice; removing the first id must
    // leave the second registration working.
    const auto counted = [&] { order << QStringLiteral("twice"); };
    const ListenerId firstCounted = data().addRoomListener(key, counted);
    data().addRoomListener(key, counted);
    data().addRoomListener(QStringLiteral("U43"), [&] { order << QStringLiteral("other room"); });

    data().notifyRoomListeners(key);
    // No event loop run is needed here. "late" is absent because it joined during this round, and
    // "third" because it was removed before its turn.
    EXPECT_EQ(order, (QStringList{"first", "second", "throws", "twice", "twice"}));
    EXPECT_EQ(test::countLogged(LogLevel::Warning, QStringLiteral("Listener error for room U42: boom")), 1);

    order.clear();
    data().removeRoomListener(key, firstCounted);
    data().notifyRoomListeners(key);
    // "second" and "third" are gone and one "twice" is left. "first" adds another late listener in
    // this round too, yet only the one from the round before is heard.
    EXPECT_EQ(order, (QStringList{"first", "throws", "twice", "late"}));
}

TEST_F(ChatDataListenersTest, AFailingGeneralListenerIsLoggedAndTheOthersStillRun)
{
    int before = 0, after = 0;
    data().addListener([&] { ++before; });
    // Sits between the two counters, so the second counter shows that the round went on past the
    // exception.
    data().addListener([]() -> void { throw std::runtime_error("bad listener"); });
    data().addListener([&] { ++after; });
    data().notifyChanged();
    processEvents();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(test::countLogged(LogLevel::Warning, QStringLiteral("ChatDataService listener error: bad listener")), 1);
}
