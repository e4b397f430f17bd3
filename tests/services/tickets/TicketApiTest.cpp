// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket calls against the fake server: what each sends, what the server refuses to whom,
// and how its answers read.
#include "services/tickets/TicketApi.h"
#include "AwaitTask.h"
#include "TicketFixture.h"

using namespace pm;
using namespace pm::test;

namespace {

/// Every call here names its account: the user's or the staff's, by password.
class TicketApiTest : public TicketTest {
protected:
    void SetUp() override
    {
        // The base fixture is brought up first, so nothing it does can replace the empty
        // credential source that StaffCalls installs next.
        TicketTest::SetUp();
        byPassword.emplace();
    }
    void TearDown() override
    {
        // Destroying StaffCalls wires the session's credentials back in, which is done while the
        // base fixture still stands.
        byPassword.reset();
        TicketTest::TearDown();
    }
    // Optional so that its lifetime runs from SetUp to TearDown; a plain member would be
    // constructed before the base fixture is set up.
    std::optional<StaffCalls> byPassword;
};

TEST_F(TicketApiTest, CreationSendsItsFieldsInOrderAndTheListShowsTheTicket)
{
    api::NewTicket t{TicketType::report,
                     QStringLiteral("Report"),
                     QStringLiteral("spam"),
                     TicketPriority::high,
                     QStringLiteral("post"),
                     QStringLiteral("3:9"),
                     {QStringLiteral("h1"), QStringLiteral("h2")}};
    // Two layers of optional: the outer is empty on a timeout, the inner when no ticket was
    // created. value_or folds both into one empty id, which the next assertion catches.
    const std::optional<qint64> id =
        awaitTask(api::createTicket(uid(), kUserPassword, t), 20'000).value_or(std::nullopt);
    ASSERT_TRUE(id);
    // lastKeys keeps the order of sending and QStringList compares element by element, so a
    // reordered field fails here just like a missing one.
    EXPECT_EQ(lastKeys("/ticket/create"),
              (QStringList{"type", "title", "content", "priority", "target_type", "target_id", "attachments"}));
    EXPECT_EQ(lastBody("/ticket/create")["attachments"], (Json{"h1", "h2"}));
    EXPECT_EQ(api::lastTicketError(), std::nullopt);

    const QList<Ticket> mine = awaitTask(api::listMyTickets(uid(), kUserPassword), 20'000)->value_or(QList<Ticket>());
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.at(0).id, *id);
    EXPECT_EQ(mine.at(0).targetId, QStringLiteral("3:9"));
    EXPECT_EQ(mine.at(0).attachments.size(), 2);
    // Comparing the whole body also pins the default page, offset 0 and 30 entries, and shows that
    // no other field is sent.
    EXPECT_EQ(lastBody("/ticket/list"), (Json{{"offset", 0}, {"take", 30}}));

    // Without a target or attachments those keys are not sent at all.
    ASSERT_TRUE(
        awaitTask(api::createTicket(uid(), kUserPassword, {TicketType::consult, {}, QStringLiteral("x")}), 20'000)
            .value_or(std::nullopt));
    // The empty title and the default priority are still sent; leaving out empty values applies to
    // the target and attachments.
    EXPECT_EQ(lastKeys("/ticket/create"), (QStringList{"type", "title", "content", "priority"}));
}

TEST_F(TicketApiTest, TheLastErrorFollowsEveryRepliedCreationAndSurvivesAMissingReply)
{
    // The three scripted answers build on each other, because the last error is state kept between
    // calls: a refusal with a code sets it, a missing reply leaves it alone, and a refusal without
    // a code clears it. Reordering the steps would change what each one proves.
    desk().script["/ticket/create"].push_back(
        fake::SecretReply::json(Json{{"success", false}, {"error", "too_many_attachments"}}));
    EXPECT_FALSE(*awaitTask(api::createTicket(uid(), kUserPassword, {}), 20'000));
    EXPECT_EQ(api::lastTicketError(), QStringLiteral("too_many_attachments"));

    desk().script["/ticket/create"].push_back(fake::SecretReply::plain("", 500)); // no reply comes
    EXPECT_FALSE(*awaitTask(api::createTicket(uid(), kUserPassword, {}), 20'000));
    // Still the code of the previous refusal: a call that got no reply has nothing to put in its
    // place.
    EXPECT_EQ(api::lastTicketError(), QStringLiteral("too_many_attachments"));

    desk().script["/ticket/create"].push_back(fake::SecretReply::json(Json{{"success", false}}));
    EXPECT_FALSE(*awaitTask(api::createTicket(uid(), kUserPassword, {}), 20'000));
    // The server did reply this time, without a code, so the old one must go; otherwise the user
    // would read about too many attachments after an unrelated failure.
    EXPECT_EQ(api::lastTicketError(), std::nullopt);
    EXPECT_EQ(ticketSubmitErrorText(api::lastTicketError()), QStringLiteral("Submit failed, please retry"));
}

TEST_F(TicketApiTest, TheQueueSendsScopeOnlyForAllTicketsAndItsFiltersOnlyWhenGiven)
{
    // Filled by position: creator 42, all tickets, then priority, sort and type. This order
    // differs from the order of the keys in the request below.
    api::TicketQueueQuery all{42, true, TicketPriority::urgent, QStringLiteral("time"), TicketType::appeal};
    (void)awaitTask(api::listTicketQueue(staffUid, kStaffPassword, all), 20'000);
    EXPECT_EQ(lastKeys("/ticket/queue"),
              (QStringList{"scope", "sort", "type", "priority", "creator_uid", "offset", "take"}));
    EXPECT_EQ(lastBody("/ticket/queue")["scope"], "all");
    EXPECT_EQ(lastBody("/ticket/queue")["creator_uid"], 42);

    (void)awaitTask(api::listTicketQueue(staffUid, kStaffPassword, {}), 20'000);
    // An exact match, so scope, type, priority and creator_uid are proven absent when the query is
    // left at its defaults.
    EXPECT_EQ(lastBody("/ticket/queue"), (Json{{"sort", "priority"}, {"offset", 0}, {"take", 30}}));
}

TEST_F(TicketApiTest, TheQueueFiltersAndSortsAtTheServer)
{
    // Three tickets that each filter separates: a is a low appeal by the user, b an urgent one by
    // the user, c a resolved one by staff.
    const qint64 a = fake::TicketDesk::file(*fake.server, uid(), {{"priority", "low"}, {"type", "appeal"}});
    const qint64 b = fake::TicketDesk::file(*fake.server, uid(), {{"priority", "urgent"}});
    const qint64 c = fake::TicketDesk::file(*fake.server, staffUid, {{"status", "resolved"}});
    const auto ids = [](const QList<Ticket> &list) {
        QList<qint64> out;
        for (const Ticket &t : list)
            out << t.id;
        return out;
    };
    // The default queue puts urgent b before low a, although a was filed first, and does not list
    // the resolved c.
    EXPECT_EQ(ids(awaitTask(api::listTicketQueue(staffUid, kStaffPassword, {}), 20'000)->value_or(QList<Ticket>())),
              (QList<qint64>{b, a}));
    api::TicketQueueQuery everything;
    everything.allTickets = true;
    everything.creatorUid = staffUid;
    // With all tickets in scope the resolved c becomes visible, and the creator filter drops a and
    // b.
    EXPECT_EQ(
        ids(awaitTask(api::listTicketQueue(staffUid, kStaffPassword, everything), 20'000)->value_or(QList<Ticket>())),
        (QList<qint64>{c}));
    api::TicketQueueQuery appeals;
    appeals.type = TicketType::appeal;
    EXPECT_EQ(
        ids(awaitTask(api::listTicketQueue(staffUid, kStaffPassword, appeals), 20'000)->value_or(QList<Ticket>())),
        (QList<qint64>{a}));
}

TEST_F(TicketApiTest, StaffPathsAndOtherUsersTicketsAreRefusedToUsers)
{
    const qint64 theirs = fake::TicketDesk::file(*fake.server, staffUid, {{"title", "staff's own"}});
    // The inner optional tells a refusal from an empty queue, which would be an empty list.
    EXPECT_EQ(*awaitTask(api::listTicketQueue(uid(), kUserPassword, {}), 20'000), std::nullopt) << "refused";
    // A count has no room for an error, so a refusal reads as 0. The staff account gets 1 for the
    // same ticket further down, which shows that the queue is not simply empty.
    EXPECT_EQ(*awaitTask(api::getTicketPendingCount(uid(), kUserPassword), 20'000), 0);
    // The calls that change a ticket return the server's error code, and nullopt when they
    // succeed.
    EXPECT_EQ(*awaitTask(api::handleTicket(uid(), kUserPassword, theirs, TicketStatus::resolved), 20'000),
              QStringLiteral("permission_denied"));
    EXPECT_EQ(*awaitTask(api::updateTicketMeta(uid(), kUserPassword, theirs, {.clearAssignee = true}), 20'000),
              QStringLiteral("permission_denied"));
    EXPECT_FALSE(*awaitTask(api::getTicketDetail(uid(), kUserPassword, theirs), 20'000));
    EXPECT_EQ(*awaitTask(api::sendTicketMessage(uid(), kUserPassword, theirs, QStringLiteral("hi"), {}), 20'000),
              QStringLiteral("permission_denied"));

    EXPECT_EQ(*awaitTask(api::getTicketPendingCount(staffUid, kStaffPassword), 20'000), 1);
    EXPECT_TRUE(awaitTask(api::getTicketDetail(staffUid, kStaffPassword, theirs), 20'000).value_or(std::nullopt));
}

TEST_F(TicketApiTest, RestrictedAccountsGetTheirCodeAndMetaChangesSendOnlyWhatIsGiven)
{
    const qint64 id = fake::TicketDesk::file(*fake.server, uid(), {});
    for (const QString &code : {QStringLiteral("account_muted"), QStringLiteral("pending_activation")}) {
        desk().restrictions.insert(uid(), code);
        EXPECT_EQ(*awaitTask(api::sendTicketMessage(uid(), kUserPassword, id, QStringLiteral("hi"), {}), 20'000), code);
    }
    // Lifted before the ban is set, so that the next code can come from the ban and not from a
    // leftover restriction.
    desk().restrictions.remove(uid());
    fake.server->state().setBanned(uid(), true);
    // An attachment without text. The body checked next still carries content as an empty string,
    // and it is recorded even though the server refuses the message.
    EXPECT_EQ(*awaitTask(api::sendTicketMessage(uid(), kUserPassword, id, QString(), {QStringLiteral("h")}), 20'000),
              QStringLiteral("account_banned"));
    EXPECT_EQ(lastBody("/ticket/message/send"), (Json{{"ticket_id", id}, {"content", ""}, {"attachments", {"h"}}}));
    fake.server->state().setBanned(uid(), false);

    EXPECT_EQ(
        *awaitTask(api::updateTicketMeta(staffUid, kStaffPassword, id, {.priority = TicketPriority::high}), 20'000),
        std::nullopt);
    // The assignee is absent rather than null, so a change of priority cannot be read as a change
    // of assignee.
    EXPECT_EQ(lastBody("/ticket/handle"), (Json{{"ticket_id", id}, {"priority", "high"}}));
    EXPECT_EQ(*awaitTask(api::updateTicketMeta(staffUid, kStaffPassword, id, {.assigneeUid = staffUid}), 20'000),
              std::nullopt);
    // The first star takes the result of the wait, the second the ticket itself; either being
    // empty would be undefined behaviour, so this relies on the staff account being allowed to
    // read it.
    const Ticket t = **awaitTask(api::getTicketDetail(staffUid, kStaffPassword, id), 20'000);
    EXPECT_EQ(t.assigneeUid, staffUid);
    EXPECT_EQ(t.assigneeName, QStringLiteral("sam"));
    // Set by the first update and still there after the second, which sent just the assignee.
    EXPECT_EQ(t.priority, TicketPriority::high);
    (void)awaitTask(api::updateTicketMeta(staffUid, kStaffPassword, id, {.clearAssignee = true}), 20'000);
    // Clearing has a flag of its own, since leaving the assignee out already means no change.
    EXPECT_EQ(lastBody("/ticket/handle"), (Json{{"ticket_id", id}, {"clear_assignee", true}}));
}

} // namespace
