// SPDX-License-Identifier: GPL-3.0-or-later
// The invites inbox over the real inbox: the full reload and the mark-read on opening, friend and
// join-request answers with the server's refusals, which rows offer what, and the sheet offscreen.
#include "NotificationsScreenFixture.h"
#include "endpoints/FriendEndpoints.h"
#include "endpoints/GroupEndpoints.h"
#include "screens/notifications/InvitesInboxState.h"
#include "screens/notifications/NotificationFormat.h"

namespace pm::test {
namespace {

// Entries are filed on a fake server, the user signs in, and an InvitesInboxState is driven over
// the inbox that the sign-in filled. The answers of the run methods are awaited, then checked in
// three places: the rows on screen, the snackbar text and the request the server logged. Filing
// has to come before startSignedIn() here, as the tests read the entries without waiting for later
// arrivals. Rows and inviteNotifications() share one order, newest first, so the tests pick an
// entry by its row index. The last test loads the QML sheet and follows its result out to the
// host.
class InvitesInboxTest : public NotificationScreenTest {
protected:
    void SetUp() override
    {
        // The base goes first: it provides the fake server that the two accounts are added to.
        NotificationScreenTest::SetUp();
        bob = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        carol = fake.server->state().addAccount(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    }
    /// bob asks alice to be friends: the pending request and its two inbox entries.
    void friendRequestFromBob()
    {
        // The server needs this pending request to accept an answer; the inbox entries below are
        // only what the user sees. Without it the answer is refused, as
        // ARefusedAnswerChangesNothingOnScreen shows.
        fake::fileFriendRequest(*fake.server, bob, uid(), QStringLiteral("hi"), 0);
        // Two entries with one sender and different texts, so a test can tell whether answering
        // one also clears the other.
        fileAs(QStringLiteral("friend.request"), QStringLiteral("bob"), QStringLiteral("hi"),
               QStringLiteral("U%1").arg(bob));
        fileAs(QStringLiteral("friend.request"), QStringLiteral("bob"), QStringLiteral("again"),
               QStringLiteral("U%1").arg(bob));
    }
    /// carol asks to join alice's group: request 77.
    qint64 joinRequestFromCarol()
    {
        // The user owns the group, so the request is theirs to answer.
        const qint64 gid = fake::addGroup(*fake.server, uid(), QStringLiteral("Sailing"));
        fake.server->state()
            .table(QStringLiteral("group_join_requests"))
            .push_back(Json{{"rid", 77}, {"gid", gid}, {"uid", carol}, {"inviter_uid", 0}, {"message", ""}});
        // The meta repeats the gid and rid of the table row above. The rid is what the answer
        // sends back, so the two must stay equal.
        fileAs(QStringLiteral("group.join.request"), QStringLiteral("Sailing"), QStringLiteral("carol"),
               QStringLiteral("U%1").arg(carol), Json{{"gid", gid}, {"rid", 77}});
        return gid;
    }
    // Waits for the reload and then for the app to come to rest. It gives false if either takes
    // too long, so callers wrap it in ASSERT_TRUE.
    static bool retried(InvitesInboxState &state) { return awaitVoid(state.runRetry(), 20'000) && idle(); }
    qint64 bob = 0;
    qint64 carol = 0;
};

TEST_F(InvitesInboxTest, OpeningReloadsInFullThenMarksTheInvitesRead)
{
    friendRequestFromBob();
    startSignedIn();
    // Signing in may already have sent full queries, so the test counts from here instead of from
    // zero.
    const qsizetype fullBefore = requests("/notification/query_all");
    InvitesInboxState state;
    // Checks the model's signals and indexes on each change from now on and aborts the test run at
    // the first breach.
    QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    state.retry();
    // The flag is up as soon as retry() returns, before a reply can have come in.
    EXPECT_TRUE(state.loading());
    ASSERT_TRUE(waitUntil([&] { return requests("/notification/mark_read") == 1; }, 20'000));
    EXPECT_EQ(requests("/notification/query_all"), fullBefore + 1);
    // The mark went out after the reload was in: the log holds the full query first.
    const QList<fake::LoggedRequest> &log = fake.server->requests();
    // Both start at -1 and end as the last position of their path. A missing mark would stay at -1
    // and fail the comparison, since no index is below it.
    qsizetype lastFull = -1, mark = -1;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log.at(i).request.path == QLatin1String("/notification/query_all"))
            lastFull = i;
        if (log.at(i).request.path == QLatin1String("/notification/mark_read"))
            mark = i;
    }
    EXPECT_LT(lastFull, mark);
    // The request being logged does not mean its reply has been handled, so the count gets a wait
    // of its own.
    ASSERT_TRUE(waitUntil([] { return inbox().unreadInviteCount() == 0; }, 20'000));
    EXPECT_EQ(column(*state.rows(), "content"), (QStringList{"again", "hi"}));
}

TEST_F(InvitesInboxTest, AcceptingAFriendHidesEveryEntryOfThatSender)
{
    friendRequestFromBob();
    joinRequestFromCarol();
    startSignedIn();
    InvitesInboxState state;
    ASSERT_TRUE(retried(state));
    // Carol's request was filed last and so stands first; bob's two entries follow at rows 1 and
    // 2.
    ASSERT_EQ(column(*state.rows(), "answer"), (QStringList{"join", "friend", "friend"}));
    // Row 1 is bob's newer entry, "again". His older one at row 2 is not answered itself, yet it
    // must go too.
    ASSERT_TRUE(awaitVoid(state.runAnswer(inbox().inviteNotifications().at(1), true), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Accept"));
    // Accepting is sent as the word "allow". If the field were missing, the empty default would
    // fail the comparison instead of throwing.
    EXPECT_EQ(fake.server->requestsTo(QStringLiteral("/friend/deal_ship")).last().inner->value("stat", std::string()),
              "allow");
    EXPECT_EQ(column(*state.rows(), "answer"), QStringList{"join"});
    EXPECT_EQ(fake::friendsOf(*fake.server, uid()), QList<qint64>{bob});
}

TEST_F(InvitesInboxTest, ARefusedAnswerChangesNothingOnScreen)
{
    // No pending request at the server: it refuses the answer.
    fileAs(QStringLiteral("friend.request"), QStringLiteral("bob"), QStringLiteral("hi"),
           QStringLiteral("U%1").arg(bob));
    startSignedIn();
    InvitesInboxState state;
    ASSERT_TRUE(retried(state));
    ASSERT_EQ(state.rows()->rowCount(), 1);
    // The refused entry stays in the list, which is why first() still finds it for the rejection
    // below.
    ASSERT_TRUE(awaitVoid(state.runAnswer(inbox().inviteNotifications().first(), true), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to accept friend request"));
    ASSERT_TRUE(awaitVoid(state.runAnswer(inbox().inviteNotifications().first(), false), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to reject friend request"));
    EXPECT_EQ(state.rows()->rowCount(), 1);
    // The refusal must not leave a friendship behind at the server either.
    EXPECT_TRUE(fake::friendsOf(*fake.server, uid()).isEmpty());
}

TEST_F(InvitesInboxTest, JoinRequestsAreApprovedOrRejectedAndAMissingRequestFails)
{
    // Carol's entry is filed before dave's, so dave ends at row 0 and carol at row 1.
    const qint64 gid = joinRequestFromCarol();
    // A join request without a request id cannot be answered.
    fileAs(QStringLiteral("group.join.request"), QStringLiteral("Sailing"), QStringLiteral("dave"),
           QStringLiteral("U4"), Json{{"gid", gid}});
    startSignedIn();
    InvitesInboxState state;
    ASSERT_TRUE(retried(state));
    ASSERT_EQ(column(*state.rows(), "content"), (QStringList{"dave", "carol"}));
    ASSERT_TRUE(awaitVoid(state.runAnswer(inbox().inviteNotifications().at(0), true), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    // The failed answer removes nothing, so carol is still at index 1 for the next call.
    EXPECT_EQ(state.rows()->rowCount(), 2);
    ASSERT_TRUE(awaitVoid(state.runAnswer(inbox().inviteNotifications().at(1), true), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Accept"));
    const Json body = *fake.server->requestsTo(QStringLiteral("/group/handle_join_request")).last().inner;
    // Both defaults differ from the expected values, 0 against 77 and false against true, so a
    // missing field fails the test.
    EXPECT_EQ(body.value("rid", qint64(0)), 77);
    EXPECT_EQ(body.value("approved", false), true);
    EXPECT_EQ(column(*state.rows(), "content"), QStringList{"dave"});
}

TEST_F(InvitesInboxTest, WhichRowsOfferWhatAndTheirTimes)
{
    struct Case {
        const char *event;
        Json meta;
        const char *answer;
        bool pending;
    };
    // The meta decides as much as the event does. A group.invited with a gid alone opens the
    // group; the same event with a rid as well offers nothing and shows as pending. An approval
    // without a gid has no group to open.
    const Case cases[] = {
        {"friend.request", Json::object(), "friend", false},
        {"group.join.request", Json{{"gid", 5}, {"rid", 9}}, "join", false},
        {"group.invited", Json{{"gid", 5}}, "openGroup", false},
        {"group.invited", Json{{"gid", 5}, {"rid", 9}}, "none", true},
        {"group.join.approved", Json{{"gid", 6}}, "openGroup", false},
        {"group.join.approved", Json::object(), "none", false},
    };
    for (const Case &c : cases)
        fileAs(QString::fromLatin1(c.event), QString::fromLatin1(c.event), QString(), QStringLiteral("U7"), c.meta);
    startSignedIn();
    InvitesInboxState state;
    // No reload is needed: a new state shows what the inbox already holds. The 6 here, the loop's
    // bound and its 5 - i all follow the length of the table.
    ASSERT_EQ(state.rows()->rowCount(), 6);
    for (int i = 0; i < 6; ++i) {
        // Filed in table order and shown in reverse: row 0 is cases[5], row 5 is cases[0].
        const Case &c = cases[5 - i]; // newest first
        EXPECT_EQ(role(*state.rows(), i, "answer"), QString::fromLatin1(c.answer)) << i;
        EXPECT_EQ(role(*state.rows(), i, "pending"), c.pending ? QStringLiteral("true") : QStringLiteral("false")) << i;
        EXPECT_EQ(
            role(*state.rows(), i, "time"),
            formatCompactDateTime(
                QDateTime::fromMSecsSinceEpoch(notificationTimeMs(inbox().inviteNotifications().at(i))).toLocalTime()));
    }
    // Row 1 is cases[4], the approval with gid 6. Row 0 is cases[5], which has no gid and so gives
    // an empty route.
    EXPECT_EQ(state.groupRoute(1), QStringLiteral("/chat/G6"));
    EXPECT_EQ(state.groupRoute(0), QString());
}

TEST_F(InvitesInboxTest, TheSheetShowsTheSpinnerThenTheEmptyStateAndSendsTheUserOn)
{
    // Set before signing in, so each full query gets this slow, empty list: first the spinner has
    // time to show, then the empty state follows.
    fake.server->secretRoute(QStringLiteral("/notification/query_all"), [](const fake::SecretCall &) {
        fake::SecretReply reply = fake::SecretReply::json(Json::array());
        reply.delayMs = 1'500; // long enough to see while the sheet opens
        return reply;
    });
    startSignedIn();
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(480, 800);
    ASSERT_TRUE(
        h.loadText("import QtQuick\nimport QtQuick.Controls\nimport Pellmar\nimport Pellmar.screens.notifications\n"
                   "ThemeScope { id: host; objectName: \"host\"; width: 480; height: 800\n"
                   " property var result: null\n"
                   " AppBottomSheet { id: sheet; objectName: \"sheet\"; builder: Component { InvitesInbox { } }\n"
                   "  onFinished: r => host.result = r }\n"
                   "}"))
        << h.errors().toStdString();
    QObject *sheet = h.view().rootObject()->findChild<QObject *>(QStringLiteral("sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(h.waitFrames());
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }, 20'000));
    // Opening the sheet starts the reload by itself; nothing in the test calls retry().
    ASSERT_TRUE(waitUntil([&] { return inbox().isLoading(); }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("invitesLoading")) != nullptr; }, 20'000));
    QQuickItem *retry = h.findVisible(QStringLiteral("invitesRetry"));
    ASSERT_NE(retry, nullptr);
    // The button is off while a reload runs and must come back once the empty state is up, which
    // the same pointer checks below.
    EXPECT_FALSE(retry->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("invitesEmpty")) != nullptr; }, 20'000));
    EXPECT_TRUE(retry->isEnabled());
    h.click(h.findVisible(QStringLiteral("invitesFriendRequests")));
    ASSERT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }, 20'000));
    QQuickItem *host = h.find(QStringLiteral("host"));
    ASSERT_NE(host, nullptr);
    // The result starts as null, which reads as an empty map, so this waits until onFinished has
    // stored the real one.
    ASSERT_TRUE(waitUntil([&] { return host->property("result").toMap().contains(QStringLiteral("route")); }));
    const QVariantMap result = host->property("result").toMap();
    EXPECT_EQ(result.value(QStringLiteral("route")).toString(), QStringLiteral("/friends/requests"));
    EXPECT_TRUE(result.value(QStringLiteral("push")).toBool());
}

} // namespace
} // namespace pm::test
