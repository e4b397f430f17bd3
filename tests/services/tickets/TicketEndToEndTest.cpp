// SPDX-License-Identifier: GPL-3.0-or-later
// A ticket's whole way: the user files it with an attachment, staff answer it from the queue,
// the user's unread count rises through the inbox and the detail shows the reply.
#include "AwaitTask.h"
#include "TicketFixture.h"
#include "screens/tickets/TicketDetailState.h"
#include "screens/tickets/TicketFormState.h"
#include "services/tickets/TicketApi.h"
#include "services/tickets/TicketInboxService.h"

#include <QFile>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

using TicketEndToEndTest = TicketTest;

TEST_F(TicketEndToEndTest, AFiledTicketIsAnsweredFromTheQueueAndTheUserSeesTheReply)
{
    startSignedIn();
    TicketInboxService &counters = TicketInboxService::instance();
    counters.start();
    ASSERT_TRUE(waitUntil([this] { return calls("/ticket/my_count") == 1; }, 20'000));

    // The user files a ticket with a log file attached.
    const QString path = homePath() + QStringLiteral("/upload.log");
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("line 1\nline 2\n");
    log.close();
    TicketFormState form;
    ASSERT_TRUE(awaitVoid(form.attachments()->addFiles({path}), 30'000));
    ASSERT_EQ(form.attachments()->count(), 1);
    QSignalSpy submitted(&form, &TicketFormState::submitted);
    ASSERT_TRUE(awaitVoid(form.submitNow(QStringLiteral("Upload fails"), QStringLiteral("See the log")), 20'000));
    ASSERT_EQ(submitted.size(), 1);
    const qint64 id = submitted.at(0).at(0).toLongLong();

    // Staff find it in the queue and answer.
    std::optional<StaffCalls> staff(std::in_place);
    const QList<Ticket> queue =
        awaitTask(api::listTicketQueue(staffUid, kStaffPassword, {}), 20'000)->value_or(QList<Ticket>());
    ASSERT_EQ(queue.size(), 1);
    EXPECT_EQ(queue.at(0).id, id);
    ASSERT_EQ(queue.at(0).attachments.size(), 1);
    EXPECT_EQ(queue.at(0).attachments.at(0).fileHash, form.attachments()->files().at(0).fileHash);
    ASSERT_EQ(*awaitTask(api::sendTicketMessage(staffUid, kStaffPassword, id, QStringLiteral("Fixed, try again"), {}),
                         20'000),
              std::nullopt);
    staff.reset();

    // The notice reaches the inbox; 3 s later the counter follows.
    ASSERT_TRUE(waitUntil([&] { return counters.isRefreshPending(); }, 20'000));
    advance(TicketInboxService::kRefreshDelayMs);
    ASSERT_TRUE(waitUntil([&] { return counters.unreadCount() == 1; }, 20'000));

    TicketDetailState page;
    page.setArgs({{QStringLiteral("ticketId"), id}, {QStringLiteral("admin"), false}});
    QSignalSpy scrolled(&page, &TicketDetailState::scrollToEndRequested);
    page.start();
    ASSERT_TRUE(waitUntil([&] { return page.replyCount() == 1; }, 20'000));
    const TicketMessage &reply = page.ticket().messages.at(0);
    EXPECT_EQ(reply.content, QStringLiteral("Fixed, try again"));
    EXPECT_TRUE(reply.isStaff);
    EXPECT_EQ(page.displayName(reply.senderUid, reply.senderName.value_or(QString())), QStringLiteral("sam"));
    EXPECT_EQ(page.ticket().status, TicketStatus::processing);
    EXPECT_EQ(scrolled.size(), 1);
}

} // namespace
