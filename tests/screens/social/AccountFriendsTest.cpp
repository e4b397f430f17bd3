// SPDX-License-Identifier: GPL-3.0-or-later
// The friends section of the account tab: the friends card by presence, the blocked card with its
// looked-up profiles, unblocking from the sheet, a server without the blocked list, and the
// friends sheet's rows under presence changes.
#include "SocialFixture.h"
#include "screens/social/AccountFriendsState.h"

#include <QSignalSpy>

namespace pm::test {
namespace {

// Drives AccountFriendsState, which feeds a friends card and a blocked card, together with the two
// sheet states that are bound to it through setSection. Contact lists, blocks and presence are
// planted at the fake server, travel through the shared services into the models, and are read
// back by role name. The five accounts made in SetUp are addressed by their index in people, so
// the order of that list is part of the expected results. Sign-out and server errors are tested as
// well, because the blocked list has to tell "none", "failed" and "never loaded" apart.
class AccountFriendsTest : public SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        for (const char *name : {"bob", "carol", "dave", "erin", "frank"})
            people.append({addUser(QString::fromLatin1(name)), QString::fromLatin1(name)});
    }
    // Waits first for an outcome, a list or a failure, and then for the loading flag to clear, so
    // that rows are compared only once the whole load has ended. It returns true for a failed load
    // too; callers that care must check blockedFailed() themselves.
    static bool blockedLoaded(AccountFriendsState &state)
    {
        return waitUntil([&] { return state.blockedUids().has_value() || state.blockedFailed(); }, 20'000)
            && waitUntil([&] { return !state.loadingBlocked(); }, 20'000);
    }
    // Uid and name in creation order: 0 bob, 1 carol, 2 dave, 3 erin, 4 frank.
    QList<QPair<qint64, QString>> people;
};

TEST_F(AccountFriendsTest, TheFriendsCardPutsOnlineFriendsFirstAndCountsThem)
{
    // With no contacts the summary is an empty string. "0 online" appears only once there are
    // friends to count.
    AccountFriendsState empty;
    EXPECT_EQ(empty.friendsSummary(), QString());
    EXPECT_EQ(empty.friends()->rowCount(), 0);

    serveContacts(people);
    AccountFriendsState state;
    QAbstractItemModelTester tester(state.friends(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(state.friendsSummary(), QStringLiteral("0 online"));
    presence(people[2].first, "online");
    presence(people[4].first, "online");
    // An offline push gives bob a presence entry but no other place: he stays in list order with
    // carol and erin, who have no entry. Online friends come first, also in list order, which
    // gives dave, frank, then bob, carol, erin.
    presence(people[0].first, "offline");
    EXPECT_EQ(state.friendsSummary(), QStringLiteral("2 online"));
    EXPECT_EQ(column(*state.friends(), "name"), (QStringList{"dave", "frank", "bob", "carol", "erin"}));
    EXPECT_EQ(role(*state.friends(), 0, "route"), QStringLiteral("/user/%1").arg(people[2].first));
}

TEST_F(AccountFriendsTest, BlockedUsersGetTheirNamesByBatchAndUnblockingInTheSheetDropsThem)
{
    const qint64 carol = people[1].first;
    const qint64 ghost = 424242; // no such account: its profile cannot be read
    block(uid(), carol);
    block(uid(), ghost);
    AccountFriendsState state;
    state.start();
    ASSERT_TRUE(blockedLoaded(state));
    // An account whose profile cannot be read keeps its row and is named "U" plus its uid, here
    // U424242, with an empty avatar address.
    EXPECT_EQ(column(*state.blocked(), "name"), (QStringList{"carol", "U424242"}));
    EXPECT_EQ(role(*state.blocked(), 1, "avatarUrl"), QString());
    EXPECT_EQ(state.blockedSummary(), QStringLiteral("2 blocked"));
    // One batch for both, one single lookup for the one it missed.
    EXPECT_EQ(callsTo("/auth/uids"), 1);

    BlockedSheetState sheet;
    QAbstractItemModelTester tester(sheet.blocked(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The sheet is handed a pointer to the section. The state is declared before the sheet, so it
    // outlives it when the test ends.
    sheet.setSection(&state);
    ASSERT_EQ(sheet.blocked()->rowCount(), 2);
    EXPECT_EQ(role(*sheet.blocked(), 0, "handle"), QStringLiteral("@U%1").arg(carol));
    sheet.unblock(carol);
    // These two checks must come before anything turns the event loop: unblock() returns while the
    // request is still running, and the reply clears the busy mark.
    EXPECT_EQ(sheet.inFlight(), std::optional<qint64>(carol));
    EXPECT_EQ(role(*sheet.blocked(), 0, "busy"), QStringLiteral("true"));
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Unblocked")));
    // The row leaves the sheet and the card behind it alike, and the server's own table agrees.
    EXPECT_EQ(column(*sheet.blocked(), "name"), QStringList{"U424242"});
    EXPECT_EQ(column(*state.blocked(), "name"), QStringList{"U424242"});
    EXPECT_EQ(state.blockedSummary(), QStringLiteral("1 blocked"));
    EXPECT_FALSE(fake::hasBlocked(server(), uid(), carol));

    // Unblocking without a session says it failed and keeps the row.
    SnackbarService::instance().show(QString());
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 20'000));
    // The awaitable form is used here, so the checks below run after the attempt has ended. The
    // busy mark must be gone by then, or the row could not be tried again.
    ASSERT_TRUE(awaitVoid(sheet.runUnblock(ghost)));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    EXPECT_EQ(sheet.blocked()->rowCount(), 1);
    EXPECT_EQ(role(*sheet.blocked(), 0, "busy"), QStringLiteral("false"));
}

TEST_F(AccountFriendsTest, WithoutABlockedListNobodyIsBlockedAndAFailureSaysSo)
{
    // Both statuses count as a server that has no blocked list: the load succeeds with nobody in
    // it, and the summary is empty rather than "0 blocked".
    for (const int status : {404, 405}) {
        SCOPED_TRACE(status);
        fake::setBlockedListStatus(server(), status);
        AccountFriendsState state;
        state.start();
        ASSERT_TRUE(blockedLoaded(state));
        EXPECT_FALSE(state.blockedFailed());
        EXPECT_EQ(state.blockedEmptyText(), QStringLiteral("Nobody is blocked"));
        EXPECT_EQ(state.blockedSummary(), QString());
    }
    // A 500 is a real failure, so the text for the empty card changes from "nobody" to the error.
    fake::setBlockedListStatus(server(), 500);
    AccountFriendsState failing;
    failing.start();
    ASSERT_TRUE(blockedLoaded(failing));
    EXPECT_TRUE(failing.blockedFailed());
    EXPECT_EQ(failing.blockedEmptyText(), QStringLiteral("Operation failed, please retry"));
    EXPECT_TRUE(logged(QStringLiteral("AccountFriendsSection._loadBlocked failed")));
}

TEST_F(AccountFriendsTest, TheFriendsSheetKeepsItsOrderWhilePresenceChangesItsSubtitles)
{
    serveContacts(people);
    // Presence is set before the sheet is bound, so it decides the starting order: carol, online,
    // leads. Erin's offline entry does not move her.
    presence(people[1].first, "online");
    presence(people[3].first, "offline");
    AccountFriendsState state;
    FriendsSheetState sheet;
    QAbstractItemModelTester tester(sheet.friends(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    sheet.setSection(&state);
    const QStringList order{"carol", "bob", "dave", "erin", "frank"};
    ASSERT_EQ(column(*sheet.friends(), "name"), order);
    // Users with a presence entry read "Online" or "Offline"; those without one show their handle
    // instead.
    EXPECT_EQ(
        column(*sheet.friends(), "subtitle"),
        (QStringList{"Online", QStringLiteral("@U%1").arg(people[0].first), QStringLiteral("@U%1").arg(people[2].first),
                     "Offline", QStringLiteral("@U%1").arg(people[4].first)}));

    // The spies are created after setSection, so they count only what the next presence change
    // causes.
    QSignalSpy moved(sheet.friends(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(sheet.friends(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(sheet.friends(), &QAbstractItemModel::dataChanged);
    presence(people[2].first, "online");
    EXPECT_EQ(column(*sheet.friends(), "name"), order);
    EXPECT_EQ(role(*sheet.friends(), 2, "subtitle"), QStringLiteral("Online"));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2);
    // The third argument of dataChanged is the list of changed roles. Only the subtitle may be in
    // it, so a view has no reason to refresh the rest of the row.
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{social::FriendRows::SubtitleRole});
    // The card re-sorts: dave moves up among the online.
    EXPECT_EQ(column(*state.friends(), "name").mid(0, 2), (QStringList{"carol", "dave"}));
}

TEST_F(AccountFriendsTest, ABlockedListThatArrivesAfterALogoutIsDropped)
{
    block(uid(), people[0].first);
    // The delay keeps the reply on its way until the logout below has finished.
    fake::delayFriendReplies(server(), 200);
    AccountFriendsState state;
    // A QCoro task starts running when it is called, so the loading flag is already up on the next
    // line and the task can be awaited later.
    QCoro::Task<void> loading = state.loadBlocked();
    ASSERT_TRUE(state.loadingBlocked());
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 20'000));
    ASSERT_TRUE(awaitVoid(std::move(loading), 20'000));
    // The uids stay unset, which differs from an empty list: nothing was learned about who is
    // blocked. No profile lookup may follow either.
    EXPECT_EQ(state.blockedUids(), std::nullopt);
    EXPECT_EQ(state.blocked()->rowCount(), 0);
    EXPECT_EQ(callsTo("/auth/uids"), 0);
}

} // namespace
} // namespace pm::test
