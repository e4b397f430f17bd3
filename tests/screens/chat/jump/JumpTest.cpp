// SPDX-License-Identifier: GPL-3.0-or-later
// Jumping to a message: loaded rows directly, unbuilt rows by the estimated scroll, and unloaded
// ones by older pages, up to 30, until a room switch, the history's end or the message itself.
#include "ChatDetailFixture.h"
#include "FakeMessageList.h"
#include "screens/chat/RoomStateRegistry.h"
#include "shell/alerts/SnackbarService.h"

namespace pm::test {
namespace {

const QString kRoom = QStringLiteral("U42");

class JumpTest : public ChatDetailTest {
protected:
    ChatMessage atServer(const QString &room, qint64 seq)
    {
        return *ChatMessage::fromServerJson(*history().message(room, seq), uid());
    }
    static bool jump(ChatDetailState &state, const ChatMessage &target)
    {
        return awaitVoid(state.jumpToMessage(target), 60'000);
    }
    static bool navigating(ChatDetailState &state) { return state.roomStateNotifier()->navigatingToMessage(); }
    static QString toast() { return SnackbarService::instance().messageText(); }
    /// The jump's estimated scroll has reached its row.
    static bool reached(ChatDetailState &state)
    {
        return waitUntil([&] { return !navigating(state); }, 20'000);
    }
};

TEST_F(JumpTest, AMessageThreePagesBackLoadsExactlyThreePagesThenScrollsAndFlashes)
{
    history().addMessages(kRoom, 200, 42);
    ChatDetailState &state = openLoaded(QStringLiteral("42"));
    ASSERT_EQ(state.roomMessages().size(), 50);
    FakeMessageList list(state);
    const qsizetype pagesBefore = historyCallsFor(kRoom).size();
    const ChatMessage target = atServer(kRoom, 10);

    ASSERT_TRUE(jump(state, target));
    EXPECT_EQ(historyCallsFor(kRoom).size(), pagesBefore + 3);
    EXPECT_EQ(state.roomMessages().size(), 200);
    EXPECT_EQ(state.highlightedMid(), target.mid());
    EXPECT_FALSE(state.stickToBottom());
    ASSERT_TRUE(reached(state));
    const int row = list.rowOf(*target.mid());
    EXPECT_EQ(row, 190);
    // The walk moved at most five viewports a frame, and ended with the row in view.
    EXPECT_GE(list.moves, int(row * FakeMessageList::kRowHeight / (5 * FakeMessageList::kViewport)));
    EXPECT_TRUE(FakeMessageList::controller(state)->isRowBuilt(*target.mid()));
    EXPECT_LE(std::abs(list.offset() - row * FakeMessageList::kRowHeight), FakeMessageList::kViewport);

    // The flash ends after 1.6 s.
    advance(ChatDetailState::kFlashMs - 1);
    EXPECT_EQ(state.highlightedMid(), target.mid());
    advance(1);
    EXPECT_FALSE(state.highlightedMid());
}

TEST_F(JumpTest, ALoadedMessageIsBroughtIntoViewAFrameAfterItsKeyIsMade)
{
    history().addMessages(kRoom, 50, 42);
    ChatDetailState &state = openLoaded(QStringLiteral("42"));
    FakeMessageList list(state);
    const ChatMessage newest = state.roomMessages().last();

    // Not loaded: a flash of nothing, and no scroll.
    state.scrollToMessage(987654);
    processEvents();
    EXPECT_EQ(list.moves + list.reveals + list.rowReveals, 0);

    state.scrollToMessage(*newest.mid());
    EXPECT_TRUE(state.hasMessageKey(*newest.mid()));
    EXPECT_EQ(list.reveals, 0); // the key is new: the next frame
    processEvents();
    EXPECT_EQ(list.reveals, 1);
    EXPECT_EQ(list.lastRevealed, *newest.mid());
    EXPECT_EQ(state.highlightedMid(), newest.mid());

    // A loaded row that is not built: the list builds and shows it.
    const ChatMessage oldest = state.roomMessages().first();
    state.scrollToMessage(*oldest.mid());
    processEvents();
    EXPECT_EQ(list.rowReveals, 1);
}

TEST_F(JumpTest, DeletedOrUnknownTargetsAndAnExhaustedHistoryShowNoMatch)
{
    history().addMessages(kRoom, 30, 42);
    ChatDetailState &state = openLoaded(QStringLiteral("42"));
    FakeMessageList list(state);
    ASSERT_FALSE(state.hasMoreOlder());
    const qsizetype pagesBefore = historyCallsFor(kRoom).size();

    ChatMessageData withoutMid;
    withoutMid.id = QStringLiteral("local-1");
    withoutMid.text = QStringLiteral("never sent");
    SnackbarService::instance().show(QStringLiteral("untouched"));
    ASSERT_TRUE(jump(state, ChatMessage(withoutMid)));
    EXPECT_EQ(toast(), QStringLiteral("No matching messages found"));

    ChatMessageData deleted;
    deleted.id = QStringLiteral("x");
    deleted.mid = 999'999;
    deleted.isDeleted = true;
    SnackbarService::instance().show(QStringLiteral("untouched"));
    ASSERT_TRUE(jump(state, ChatMessage(deleted)));
    EXPECT_EQ(toast(), QStringLiteral("No matching messages found"));

    ChatMessageData elsewhere;
    elsewhere.id = QStringLiteral("y");
    elsewhere.mid = 999'998;
    SnackbarService::instance().show(QStringLiteral("untouched"));
    ASSERT_TRUE(jump(state, ChatMessage(elsewhere)));
    EXPECT_EQ(toast(), QStringLiteral("No matching messages found"));
    EXPECT_FALSE(navigating(state));
    EXPECT_EQ(historyCallsFor(kRoom).size(), pagesBefore);
}

TEST_F(JumpTest, AJumpEndsQuietlyAfter30PagesOrWhenTheRoomChanges)
{
    history().addMessages(kRoom, 50 * 33, 42);
    ChatDetailState &state = openLoaded(QStringLiteral("42"));
    FakeMessageList list(state);
    ChatMessageData absent;
    absent.id = QStringLiteral("z");
    absent.mid = -1; // no mid the server holds
    const qsizetype pagesBefore = historyCallsFor(kRoom).size();
    SnackbarService::instance().show(QStringLiteral("untouched"));
    ASSERT_TRUE(jump(state, ChatMessage(absent)));
    EXPECT_EQ(historyCallsFor(kRoom).size(), pagesBefore + ChatDetailState::kMaxJumpPages);
    EXPECT_EQ(toast(), QStringLiteral("untouched"));
    EXPECT_FALSE(navigating(state));
    EXPECT_FALSE(state.loadingOlder());

    // The room changes while an older page is on its way: the jump ends and leaves the new room alone.
    history().addMessages(QStringLiteral("U43"), 10, 43);
    bool switched = false;
    chats().onHistoryRequest([&] {
        if (!switched) {
            switched = true;
            state.setRoomId(QStringLiteral("43"));
        }
    });
    const HolderHandle<ChatRoomStateNotifier> oldRoom = RoomStateRegistry::instance().chatRoomStateProvider().watch(
        kRoom);
    ASSERT_TRUE(jump(state, atServer(kRoom, 5)));
    EXPECT_TRUE(switched);
    EXPECT_EQ(state.roomKey(), QStringLiteral("U43"));
    EXPECT_EQ(toast(), QStringLiteral("untouched"));
    EXPECT_FALSE(oldRoom->navigatingToMessage());
    EXPECT_FALSE(navigating(state));
    EXPECT_FALSE(state.highlightedMid());
    chats().onHistoryRequest({});
}

} // namespace
} // namespace pm::test
