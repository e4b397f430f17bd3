// SPDX-License-Identifier: GPL-3.0-or-later
// The friend requests page against the fake server: loading, answering, the busy guard, a page
// closed or an account changed before the reply, and the page itself offscreen.
#include "SocialFixture.h"
#include "models/DateTimeFormat.h"
#include "screens/social/FriendRequestsState.h"

namespace pm::test {
namespace {

// Follows friend requests from the fake server's table into FriendRequestsState and back as accept
// or reject answers, first on the state alone and then through the QML page. Answers are given by
// row, but the busy guard works by requester, so one user's several requests are handled as one.
// The shared snackbar text marks the end of an answer in most flows. Delayed replies open the gap
// in which a state is destroyed or the account signs out.
class FriendRequestsTest : public SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        bob = addUser(QStringLiteral("bob"));
        carol = addUser(QStringLiteral("carol"));
    }
    static QStringList names(FriendRequestsState &state) { return column(*state.requests(), "username"); }
    // Counts on load() raising the loading flag before it returns; otherwise a second load would
    // seem finished at once. It tells that the load ended, not that it succeeded, so callers check
    // failed().
    static bool loaded(FriendRequestsState &state)
    {
        state.load();
        return waitUntil([&] { return !state.loading(); }, 20'000);
    }
    qint64 bob = 0;
    qint64 carol = 0;
};

TEST_F(FriendRequestsTest, SignedOutShowsTheEmptyStateAtOnceAndAsksNothing)
{
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 20'000));
    FriendRequestsState state;
    // A new state reports loading before load() is called. Signed out, load() clears the flag
    // itself without a turn of the event loop.
    EXPECT_TRUE(state.loading());
    state.load();
    EXPECT_FALSE(state.loading());
    EXPECT_FALSE(state.failed());
    EXPECT_EQ(state.requests()->rowCount(), 0);
    // Gives a request that was merely queued the chance to show up before the count is taken.
    processEvents();
    EXPECT_EQ(callsTo("/friend/requests"), 0);
}

TEST_F(FriendRequestsTest, AcceptingRemovesEveryRequestOfThatUserAndAddsTheContact)
{
    // Bob files twice, around carol, so his rows are 0 and 2. The half second in the first time
    // must be cut off, and a time of 0 stands for none.
    fake::fileFriendRequest(server(), bob, uid(), QStringLiteral("hi"), 1'700'000'000.5);
    fake::fileFriendRequest(server(), carol, uid(), QString(), 0);
    fake::fileFriendRequest(server(), bob, uid(), QStringLiteral("again"), 0);
    FriendRequestsState state;
    QAbstractItemModelTester tester(state.requests(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(loaded(state));
    ASSERT_FALSE(state.failed());
    EXPECT_EQ(names(state), (QStringList{"bob", "carol", "bob"}));
    EXPECT_EQ(role(*state.requests(), 0, "message"), QStringLiteral("hi"));
    // A fractional time is shown as its whole second; no time, no text.
    EXPECT_EQ(role(*state.requests(), 0, "time"), formatEpochSeconds(1'700'000'000.0));
    EXPECT_EQ(role(*state.requests(), 1, "time"), QString());

    // The accepted user is put on the chat list before the answer is sent, so that the contacts
    // fetched afterwards can contain him.
    chats().setChatList(uid(), Json::array({fake::ChatRooms::directEntry(bob, QStringLiteral("bob"))}));
    state.handle(0, true);
    state.handle(2, true); // the same requester while the first answer runs: no second answer
    // Busy is tracked by uid, which is how row 2 is refused although only row 0 was answered.
    EXPECT_TRUE(state.isBusy(bob));
    EXPECT_EQ(role(*state.requests(), 0, "busy"), QStringLiteral("true"));
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Accept")));
    EXPECT_EQ(callsTo("/friend/deal_ship"), 1);
    EXPECT_EQ(lastBody("/friend/deal_ship").value("stat", std::string()), "allow");
    // Both of bob's rows go with the one answer, which moves carol from row 1 to row 0.
    EXPECT_EQ(names(state), QStringList{"carol"});
    EXPECT_FALSE(state.isBusy(bob));
    EXPECT_EQ(fake::friendsOf(server(), uid()), QList<qint64>{bob});
    // The contacts may arrive later than the snackbar, so they are waited for separately.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto &c = data().contacts();
            return std::any_of(c.begin(), c.end(),
                               [&](const ContactEntry &e) { return e.roomKey == QStringLiteral("U%1").arg(bob); });
        },
        20'000));

    // Row 0 is now carol. Rejecting her removes the row but leaves the server's friend list as it
    // was.
    state.handle(0, false);
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Reject")));
    EXPECT_EQ(lastBody("/friend/deal_ship").value("stat", std::string()), "reject");
    EXPECT_EQ(state.requests()->rowCount(), 0);
    EXPECT_EQ(fake::friendsOf(server(), uid()), QList<qint64>{bob});
}

TEST_F(FriendRequestsTest, ARefusedAnswerKeepsTheRowAndSaysSo)
{
    fake::fileFriendRequest(server(), bob, uid(), QString(), 0);
    FriendRequestsState state;
    ASSERT_TRUE(loaded(state));
    ASSERT_EQ(state.requests()->rowCount(), 1);
    // The request is gone at the server meanwhile: it refuses the answer, never a success.
    server().state().table(QStringLiteral("friend_requests")) = Json::array();
    // The row is still shown here although the server no longer knows the request.
    state.handle(0, true);
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Operation failed, please retry")));
    EXPECT_EQ(names(state), QStringList{"bob"});
    // The busy mark is released after a refusal, so the row can be answered again.
    EXPECT_EQ(role(*state.requests(), 0, "busy"), QStringLiteral("false"));
    EXPECT_TRUE(fake::friendsOf(server(), uid()).isEmpty());
}

TEST_F(FriendRequestsTest, AnUnreadableListFailsAndKeepsTheRowsItHad)
{
    fake::fileFriendRequest(server(), bob, uid(), QStringLiteral("hi"), 0);
    FriendRequestsState state;
    ASSERT_TRUE(loaded(state));
    ASSERT_EQ(state.requests()->rowCount(), 1);
    // A greeting that is a number makes the whole reply unreadable.
    server().state().table(QStringLiteral("friend_requests"))[0]["message"] = 5;
    // The wait succeeds because the load ended; the failure shows only in failed(). The row from
    // the first load stays instead of giving way to an empty page.
    ASSERT_TRUE(loaded(state));
    EXPECT_TRUE(state.failed());
    EXPECT_EQ(names(state), QStringList{"bob"});
    EXPECT_TRUE(logged(QStringLiteral("queryFriendRequests parse failed")));
}

TEST_F(FriendRequestsTest, APageClosedOrAnAccountChangedBeforeTheReplyChangesNothing)
{
    fake::fileFriendRequest(server(), bob, uid(), QString(), 0);
    fake::fileFriendRequest(server(), carol, uid(), QString(), 0);
    {
        auto state = std::make_unique<FriendRequestsState>();
        ASSERT_TRUE(loaded(*state));
        // Set after the load, so only the answer is slowed. The state is then destroyed while its
        // reply is pending, and the coroutine must not touch it afterwards.
        fake::delayFriendReplies(server(), 200);
        state->handle(0, true);
        state.reset();
    }
    // The answer went through at the server; its reply reaches nobody.
    ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("dealFriendShip: uid=")); }, 20'000));
    // Lets whatever the reply has queued run, so that the two checks below would catch a late
    // effect.
    processEvents();
    EXPECT_EQ(snackbar(), QString());
    EXPECT_TRUE(data().contacts().isEmpty());

    // A list that arrives after a logout is not shown.
    FriendRequestsState late;
    // The delay set above still holds, so the logout completes before this list arrives.
    QCoro::Task<void> loading = late.runLoad();
    ASSERT_TRUE(late.loading());
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 20'000));
    ASSERT_TRUE(awaitVoid(std::move(loading), 20'000));
    EXPECT_EQ(late.requests()->rowCount(), 0);
}

// --- The page ----------------------------------------------------------------------------------

class FriendRequestsPageTest : public FriendRequestsTest {
protected:
    bool load(QmlHarness &h)
    {
        return h.loadText("import QtQuick\nimport Pellmar.screens.social\n"
                          "Item { width: 420; height: 700\n FriendRequests { anchors.fill: parent } }");
    }
};

TEST_F(FriendRequestsPageTest, RowsShowOnlyWhatARequestCarriesAndTheEmptyStateAfterTheLast)
{
    // The greeting contains markup to show that the page prints it as plain text and does not
    // interpret it.
    fake::fileFriendRequest(server(), bob, uid(), QStringLiteral("<b>hello</b>"), 0);
    // Must be set before the page loads, or the refresh button could be enabled again before it is
    // looked at.
    fake::delayFriendReplies(server(), 300);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h)) << h.errors().toStdString();
    // The refresh waits while a load runs.
    QQuickItem *refresh = h.find(QStringLiteral("friendRequestsRefresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled());
    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = h.findVisible(QStringLiteral("requestRow_0"))) != nullptr; }, 20'000));
    // The request was filed with time 0, so the row has no visible time; findVisible gives null
    // for hidden items.
    EXPECT_EQ(h.findVisible(QStringLiteral("requestSign")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("requestTime")), nullptr);
    QQuickItem *message = h.findVisible(QStringLiteral("requestMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(refresh->isEnabled());
    fake::delayFriendReplies(server(), 0);
    ASSERT_TRUE(h.waitSettled());
    h.click(h.findVisible(QStringLiteral("acceptButton")));
    // Accepting the only request leaves the list empty, and the page must switch to its empty
    // state without a reload.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("friendRequestsEmpty")) != nullptr; }, 20'000));
    EXPECT_EQ(callsTo("/friend/deal_ship"), 1);
}

} // namespace
} // namespace pm::test
