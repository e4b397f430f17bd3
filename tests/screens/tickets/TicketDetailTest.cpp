// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket detail: its replies, the staff's changes, the quiet reloads and when they pause,
// and the errors a change shows.
#include "QmlHarness.h"
#include "TicketScreensFixture.h"
#include "screens/tickets/TicketDetailState.h"
#include "services/tickets/TicketApi.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the detail page's state object directly against the fake ticket desk, and once as a real
// screen in a window. Tests file a ticket on the desk, open a page on it, await one action, then
// compare the recorded requests, the page's state and the snackbar. Sign-in comes before filing
// because the ticket is filed under the signed-in uid, and whether that sign-in is staff decides
// what the page allows.
class TicketDetailTest : public TicketScreenTest {
protected:
    /// A detail page of the ticket as the list hands it over.
    std::unique_ptr<TicketDetailState> open(qint64 id, bool admin = false)
    {
        // The ticket must already be filed, since the parsed result is dereferenced unchecked. The
        // page is returned without start(), so a test that wants the idle reload starts it itself,
        // while others call loadNow when they need a load.
        auto page = std::make_unique<TicketDetailState>();
        const Ticket t = *Ticket::fromJson(desk().tickets.at(id));
        page->setArgs({{QStringLiteral("ticketId"), id},
                       {QStringLiteral("ticket"), ticketToRouteExtra(t)},
                       {QStringLiteral("admin"), admin}});
        return page;
    }
    void staffReplies(qint64 id, const QString &text)
    {
        // The guard lives to the end of the function and so spans the whole awaited send. A failed
        // ASSERT here leaves only this helper, and the calling test goes on with the failure
        // recorded.
        const StaffCalls staff;
        ASSERT_EQ(*awaitTask(api::sendTicketMessage(staffUid, QStringLiteral("pw-sam"), id, text, {}), 20'000),
                  std::nullopt);
    }
    bool details(int n)
    {
        // The count must be exactly n when it is polled. A surplus request makes the wait run out
        // after 20 s, so this also catches reloads that come too often.
        return waitUntil([&] { return calls("/ticket/detail") == n; }, 20'000);
    }
};

TEST(TicketStatuses, WhereEachStatusMayMove)
{
    using S = TicketStatus;
    // QList comparison is order sensitive, so these lines fix the order of the choices as well as
    // the choices themselves. Resolved and rejected offer no further move.
    EXPECT_EQ(nextTicketStatuses(S::open), (QList<S>{S::processing, S::resolved, S::rejected}));
    EXPECT_EQ(nextTicketStatuses(S::processing), (QList<S>{S::resolved, S::rejected}));
    EXPECT_TRUE(nextTicketStatuses(S::resolved).isEmpty());
    EXPECT_TRUE(nextTicketStatuses(S::rejected).isEmpty());
}

TEST_F(TicketDetailTest, ARepliesWithAttachmentsOnlyAsEmptyContentAndNothingWithoutEither)
{
    signIn();
    standInUploads();
    const qint64 id = fake::TicketDesk::file(*server, uid, {{"title", "T"}});
    auto page = open(id);
    EXPECT_EQ(page->ticket().title, QStringLiteral("T")) << "the list's copy shows at once";
    // No text and no attachment: the task still finishes normally, and the zero count shows that
    // it sent nothing.
    ASSERT_TRUE(awaitVoid(page->sendReplyNow(), 20'000));
    EXPECT_EQ(calls("/ticket/message/send"), 0);

    ASSERT_TRUE(awaitVoid(page->attachments()->addFiles({makeFile(QStringLiteral("log.txt"), 5)}), 20'000));
    // Three blanks count as no text. With a file attached the reply still goes out, and its
    // content is the empty string, not the blanks.
    page->setReplyText(QStringLiteral("   "));
    // The spy has to exist before the send, as it records only signals emitted after it is
    // attached.
    QSignalSpy scrolled(page.get(), &TicketDetailState::scrollToEndRequested);
    ASSERT_TRUE(awaitVoid(page->sendReplyNow(), 20'000));
    EXPECT_EQ(lastBody("/ticket/message/send"),
              (Json{{"ticket_id", id}, {"content", ""}, {"attachments", {"hash-1"}}}));
    // A successful send empties both halves of the draft, the files and the text.
    EXPECT_EQ(page->attachments()->count(), 0);
    EXPECT_EQ(page->replyText(), QString());
    EXPECT_EQ(page->replyCount(), 1);
    // Checks for at least one scroll request, leaving open how many a single send may emit.
    EXPECT_GE(scrolled.size(), 1);
}

TEST_F(TicketDetailTest, TheIdleReloadPausesForTypedTextPendingFilesAndAChange)
{
    signIn();
    standInUploads();
    const qint64 id = fake::TicketDesk::file(*server, uid, {});
    auto page = open(id);
    page->start();
    ASSERT_TRUE(details(1));
    // The clock is moved by one full idle interval, so the second load comes without waiting in
    // real time.
    advance(TicketDetailState::kIdleRefreshMs);
    ASSERT_TRUE(details(2));

    page->setReplyText(QStringLiteral("typing"));
    advance(TicketDetailState::kIdleRefreshMs);
    // There is no event to wait for when a request must not come, so pending events are processed
    // once before the count is read.
    processEvents();
    EXPECT_EQ(calls("/ticket/detail"), 2);
    // Blanks alone do not count as a draft, so the reload resumes and the count goes from 2 to 3.
    page->setReplyText(QStringLiteral("  "));
    advance(TicketDetailState::kIdleRefreshMs);
    ASSERT_TRUE(details(3));

    ASSERT_TRUE(awaitVoid(page->attachments()->addFiles({makeFile(QStringLiteral("a.txt"), 5)}), 20'000));
    advance(TicketDetailState::kIdleRefreshMs);
    processEvents();
    EXPECT_EQ(calls("/ticket/detail"), 3);
    // The pending file is taken away again so that it cannot be what holds the reload back in the
    // next step.
    page->attachments()->remove(0);

    desk().script["/ticket/message/send"].push_back(fake::SecretReply::json(Json{{"success", true}}));
    // The 400 ms delay keeps the send in flight long enough to see the page busy and move the
    // clock meanwhile.
    desk().script["/ticket/message/send"].back().delayMs = 400;
    page->setReplyText(QStringLiteral("x"));
    page->sendReply();
    ASSERT_TRUE(waitUntil([&] { return page->busy(); }));
    // With the text cleared and no file pending, the running send is the only reason left for the
    // pause.
    page->setReplyText(QString());
    advance(TicketDetailState::kIdleRefreshMs);
    processEvents();
    EXPECT_EQ(calls("/ticket/detail"), 3) << "busy";
    // Lets the delayed send finish before the page is destroyed at the end of the test.
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }, 20'000));
}

TEST_F(TicketDetailTest, ItScrollsToTheEndOnlyWhenRepliesGrew)
{
    signIn();
    const qint64 id = fake::TicketDesk::file(*server, uid, {});
    auto page = open(id);
    QSignalSpy scrolled(page.get(), &TicketDetailState::scrollToEndRequested);
    // The replies go from 0 to 0, 0 to 1 and 1 to 1 over the three loads, so only the second one
    // may ask for a scroll.
    ASSERT_TRUE(awaitVoid(page->loadNow(true), 20'000));
    EXPECT_EQ(scrolled.size(), 0);
    staffReplies(id, QStringLiteral("hello"));
    ASSERT_TRUE(awaitVoid(page->loadNow(true), 20'000));
    EXPECT_EQ(scrolled.size(), 1);
    ASSERT_TRUE(awaitVoid(page->loadNow(true), 20'000));
    EXPECT_EQ(scrolled.size(), 1);

    // A failed load keeps the ticket; only a load the user asked for says so.
    SnackbarService::instance().show(QStringLiteral("untouched"));
    // The snackbar already holds a marker text, so a quiet load that showed any other message
    // would replace it. The argument true makes the load quiet, and false is the load the user
    // asked for.
    desk().script["/ticket/detail"].push_back(fake::SecretReply::plain("not json"));
    ASSERT_TRUE(awaitVoid(page->loadNow(true), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("untouched"));
    EXPECT_EQ(page->replyCount(), 1);
    desk().script["/ticket/detail"].push_back(fake::SecretReply::plain("not json"));
    ASSERT_TRUE(awaitVoid(page->loadNow(false), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to load")) << "a load failed, not a submit";
}

TEST_F(TicketDetailTest, ARestrictedAccountSeesWhyAndKeepsItsReply)
{
    signIn();
    const qint64 id = fake::TicketDesk::file(*server, uid, {});
    auto page = open(id);
    const struct {
        const char *code;
        const char *text;
    } cases[] = {
        {"account_muted", "You are muted and cannot post right now"},
        {"pending_activation", "Account not activated — verify your email first"},
    };
    for (const auto &c : cases) {
        // Inserting under the same uid replaces the previous restriction, so each pass meets just
        // its own code.
        desk().restrictions.insert(uid, QString::fromLatin1(c.code));
        page->setReplyText(QStringLiteral("please"));
        ASSERT_TRUE(awaitVoid(page->sendReplyNow(), 20'000));
        // The second message holds a dash outside Latin-1, so the texts are decoded as UTF-8,
        // while the plain codes can use fromLatin1.
        EXPECT_EQ(snackbar(), QString::fromUtf8(c.text));
        EXPECT_EQ(page->replyText(), QStringLiteral("please"));
    }
    // The restriction is lifted first so that the ban alone explains the refusal. The reply text
    // is not set again, because the refused sends left it in place.
    desk().restrictions.remove(uid);
    server->state().setBanned(uid, true);
    ASSERT_TRUE(awaitVoid(page->sendReplyNow(), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("This account is banned from this action"));
}

TEST_F(TicketDetailTest, StaffControlsNeedTheQueueAndTheStaffRole)
{
    signIn();
    const qint64 id = fake::TicketDesk::file(*server, uid, {});
    // The route asks for admin mode, but this sign-in is not a staff one, so the page ignores the
    // flag.
    EXPECT_FALSE(open(id, true)->adminMode()) << "the flag alone is not enough";
    EXPECT_FALSE(open(id, false)->adminMode());
}

TEST_F(TicketDetailTest, StaffMoveTheStatusAssignThemselvesAndResendTheSamePriority)
{
    signIn(true);
    // With an empty title the page falls back to a general heading, checked below.
    const qint64 id = fake::TicketDesk::file(*server, uid, {{"title", ""}});
    auto page = open(id, true);
    EXPECT_TRUE(page->adminMode());
    EXPECT_EQ(page->title(), QStringLiteral("My tickets"));
    // The ticket is still open, which allows processing, resolved and rejected. After the move to
    // resolved the list is empty.
    EXPECT_EQ(page->nextStatuses().size(), 3);
    ASSERT_TRUE(awaitVoid(page->setStatusNow(TicketStatus::resolved), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Updated"));
    EXPECT_EQ(page->ticket().status, TicketStatus::resolved);
    EXPECT_TRUE(page->nextStatuses().isEmpty());
    EXPECT_EQ(page->replyHint(), QStringLiteral("Replying to a closed ticket will reopen it"));

    ASSERT_TRUE(awaitVoid(page->setMetaNow({.assigneeUid = staffUid}), 20'000));
    EXPECT_EQ(page->ticket().assigneeUid, staffUid);
    // The status change and the assignment have already used this endpoint, so the count is
    // compared with its value just before the call.
    const int before = calls("/ticket/handle");
    ASSERT_TRUE(awaitVoid(page->setMetaNow({.priority = TicketPriority::normal}), 20'000));
    EXPECT_EQ(calls("/ticket/handle"), before + 1) << "the current priority is sent again";
    // Only the field that was set is in the body, so a priority change leaves the assignee alone.
    EXPECT_EQ(lastBody("/ticket/handle"), (Json{{"ticket_id", id}, {"priority", "normal"}}));
    // Since an unset assigneeUid is simply left out, removing the assignee needs its own flag.
    ASSERT_TRUE(awaitVoid(page->setMetaNow({.clearAssignee = true}), 20'000));
    EXPECT_EQ(page->ticket().assigneeUid, std::nullopt);
}

TEST_F(TicketDetailTest, ThePageInAWindowNamesWhoWroteAndMarksStaffReplies)
{
    signIn();
    // The stored creator name is blank, so the name shown later cannot come from the ticket
    // itself.
    const qint64 id = fake::TicketDesk::file(
        *server, uid, {{"title", "Cannot upload"}, {"creator_name", ""}, {"content", "It fails."}});
    staffReplies(id, QStringLiteral("Looking into it"));
    QmlHarness h(QmlHarness::Animations::Off);
    const Ticket t = *Ticket::fromJson(desk().tickets.at(id));
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
TicketDetailScreen { width: 480; height: 800 }
)",
                           {{QStringLiteral("args"),
                             QVariantMap{{QStringLiteral("ticketId"), id},
                                         {QStringLiteral("ticket"), ticketToRouteExtra(t)},
                                         {QStringLiteral("admin"), true}}}}))
        << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("ticketReply")).size() == 1; }, 20'000));
    // The name arrives after the first display, so it is polled for instead of being read once.
    ASSERT_TRUE(waitUntil(
        [&] { return h.find(QStringLiteral("ticketCreatorName"))->property("text") == QLatin1String("alice"); },
        20'000));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.find(QStringLiteral("ticketDetailTitle"))->property("text"), QStringLiteral("Cannot upload"));
    EXPECT_EQ(h.find(QStringLiteral("ticketRepliesHeading"))->property("text"), QStringLiteral("1 replies"));
    EXPECT_TRUE(h.findVisible(QStringLiteral("ticketStaffBadge")));
    // The args say admin here too, yet an ordinary account must see neither the management card
    // nor the status menu.
    EXPECT_FALSE(h.findVisible(QStringLiteral("ticketManagementCard"))) << "not staff";
    EXPECT_FALSE(h.findVisible(QStringLiteral("ticketStatusMenuButton")));
    const QString png = QDir(buildDir()).filePath(QStringLiteral("screenshots/ticket_detail.png"));
    // The folder is created before the grab so that the image has somewhere to be written.
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_FALSE(h.grab(png).isEmpty());
}

} // namespace
