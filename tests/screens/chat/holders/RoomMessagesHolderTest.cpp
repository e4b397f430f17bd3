// SPDX-License-Identifier: GPL-3.0-or-later
// A room's message list as the screen shows it: republished only when the chat store's list
// really differs, and extended by older pages.
#include "HoldersFixture.h"

#include <stdexcept>

using namespace pm;
using namespace pm::test;

namespace {

const QString kRoom = QStringLiteral("U42");

class RoomMessagesHolderTest : public HoldersTest {};

// Reads the texts in list order, so comparing the result with texts() of the stored list checks
// content and order together.
QStringList textsOf(const RoomMessagesNotifier &holder)
{
    QStringList out;
    for (const ChatMessage &m : holder.messages())
        out << m.text();
    return out;
}

} // namespace

TEST_F(RoomMessagesHolderTest, PublishesOnlyWhenTheListDiffers)
{
    // The watch starts while the room has no messages, so the first list put below is a real
    // difference and is published once.
    const HolderHandle<RoomMessagesNotifier> holder = registry().roomMessagesProvider().watch(kRoom);
    RowSignals rows(holder->model());
    QSignalSpy published(holder.get(), &RoomMessagesNotifier::messagesChanged);
    int roomNotices = 0;
    // This listener sits on the store itself, beside the holder. It shows that a step without a
    // publish was held back by the holder and not by the store.
    const ListenerId counting = data().addRoomListener(kRoom, [&] { ++roomNotices; });

    const ChatMessageList first = messages(3);
    data().putRoomMessages(kRoom, first);
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(textsOf(*holder), texts(first));
    EXPECT_EQ(rows.inserted.count(), 1);

    struct Step {
        const char *name;
        ChatMessageList list;
        int publishes;
    };
    ChatMessageList sameAgain;
    // Each message is built anew with equal content, so the holder has to compare by value:
    // comparing object identity would publish this list again.
    for (const ChatMessage &m : first)
        sameAgain << rebuilt(m);
    ChatMessageList edited = first;
    edited[1] = first.at(1).copyWith({.text = QStringLiteral("edited")});
    ChatMessageList reordered = edited;
    reordered.swapItemsAt(0, 2);
    // Every step is compared with the list the step before it left behind, so the order of the
    // rows matters. Putting the edited list a second time publishes nothing just because it was
    // put right before.
    const std::vector<Step> steps = {
        {"equal messages as new objects", sameAgain, 0},
        {"one text changed", edited, 1},
        {"the same change again", edited, 0},
        {"two swapped", reordered, 1},
        {"one more at the end", reordered + messages(1, 10), 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        published.clear();
        rows.clear();
        roomNotices = 0;
        data().putRoomMessages(kRoom, step.list);
        EXPECT_EQ(roomNotices, 1); // the store told the room every time
        EXPECT_EQ(published.count(), step.publishes);
        EXPECT_EQ(textsOf(*holder), texts(step.list));
        // A held-back list must not touch the model either. For the publishing steps the kind of
        // row signal is left open here.
        if (step.publishes == 0) {
            EXPECT_EQ(rows.total(), 0);
        }
    }
    // The listener holds a reference to the local roomNotices, so it has to be gone from the store
    // before this function returns.
    data().removeRoomListener(kRoom, counting);
}

TEST_F(RoomMessagesHolderTest, AnEditChangesOneRowAndOnlyItsRoles)
{
    data().putRoomMessages(kRoom, messages(3));
    const HolderHandle<RoomMessagesNotifier> holder = registry().roomMessagesProvider().watch(kRoom);
    ASSERT_EQ(holder->count(), 3);
    RowSignals rows(holder->model());

    ChatMessageList list = data().messagesFor(kRoom);
    // Two fields of one message change at once, which must arrive as a single dataChanged naming
    // both roles.
    list[2] = list.at(2).copyWith({.status = MessageStatus::failed, .text = QStringLiteral("new text")});
    data().putRoomMessages(kRoom, list);

    ASSERT_EQ(rows.changed.count(), 1);
    // Arguments 0 and 1 of dataChanged are the first and last changed index. Both at row 2 means
    // that the neighbouring rows are not repainted.
    EXPECT_EQ(rows.changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(rows.changed.at(0).at(1).toModelIndex().row(), 2);
    QList<int> roles = rows.changed.at(0).at(2).value<QList<int>>();
    // The order in which the model lists its roles is not part of the contract. After sorting, the
    // expected list has to name them in ascending enum order.
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles, (QList<int>{RoomMessageListModel::TextRole, RoomMessageListModel::StatusRole}));
    EXPECT_EQ(rows.total(), 1);
    EXPECT_EQ(holder->model()->get(2).value(QStringLiteral("text")).toString(), QStringLiteral("new text"));
}

TEST_F(RoomMessagesHolderTest, OlderPagesComeThroughTheLoaderAndFailuresReachTheCaller)
{
    data().putRoomMessages(kRoom, messages(2, 11));
    struct Loader {
        int calls = 0;
        bool fail = false;
    };
    // The loader keeps its own share of this state, so the test can switch failure on later
    // without installing another loader.
    auto loader = std::make_shared<Loader>();
    registry().setOlderPageLoader([loader](QString roomKey) -> QCoro::Task<MessagePage> {
        ++loader->calls;
        if (loader->fail)
            throw std::runtime_error("history unavailable");
        // The page holds ids 8 to 10 and goes in front of the stored 11 and 12. It is written to
        // the store before the task returns, and the holder reaches 5 messages by following the
        // store.
        ChatMessageList list = messages(3, 8) + ChatDataService::instance().messagesFor(roomKey);
        ChatDataService::instance().putRoomMessages(roomKey, list);
        co_return MessagePage{list.mid(0, 3), true};
    });
    const HolderHandle<RoomMessagesNotifier> holder = registry().roomMessagesProvider().watch(kRoom);
    RowSignals rows(holder->model());

    EXPECT_EQ(awaitTask(holder->loadOlder()), std::optional(true));
    EXPECT_EQ(holder->count(), 5);
    EXPECT_EQ(holder->messages().first().mid(), std::optional<qint64>(8));
    ASSERT_EQ(rows.inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. Rows 0 to 2 arrive as an
    // insertion at the top, so a view can keep its place among the older rows.
    EXPECT_EQ(rows.inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(rows.inserted.at(0).at(2).toInt(), 2);

    loader->fail = true;
    rows.clear();
    // The exception thrown inside the loader's coroutine travels through loadOlder() and comes out
    // where the task is awaited. The five messages already shown stay.
    EXPECT_THROW(awaitTask(holder->loadOlder()), std::runtime_error);
    EXPECT_EQ(holder->count(), 5);
    EXPECT_EQ(rows.total(), 0);
    EXPECT_EQ(loader->calls, 2);
}

TEST_F(RoomMessagesHolderTest, WithoutALoaderOlderPagesFailWithALogLine)
{
    const HolderHandle<RoomMessagesNotifier> holder = registry().roomMessagesProvider().watch(kRoom);
    EXPECT_THROW(awaitTask(holder->loadOlder()), std::runtime_error);
    // The failure is reported twice over: thrown to the caller and logged as one warning. The
    // check matches the start of the line, so text may follow it but its beginning is fixed.
    EXPECT_EQ(
        countLoggedStartingWith(LogLevel::Warning, QStringLiteral("RoomMessagesNotifier.loadOlder not built yet")), 1);
}

TEST_F(RoomMessagesHolderTest, AListKeptOpenOverASignOutShowsTheNextSession)
{
    data().putRoomMessages(kRoom, messages(2));
    const HolderHandle<RoomMessagesNotifier> holder = registry().roomMessagesProvider().watch(kRoom);
    ASSERT_EQ(holder->count(), 2);

    data().reset(); // drops every room listener
    processEvents();
    EXPECT_EQ(holder->count(), 0); // nothing of the account that left
    // Another account signs in while the same handle is held. The reset dropped the holder's
    // listener, so the holder has to register with the store again by itself, or the message put
    // below would never reach it.
    data().attach(context(kMe + 1));
    processEvents();
    data().putRoomMessages(kRoom, messages(1, 50));
    EXPECT_EQ(holder->count(), 1);
    EXPECT_EQ(holder->messages().first().mid(), std::optional<qint64>(50));
}

TEST_F(RoomMessagesHolderTest, APageStillLoadingWhenTheHolderGoesFinishes)
{
    auto pages = std::make_shared<int>(0);
    // Captures of a lambda coroutine live in the closure and are not copied into the coroutine
    // frame. Reading pages after the wait therefore needs the closure to be alive until the page
    // is done.
    registry().setOlderPageLoader([pages](QString) -> QCoro::Task<MessagePage> {
        co_await sleepFor(1'000);
        ++*pages; // the loader's own state, read after the wait
        co_return MessagePage{{}, true};
    });
    HolderHandle<RoomMessagesNotifier> holder = registry().roomMessagesProvider().watch(kRoom);
    // QCoro tasks start running when they are called, so the loader is already waiting when the
    // handle is dropped on the next line.
    QCoro::Task<bool> loading = holder->loadOlder();
    holder.reset();
    processEvents(); // the holder is deleted while the page loads
    advance(1'000);
    // The result still arrives with the holder gone, so what loadOlder() does after its wait must
    // not depend on the holder being there.
    EXPECT_EQ(awaitTask(std::move(loading)), std::optional(true));
    EXPECT_EQ(*pages, 1);
}
