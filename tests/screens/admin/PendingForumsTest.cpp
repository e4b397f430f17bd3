// SPDX-License-Identifier: GPL-3.0-or-later
// The forum review queue against the fake server: the cards in queue order, approving and
// rejecting (with and without a reason), the count that follows, and the refusals by role.
#include "AdminFixture.h"
#include "QmlHarness.h"
#include "endpoints/ForumEndpoints.h"
#include "screens/admin/forums/PendingForumsState.h"
#include "services/admin/AdminApi.h"
#include "services/api/ForumsApi.h"
#include "services/forums/ForumPendingService.h"

using namespace pm;
using namespace pm::test;

namespace {

// Follows forum requests from the fake server's queue to the cards, and the decisions back again.
// SetUp queues two requests before a case signs in, makeState joins the live API to a scripted
// question, and loadNow fills the model that shownQids reads. approveNow and rejectNow pass
// through that question, whose answer, logged titles and reason are held in the fixture. After a
// decision the cases compare the request body, the server's own queue and the cards left.
// makeState must run before shownQids, because it sets the state pointer.
class PendingForumsTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        first = fake::queueForumRequest(*server, uid, QStringLiteral("Gardening"), QStringLiteral("Plants"));
        // An edit request with an empty introduction, which the page case needs for its edit chip
        // and its placeholder text.
        second = fake::queueForumRequest(*server, uid, QStringLiteral("Chess"), QString(), QStringLiteral("edit"));
    }
    // The caller owns the result and the fixture keeps a plain pointer to it. That pointer is good
    // only while the caller holds the object, and a second call moves it to the newer state.
    std::unique_ptr<PendingForumsState> makeState()
    {
        PendingForumsPorts ports = PendingForumsPorts::live();
        ports.confirm = [this](QString title, QString, QString, QString, QQmlComponent *,
                               bool destructive) -> QCoro::Task<bool> {
            asked.append(title);
            // The reason is filled in while the question is open, as a person would type it. It
            // has to be there before the answer, since rejectNow reads the draft afterwards.
            if (destructive && state)
                state->setReasonDraft(reason);
            // Read when the question is asked, so a case can change the answer between two
            // decisions.
            const bool answer = confirmAnswer;
            co_return answer;
        };
        auto made = std::make_unique<PendingForumsState>(std::move(ports));
        state = made.get();
        return made;
    }
    // Keeps the order of the model, so comparing the result checks the order of the cards and not
    // just which ones are there.
    QList<qint64> shownQids() const
    {
        QList<qint64> out;
        for (const PendingForumRow &row : state->model().rows())
            out.append(row.request.queueNumber);
        return out;
    }

    qint64 first = 0;
    qint64 second = 0;
    // Not owned; see makeState.
    PendingForumsState *state = nullptr;
    QStringList asked;
    QString reason;
    bool confirmAnswer = true;
};

} // namespace

TEST_F(PendingForumsTest, TheCardsComeInQueueOrderAndAnApprovalPublishesTheForumAndLowersTheCount)
{
    // Queued before the load, so the first list already has three entries. Gardening, Chess,
    // Astronomy is not alphabetical, so the expected list cannot come from sorting by name.
    const qint64 third = fake::queueForumRequest(*server, uid, QStringLiteral("Astronomy"), QString());
    signIn(Role::admin);
    auto queue = makeState();
    ASSERT_TRUE(awaitVoid(queue->loadNow(), 15'000));
    EXPECT_EQ(shownQids(), (QList<qint64>{first, second, third}));
    EXPECT_EQ(state->model().rows()[1].request.type, QStringLiteral("edit"));
    // The count lives in a service shared across the program, apart from this queue. Refreshing it
    // here fixes the starting value of 3 that the end of the case compares with.
    ASSERT_TRUE(awaitVoid(ForumPendingService::instance().refresh(), 15'000));
    EXPECT_EQ(ForumPendingService::instance().count(), 3);

    ASSERT_TRUE(awaitVoid(queue->approveNow(first), 20'000));
    EXPECT_EQ(asked, QStringList{"Approve forum"});
    EXPECT_EQ(snackbar(), QStringLiteral("Approved \"Gardening\"."));
    EXPECT_EQ(lastBody(QStringLiteral("/forum/approve_forum"))["qid"], first);
    EXPECT_EQ(shownQids(), (QList<qint64>{second, third}));
    // No action is left marked on the request once the decision is through.
    EXPECT_TRUE(state->actionOf(first).isEmpty());
    EXPECT_EQ(fake::queuedForumRequests(*server), (QList<qint64>{second, third}));
    // The count drops from 3 to 2 without a refresh by the test. It may arrive after approveNow
    // has ended, so it is polled.
    ASSERT_TRUE(waitUntil([] { return ForumPendingService::instance().count() == 2; }, 15'000));
}

TEST_F(PendingForumsTest, ARejectionSendsItsTrimmedReasonOrOnlyTheQueueNumber)
{
    signIn(Role::root);
    auto queue = makeState();
    ASSERT_TRUE(awaitVoid(queue->loadNow(), 15'000));
    // Blank text trims to nothing, and the reason is then left out of the body instead of being
    // sent empty.
    reason = QStringLiteral("   ");
    ASSERT_TRUE(awaitVoid(queue->rejectNow(first), 20'000));
    EXPECT_EQ(lastBody(QStringLiteral("/forum/reject_forum"))["qid"], first);
    EXPECT_FALSE(lastBody(QStringLiteral("/forum/reject_forum")).contains("reason"));
    EXPECT_EQ(snackbar(), QStringLiteral("Rejected \"Gardening\"."));
    reason = QStringLiteral("  Duplicate ");
    ASSERT_TRUE(awaitVoid(queue->rejectNow(second), 20'000));
    EXPECT_EQ(lastBody(QStringLiteral("/forum/reject_forum"))["reason"], "Duplicate");
    ASSERT_EQ(desk().rejections.size(), 2);
    // The desk records a missing reason as no value, which is distinct from an empty string.
    EXPECT_EQ(desk().rejections[0].second, std::nullopt);
    EXPECT_TRUE(shownQids().isEmpty());
    // The draft is cleared after a rejection, so one forum's reason does not carry over to the
    // next question.
    EXPECT_TRUE(state->reasonDraft().isEmpty());
}

TEST_F(PendingForumsTest, ACancelledQuestionSendsNothingAndAFailedDecisionKeepsTheCard)
{
    signIn(Role::admin);
    auto queue = makeState();
    ASSERT_TRUE(awaitVoid(queue->loadNow(), 15'000));
    server->clearLog();
    confirmAnswer = false;
    ASSERT_TRUE(awaitVoid(queue->approveNow(first), 10'000));
    // The question comes before the request, so a "no" leaves the server untouched.
    EXPECT_TRUE(adminCalls().isEmpty());
    confirmAnswer = true;
    desk().refuseNext << QStringLiteral("/forum/approve_forum");
    ASSERT_TRUE(awaitVoid(queue->approveNow(first), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to approve forum."));
    // A card goes away only once the server has accepted the decision; after a refusal both stay
    // in their order.
    EXPECT_EQ(shownQids(), (QList<qint64>{first, second}));
}

// Calls the API functions directly, past the state's own role check, so the refusals come from the
// server.
TEST_F(PendingForumsTest, AUserIsRefusedTheQueueAndEveryDecision)
{
    signIn(Role::user);
    const qint64 me = *AuthState::instance().uid();
    const QString pw = *AuthState::instance().password();
    // awaitTask gives no value on a timeout and value() then throws, so false here means an answer
    // that refused and not a missed deadline.
    EXPECT_FALSE(awaitTask(api::approveForum(me, pw, first), 10'000).value());
    EXPECT_FALSE(awaitTask(api::rejectForum(me, pw, first, QString()), 10'000).value());
    EXPECT_FALSE(
        awaitTask(api::uploadDefaultAvatar(me, pw, "logo", QByteArray("\x89PNG\r\n\x1a\n", 8)), 10'000).value());
    EXPECT_EQ(fake::queuedForumRequests(*server), (QList<qint64>{first, second}));
    auto queue = makeState();
    EXPECT_FALSE(queue->admin());
    ASSERT_TRUE(awaitVoid(queue->loadNow(), 15'000));
    // The refused load ends with an error code, so it can be told apart from an empty queue.
    EXPECT_EQ(queue->error(), QStringLiteral("loadFailed"));
}

TEST(PendingForumReplies, EntriesWithoutAPositiveQueueNumberAreSkipped)
{
    // Of the seven members two survive, sorted by number: 3, then 7. "queue_num" and "x" are not
    // numbers, 0 and -2 are not positive, and the value of "4" is not an object.
    const auto queue = api::readApprovingForumList(QStringLiteral(
        R"({"queue_num": 5, "7": {"forumname": "b"}, "3": {"forumname": "a"}, "0": {}, "-2": {}, "x": {}, "4": 1})"));
    ASSERT_EQ(queue.size(), 2);
    EXPECT_EQ(queue[0].queueNumber, 3);
    EXPECT_EQ(queue[1].queueNumber, 7);
    // An array is valid JSON without entries and reads as an empty queue. Unreadable text and a
    // missing reply throw instead, so a failure does not look like "nothing to review".
    EXPECT_TRUE(api::readApprovingForumList(QStringLiteral("[1, 2]")).isEmpty());
    EXPECT_THROW((void)api::readApprovingForumList(QStringLiteral("True")), std::exception);
    EXPECT_THROW((void)api::readApprovingForumList(std::nullopt), std::exception);
}

TEST_F(PendingForumsTest, TheReasonChipsFillAndClearTheField)
{
    // Picking a reason touches only the local draft, so neither a sign-in nor a load is needed.
    auto queue = makeState();
    const QStringList reasons = queue->reasons();
    ASSERT_EQ(reasons.size(), 4);
    queue->pickReason(reasons[1]);
    EXPECT_EQ(queue->reasonDraft(), QStringLiteral("Off topic"));
    queue->pickReason(reasons[2]);
    EXPECT_EQ(queue->reasonDraft(), QStringLiteral("Duplicate"));
    // The chip is matched against the trimmed draft: " Duplicate " counts as already picked, so
    // picking it again clears the field instead of setting it.
    queue->setReasonDraft(QStringLiteral(" Duplicate "));
    queue->pickReason(reasons[2]);
    EXPECT_TRUE(queue->reasonDraft().isEmpty());
}

TEST_F(PendingForumsTest, ThePageShowsACardPerRequestWithTheEditChip)
{
    signIn(Role::admin);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
PendingForumsScreen { width: 800; height: 700 }
)")) << h.errors().toStdString();
    // The names appear after the page's own load, so the case waits for the two requests queued in
    // SetUp.
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("pendingForumName")).size() == 2; }, 15'000));
    EXPECT_TRUE(h.findVisible(QStringLiteral("pendingForumEditChip")));
    const QList<QQuickItem *> intros = h.findAll(QStringLiteral("pendingForumIntroduction"));
    QStringList texts;
    // Collects all the texts first, so the check does not depend on the order in which findAll
    // returns the items.
    for (QQuickItem *i : intros)
        texts.append(i->property("text").toString());
    EXPECT_TRUE(texts.contains(QStringLiteral("No introduction provided.")));
}
