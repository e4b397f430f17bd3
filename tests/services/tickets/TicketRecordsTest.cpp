// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket readers over hostile and ordinary replies, the error codes of the changes, the
// labels and the age texts.
#include "services/tickets/TicketRecords.h"
#include "../l10n/ScopedLanguage.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "services/tickets/TicketApi.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

using namespace pm;
using namespace pm::test;

namespace {

// Adds nothing to AppTest. The recent log lines sit in one shared Logger, so a test that counts
// them calls clearRecent() first; without that, lines from earlier replies would be counted too.
class TicketReaders : public AppTest {};

// The readers take an optional text, where nullopt stands for no reply at all. This wraps a
// literal as a reply that did arrive, whether or not it is valid JSON.
std::optional<QString> reply(const char *text) { return QString::fromUtf8(text); }

// The argument is pasted between the brackets as it is, so it can hold several tickets joined by
// commas, or something that is no object, such as 7.
QString listOf(const QString &ticket) { return QStringLiteral(R"({"success":true,"tickets":[%1]})").arg(ticket); }

TEST_F(TicketReaders, AListReadsEveryMemberAndFallsBackForUnknownWireTexts)
{
    // The first ticket gives nearly every member a value that differs from its default, so a
    // member that is not read shows up. The second gives unknown texts, a null and a wrong type,
    // and leaves the rest out.
    const QList<Ticket> list = api::parseTicketList(reply(R"({"success":true,"tickets":[
        {"id":7.9,"uid":42,"creator_name":"ann","type":"appeal","target_type":"post","target_id":"3:9",
         "title":"T","content":"C","status":"processing","priority":"urgent","assignee_uid":5,
         "assignee_name":"sam","user_unread":2,"created_at":0.4567,"updated_at":1767225600,
         "handler_uid":5,"reply":"r","attachments":[{"hash":"h1","file_name":"a.pdf","size":3},{"name":"nohash"}]},
        {"status":"closed","priority":"URGENT","assignee_uid":null,"attachments":"a text"}]})"),
                                                    QStringLiteral("listMyTickets"));
    // Has to stop the test, since at(0) and at(1) below need both tickets.
    ASSERT_EQ(list.size(), 2);
    const Ticket &t = list.at(0);
    EXPECT_EQ(t.id, 7); // truncated
    EXPECT_EQ(t.uid, 42);
    EXPECT_EQ(t.creatorName, QStringLiteral("ann"));
    EXPECT_EQ(t.type, TicketType::appeal);
    EXPECT_EQ(t.targetType, QStringLiteral("post"));
    EXPECT_EQ(t.targetId, QStringLiteral("3:9"));
    EXPECT_EQ(t.status, TicketStatus::processing);
    EXPECT_EQ(t.priority, TicketPriority::urgent);
    EXPECT_EQ(t.assigneeUid, 5);
    EXPECT_EQ(t.userUnread, 2);
    // 0.4567 s is 456.7 ms, which truncation would turn into 456. Ids go the other way: 7.9
    // becomes 7.
    EXPECT_EQ(t.createdAtMs, 457) << "rounded, not truncated";
    EXPECT_EQ(t.updatedAtMs, 1'767'225'600'000);
    ASSERT_EQ(t.attachments.size(), 1) << "an attachment without hash is dropped";
    EXPECT_EQ(t.attachments.at(0).fileName, QStringLiteral("a.pdf"));

    // "closed" is no known status and becomes open; "URGENT" differs from "urgent" only in case
    // and still becomes normal. The missing type reads as consult, and attachments given as text
    // count as none instead of spoiling the ticket.
    const Ticket &d = list.at(1);
    EXPECT_EQ(d.type, TicketType::consult);
    EXPECT_EQ(d.status, TicketStatus::open);
    EXPECT_EQ(d.priority, TicketPriority::normal);
    // A null assignee stays apart from any number, so nobody assigned is not mistaken for uid 0.
    EXPECT_EQ(d.assigneeUid, std::nullopt);
    EXPECT_TRUE(d.attachments.isEmpty());
    EXPECT_EQ(d.createdAtMs, 0);
}

TEST_F(TicketReaders, OneMistypedMemberEmptiesTheWholeListWithItsLogLine)
{
    // Unlike the unknown texts above, these are errors. The numeric ones have the right type but
    // the wrong size: 1e19 and 18446744073709551615 exceed the signed 64-bit maximum of about
    // 9.22e18, and -9e12 s lies below the lower time limit of -8.64e12 s.
    const QStringList bad{
        R"({"target_id":12})",
        R"({"id":"1"})",
        R"({"title":false})",
        R"({"messages":[1]})",
        R"({"messages":{}})",
        R"({"attachments":[{"hash":"h"},"x"]})",
        R"({"handler_uid":"5"})",
        R"({"reply":3})",
        R"({"created_at":"now"})",
        R"({"created_at":1e300})",
        R"({"updated_at":-9e12})",
        R"({"id":1e19})",
        R"({"id":18446744073709551615})",
        R"({"messages":[{"ticket_id":"1"}]})",
        R"({"messages":[{"sender_name":1}]})",
    };
    for (const QString &ticket : bad) {
        Logger::instance().clearRecent();
        // A good ticket goes in front of each bad one, so an empty list shows that the whole reply
        // is dropped and not just the ticket at fault.
        const QList<Ticket> list = api::parseTicketList(listOf(R"({"id":1},)" + ticket),
                                                        QStringLiteral("listMyTickets"));
        EXPECT_TRUE(list.isEmpty()) << ticket.toStdString();
        // Exactly one line for each reply, named after the call given as the second argument.
        EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("listMyTickets parse failed")), 1)
            << ticket.toStdString();
    }
    Logger::instance().clearRecent();
    // The other call name shows that the log line follows the argument and is not fixed in the
    // reader.
    EXPECT_EQ(api::parseTicketList(listOf(QStringLiteral("7")), QStringLiteral("listTicketQueue")).size(), 0);
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("listTicketQueue parse failed")), 1) << "a ticket no object";
}

TEST_F(TicketReaders, OtherShapesGiveAnEmptyListQuietlyAndTextThatIsNoJsonIsLogged)
{
    Logger::instance().clearRecent();
    // All of these are valid JSON without a usable ticket list. A "tickets" that is an object is
    // passed over quietly too, while "messages" as an object inside a ticket is an error in the
    // test above.
    for (const char *text : {R"({"success":true,"tickets":[]})", R"({"tickets":{}})", "true", "[]", R"({"x":1})"})
        EXPECT_TRUE(api::parseTicketList(reply(text), QStringLiteral("listMyTickets")).isEmpty()) << text;
    EXPECT_TRUE(api::parseTicketList(std::nullopt, QStringLiteral("listMyTickets")).isEmpty());
    // The empty prefix lets any error line count, so a line logged under another name would be
    // noticed as well. This must come before the HTML reply, which does log.
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Error, QString()), 0);
    EXPECT_TRUE(api::parseTicketList(reply("<html>"), QStringLiteral("listMyTickets")).isEmpty());
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("listMyTickets parse failed")), 1);
}

TEST_F(TicketReaders, TheDetailReadsItsConversationAndStaffOnlyFromLiteralTrue)
{
    // is_staff is the lenient member here: 1 and "true" do not fail the ticket, they only read as
    // not staff. The last message names its attachment's hash "file_hash", where the list test
    // used "hash"; both keys are read.
    const std::optional<Ticket> t = api::parseTicketDetail(reply(R"({"id":3,"title":"x","messages":[
        {"id":1,"sender_uid":9,"content":"a","is_staff":true,"created_at":10,"ticket_id":3},
        {"id":2,"is_staff":1},{"id":3,"is_staff":"true"},{"id":4,"attachments":[{"file_hash":"f"}]}]})"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->messages.size(), 4);
    EXPECT_TRUE(t->messages.at(0).isStaff);
    EXPECT_EQ(t->messages.at(0).createdAtMs, 10'000);
    EXPECT_FALSE(t->messages.at(1).isStaff);
    EXPECT_FALSE(t->messages.at(2).isStaff);
    EXPECT_EQ(t->messages.at(3).attachments.at(0).fileHash, QStringLiteral("f"));
    // Both sides are optionals, so a toJson() form that fromJson() refuses would fail here as well
    // as one that changes a value.
    EXPECT_EQ(Ticket::fromJson(t->toJson()), t) << "its own form reads back the same";

    Logger::instance().clearRecent();
    // A list, a refusal from the server and a missing reply all give nothing without a log line.
    // Only a ticket with a mistyped member, as in the last reply below, is logged.
    EXPECT_FALSE(api::parseTicketDetail(reply("[1]")));
    EXPECT_FALSE(api::parseTicketDetail(reply(R"({"success":false,"error":"permission_denied"})")));
    EXPECT_FALSE(api::parseTicketDetail(std::nullopt));
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Error, QString()), 0);
    EXPECT_FALSE(api::parseTicketDetail(reply(R"({"messages":"x"})")));
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("getTicketDetail parse failed")), 1);
}

TEST_F(TicketReaders, ServerTimesAreCheckedBeforeTheyAreMilliseconds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An empty ms means the time is refused. 8.64e12 s is the last one accepted and gives 8.64e15
    // ms; one second more is refused. -0.0005 s is -0.5 ms and becomes -1, so halves round away
    // from zero. 1e308 is finite but would overflow to infinity when multiplied by 1000, and
    // converting such a double to an integer is undefined, hence the check beforehand.
    const struct {
        double seconds;
        std::optional<qint64> ms;
    } cases[] = {
        {0, 0},
        {0.4567, 457},
        {-0.0005, -1},
        {8.64e12, 8'640'000'000'000'000},
        {8.64e12 + 1, {}},
        {-8.64e12 - 1, {}},
        {nan, {}},
        {inf, {}},
        {-inf, {}},
        {1e308, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ticketTimeMs(c.seconds), c.ms) << c.seconds;
}

TEST_F(TicketReaders, ChangeRepliesGiveNoneOrAnErrorCode)
{
    // No code means the change succeeded. Only a literal true counts as success: with "success":1
    // the error text is still handed on. Valid JSON that is no object gives invalid_response
    // quietly, while broken JSON or an error that is no text gives the same code with one log
    // line.
    const struct {
        std::optional<QString> reply;
        std::optional<QString> code;
        int logged;
    } cases[] = {
        {std::nullopt, QStringLiteral("network"), 0},
        {reply(R"({"success":true})"), std::nullopt, 0},
        {reply(R"({"success":false})"), QStringLiteral("unknown"), 0},
        {reply(R"({"success":1,"error":"account_muted"})"), QStringLiteral("account_muted"), 0},
        {reply("true"), QStringLiteral("invalid_response"), 0},
        {reply("not json"), QStringLiteral("invalid_response"), 1},
        {reply(R"({"error":7})"), QStringLiteral("invalid_response"), 1},
    };
    for (const auto &c : cases) {
        Logger::instance().clearRecent();
        EXPECT_EQ(api::parseChangeReply(c.reply, QStringLiteral("handleTicket")), c.code)
            << c.reply.value_or("<none>").toStdString();
        EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("handleTicket parse failed")), c.logged)
            << c.reply.value_or("<none>").toStdString();
    }
}

TEST_F(TicketReaders, CreateAndCountReplies)
{
    using R = api::CreateReading;
    // Compares the three members, so each expectation below covers the id, the replied flag and
    // the error together.
    const auto same = [](const R &a, const R &b) {
        return a.ticketId == b.ticketId && a.replied == b.replied && a.error == b.error;
    };
    // Any object counts as replied, even one with "success":false, which leaves both the id and
    // the error empty. A missing reply and a list both give the default reading. The id is
    // truncated, 12.7 to 12.
    EXPECT_TRUE(same(api::parseCreateReply(reply(R"({"success":true,"ticket_id":12.7})")), R{12, true, {}}));
    EXPECT_TRUE(same(api::parseCreateReply(reply(R"({"success":true})")), R{{}, true, {}}));
    EXPECT_TRUE(same(api::parseCreateReply(reply(R"({"success":false})")), R{{}, true, {}}));
    EXPECT_TRUE(same(api::parseCreateReply(reply(R"({"error":"empty_content"})")),
                     R{{}, true, QStringLiteral("empty_content")}));
    EXPECT_TRUE(same(api::parseCreateReply(std::nullopt), R{}));
    EXPECT_TRUE(same(api::parseCreateReply(reply("[]")), R{}));

    // Counts are truncated, so 3.9 gives 3, and a missing member or reply gives 0 without being an
    // error.
    EXPECT_EQ(api::parseCountReply(reply(R"({"unread":3.9})"), "unread", QStringLiteral("getTicketUnreadCount")), 3);
    EXPECT_EQ(api::parseCountReply(reply(R"({})"), "unread", QStringLiteral("getTicketUnreadCount")), 0);
    EXPECT_EQ(api::parseCountReply(std::nullopt, "count", QStringLiteral("getTicketPendingCount")), 0);
    Logger::instance().clearRecent();
    // Both replies also give 0, but as failures: the text "4" is not converted, and 1e30 does not
    // fit an integer. That makes the two log lines expected below.
    EXPECT_EQ(api::parseCountReply(reply(R"({"count":"4"})"), "count", QStringLiteral("getTicketPendingCount")), 0);
    EXPECT_EQ(api::parseCountReply(reply(R"({"count":1e30})"), "count", QStringLiteral("getTicketPendingCount")), 0);
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("getTicketPendingCount parse failed")), 2);
}

TEST_F(TicketReaders, LabelsAndErrorTextsInTheThreeLanguages)
{
    const struct {
        const char *language;
        const char *report, *rejected, *urgent, *post, *tooMany, *muted;
    } cases[] = {
        {"en", "Report", "Rejected", "Urgent", "Post", "Too many attachments",
         "You are muted and cannot post right now"},
        {"zh", "举报", "未通过", "紧急", "帖子", "附件数量超出上限", "你已被禁言，暂时无法发言"},
        {"och", "糾舉", "未准", "火急", "帖", "附件過多", "已禁言，暫不得言"},
    };
    for (const auto &c : cases) {
        // Lives for one round of the loop, so the language is put back before the next. The checks
        // after the loop rely on this, as they expect English texts.
        ScopedLanguage language(c.language);
        EXPECT_EQ(ticketTypeLabel(TicketType::report), QString::fromUtf8(c.report));
        EXPECT_EQ(ticketStatusLabel(TicketStatus::rejected), QString::fromUtf8(c.rejected));
        EXPECT_EQ(ticketPriorityLabel(TicketPriority::urgent), QString::fromUtf8(c.urgent));
        EXPECT_EQ(ticketTargetTypeLabel(QStringLiteral("post")), QString::fromUtf8(c.post));
        EXPECT_EQ(ticketSubmitErrorText(QStringLiteral("too_many_attachments")), QString::fromUtf8(c.tooMany));
        EXPECT_EQ(ticketChangeErrorText(QStringLiteral("account_muted")), QString::fromUtf8(c.muted));
    }
    // An unknown target type has no label, and the caller gets nullopt instead of the raw wire
    // text.
    EXPECT_EQ(ticketTargetTypeLabel(QStringLiteral("thread")), std::nullopt);
    // A missing code and one without a text of its own, such as "network", share the general
    // sentence, so the raw code is not shown to the user.
    EXPECT_EQ(ticketSubmitErrorText(std::nullopt), QStringLiteral("Submit failed, please retry"));
    EXPECT_EQ(ticketSubmitErrorText(QStringLiteral("network")), QStringLiteral("Submit failed, please retry"));
    EXPECT_EQ(ticketChangeErrorText(QStringLiteral("network")), QStringLiteral("Submit failed, please retry"));
    EXPECT_EQ(ticketRestrictionText(QStringLiteral("unknown")), std::nullopt);
    EXPECT_EQ(ticketStatusColor(TicketStatus::resolved), QStringLiteral("#4CAF50"));
    // Colours are not all hex values: this one is a name, so whoever uses the result must handle
    // both forms.
    EXPECT_EQ(ticketPriorityColor(TicketPriority::low), QStringLiteral("outline"));
}

// The table of ages itself is formatRelativeTime's (SessionRecordsTest); here: the window's language
// and the app clock.
TEST_F(TicketReaders, AgesFollowTheWindowsLanguageAndTheAppClock)
{
    // Ages are given in seconds while the clock counts milliseconds. The value is taken once, so
    // the advance further down makes it older.
    const qint64 now = nowMs() / 1000;
    for (const auto &[code, want] : {std::pair{"en", "4w ago"}, std::pair{"zh", "4周前"}, std::pair{"och", "4 週前"}}) {
        ScopedLanguage language(code);
        // 29 days are four whole weeks and one day, and the day is dropped.
        EXPECT_EQ(ticketAgeText(now - 29 * 86'400), QString::fromUtf8(want)) << code;
    }
    advance(60'000);
    EXPECT_EQ(ticketAgeText(now), QStringLiteral("1m ago"));
    // Zero is what a ticket without created_at holds, so it shows a dash and not an age counted
    // from 1970.
    EXPECT_EQ(ticketAgeText(0), QStringLiteral("—"));
}

/// A reply built from random pieces: wrong types, huge and non-finite numbers, deep nesting.
Json hostileValue(QRandomGenerator &rng, int depth)
{
    // Past depth 40 only cases 0 to 8 can be drawn, which have no children, so the recursion must
    // end. It mostly ends much sooner: an array has two children and an object 2.5 on average,
    // which is 4.5 / 11, or about 0.41 children for each value.
    switch (rng.bounded(depth > 40 ? 9 : 11)) {
    case 0: return nullptr;
    case 1: return rng.bounded(2) == 1;
    // The cast makes about half of these negative. The next case keeps the same bits unsigned,
    // which gives numbers above the signed maximum.
    case 2: return qint64(rng.generate64());
    case 3: return rng.generate64();
    // The exponent runs from -1050 to 1049, so the results reach from almost zero up to values
    // that overflow to infinity.
    case 4: return std::ldexp(rng.generateDouble() - 0.5, int(rng.bounded(2100)) - 1050);
    case 5: return std::numeric_limits<double>::quiet_NaN();
    case 6: return rng.bounded(2) ? std::numeric_limits<double>::infinity() : -1e300;
    case 7: return "open";
    case 8: return std::string(rng.bounded(8), char('a' + rng.bounded(26)));
    case 9: return Json::array({hostileValue(rng, depth + 1), hostileValue(rng, depth + 1)});
    default: {
        // Names the readers look for, so the random values land in members that are really read.
        static const char *keys[] = {"id",          "uid",         "type",       "status",     "priority",
                                     "title",       "content",     "created_at", "updated_at", "assignee_uid",
                                     "user_unread", "attachments", "messages",   "is_staff",   "sender_uid",
                                     "target_id",   "hash",        "size",       "ticket_id"};
        Json o = Json::object();
        // Up to five members; a key drawn twice keeps only its last value.
        for (int i = 0, n = int(rng.bounded(6)); i < n; ++i)
            o[keys[rng.bounded(int(std::size(keys)))]] = hostileValue(rng, depth + 1);
        return o;
    }
    }
}

TEST_F(TicketReaders, FiveThousandHostileRepliesGiveNeutralResults)
{
    // The fixed seed gives the same replies on each run, so a failure can be repeated.
    QRandomGenerator rng(20261228);
    for (int i = 0; i < 5000; ++i) {
        Json body = Json::object();
        // Half of the bodies carry a proper "tickets" array, so that the ticket reader itself is
        // reached; the others are any value at all.
        if (rng.bounded(2))
            body["tickets"] = Json::array({hostileValue(rng, 0), hostileValue(rng, 0)});
        else
            body = hostileValue(rng, 0);
        const QString text = json::dumpString(body); // NaN and infinities go out as null
        const QList<Ticket> list = api::parseTicketList(text, QStringLiteral("listTicketQueue"));
        // Whatever was accepted must survive its own written form. The loop does nothing for the
        // many replies that give an empty list.
        for (const Ticket &t : list)
            ASSERT_EQ(Ticket::fromJson(t.toJson()), t) << text.toStdString();
        const std::optional<Ticket> detail = api::parseTicketDetail(text);
        if (detail) {
            ASSERT_EQ(Ticket::fromJson(detail->toJson()), detail) << text.toStdString();
        }
        (void)api::parseChangeReply(text, QStringLiteral("handleTicket"));
        (void)api::parseCreateReply(text);
        (void)api::parseCountReply(text, "count", QStringLiteral("getTicketPendingCount"));
        // Deep nesting as text, beyond what a value tree built here would reach.
        const QString deep = QString(200 + int(rng.bounded(800)), u'[') + QStringLiteral("1");
        // 200 to 999 brackets that are never closed: the reader has to come back with an empty
        // list instead of running out of stack.
        EXPECT_TRUE(api::parseTicketList(deep, QStringLiteral("listTicketQueue")).isEmpty());
    }
}

} // namespace
