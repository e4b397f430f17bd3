// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageApiFixture.h"
#include "core/Json.h"

#include <QSet>

using namespace pm;
using namespace pm::test;
using Outcome = api::SendResult::Outcome;

namespace {

using MessageSendApiTest = MessageApiTest;

} // namespace

// An id is "c" followed by the clock in microseconds, or by the last number plus one when the
// clock has not moved past it. The steps here depend on each other, since each expected id follows
// from the one before.
TEST_F(MessageSendApiTest, ClientIdsFollowTheClockAndNeverRepeat)
{
    // In microseconds this is 1767225600000000, the digits expected in the first id.
    clock().setNowMs(1'767'225'600'000);
    const QString first = api::newClientMid();
    EXPECT_EQ(first, QStringLiteral("c1767225600000000"));
    EXPECT_EQ(api::newClientMid(), QStringLiteral("c1767225600000001")) << "the same microsecond";
    // The clock moves 10 µs past the start and so overtakes the last id, which ended in 1. The
    // next id takes the clock's value and skips 2 to 9.
    clock().advanceUs(10);
    EXPECT_EQ(api::newClientMid(), QStringLiteral("c1767225600000010"));
    // One second earlier than the start. Counting goes on from the last id, 10 to 11, so ids still
    // rise.
    clock().setNowMs(1'767'225'599'000);
    EXPECT_EQ(api::newClientMid(), QStringLiteral("c1767225600000011")) << "a clock set back";

    QSet<QString> ids;
    // The clock is still behind the last id, so uniqueness rests on the counting alone here.
    for (int i = 0; i < 1000; ++i)
        ids.insert(api::newClientMid());
    EXPECT_EQ(ids.size(), 1000);
}

TEST_F(MessageSendApiTest, RequestsCarryTheServersMembersInOrderAndGetTheStoredMid)
{
    const QString room = userRoomKey(bob);
    const api::SendResult text = send(alice, room, QStringLiteral("hello"),
                                      {.clientMid = QStringLiteral("c1"), .quote = 7});
    ASSERT_TRUE(text.isSent()) << text.error.toStdString();
    // Members that were not set are still sent, as null or -1, and their order is fixed. This list
    // checks the order, and the comparison after it checks the values.
    EXPECT_EQ(bodyKeys(QStringLiteral("/message/send")),
              (std::vector<std::string>{"recipient", "content", "content_type", "client_mid", "file_hash", "quote",
                                        "forwarded"}));
    EXPECT_EQ(lastBody(QStringLiteral("/message/send")),
              (fake::Json{{"recipient", room.toStdString()},
                          {"content", "hello"},
                          {"content_type", "plain"},
                          {"client_mid", "c1"},
                          {"file_hash", nullptr},
                          {"quote", 7},
                          {"forwarded", -1}}));
    EXPECT_EQ(credentialsOf(QStringLiteral("/message/send")), (fake::Json{{"uid", alice}, {"password", "pw-alice"}}));
    // The mid in the result must be the one the server stored under alice and this client id, not
    // just any positive number.
    EXPECT_EQ(text.mid, center().midOf(alice, QStringLiteral("c1")));

    const api::SendResult file = send(alice, room, QStringLiteral("h4sh"),
                                      {.fileHash = QStringLiteral("h4sh"),
                                       .contentType = QStringLiteral("file"),
                                       .forwarded = 3,
                                       .durationMs = 1200});
    ASSERT_TRUE(file.isSent());
    // duration_ms is the exception among the optional members: it is added at the end when set and
    // was absent from the text message above.
    EXPECT_EQ(bodyKeys(QStringLiteral("/message/send")),
              (std::vector<std::string>{"recipient", "content", "content_type", "client_mid", "file_hash", "quote",
                                        "forwarded", "duration_ms"}));
    const fake::Json body = lastBody(QStringLiteral("/message/send"));
    // Without a client id the member is sent as null, and no id is made up for the caller.
    EXPECT_EQ(body["client_mid"], nullptr);
    EXPECT_EQ(body["file_hash"], "h4sh");
    EXPECT_EQ(body["quote"], -1);
    EXPECT_EQ(body["duration_ms"], 1200);

    // Both are in the conversation the two accounts share, as either one's history reads it.
    const QString shared = rooms().resolve(userRoomKey(alice), bob);
    // Each side names the room by the other person, and both names must resolve to one
    // conversation.
    EXPECT_EQ(shared, rooms().resolve(room, alice));
    ASSERT_EQ(rooms().seqs(shared).size(), 2);
    // The file was sent second, so it has sequence number 2.
    EXPECT_EQ(rooms().message(shared, 2)->at("content_type"), "file");
    EXPECT_EQ(rooms().message(shared, 2)->at("forwarded"), 3);
}

TEST_F(MessageSendApiTest, TheServerStoresAClientIdOnceAndAnswersARepeatWithTheFirstMid)
{
    const QString room = userRoomKey(bob);
    // If the first send fails, mid is -1 and the comparison with the repeat fails, so the test
    // can't pass on two missing mids.
    const qint64 mid = send(alice, room, QStringLiteral("once"), {.clientMid = QStringLiteral("c9")}).mid.value_or(-1);
    const api::SendResult again = send(alice, room, QStringLiteral("once"), {.clientMid = QStringLiteral("c9")});
    EXPECT_TRUE(again.isSent());
    EXPECT_EQ(again.mid, mid);
    // Two arrivals but one stored message: the repeat did reach the server, which recognised it
    // and gave the first mid again.
    EXPECT_EQ(center().httpArrivals(QStringLiteral("c9")), 2);
    EXPECT_EQ(center().storedCount(QStringLiteral("c9")), 1);

    // Another sender's id of the same text is its own message.
    const api::SendResult other = send(bob, userRoomKey(alice), QStringLiteral("once"),
                                       {.clientMid = QStringLiteral("c9")});
    EXPECT_NE(other.mid, mid);
    // The count covers all senders, so bob's message under the same id makes it two. A repeat is
    // recognised per sender and id together.
    EXPECT_EQ(center().storedCount(QStringLiteral("c9")), 2);
}

TEST_F(MessageSendApiTest, RefusalsCarryTheServersCode)
{
    const qint64 gid = 40;
    // Only bob gets a role in group 40, which leaves alice outside it for the first case.
    center().setGroupRole(gid, bob, QStringLiteral("owner"));
    const qint64 banned = account(QStringLiteral("dave"));
    server->state().setBanned(banned, true);
    center().setSendRestriction(carol, QStringLiteral("account_muted"));

    struct Case {
        const char *name;
        qint64 from;
        QString room;
        // Left empty, the sender's own password is used; only the last case needs a wrong one.
        QString password;
        const char *code;
        // Tells whether the code concerns the account itself, as a ban or a mute does, or just
        // this one request.
        bool restriction;
    };
    const QList<Case> cases{
        {"not a member of the group", alice, QStringLiteral("G40"), {}, "not_group_member", false},
        {"no such user", alice, QStringLiteral("U999999"), {}, "user_not_found", false},
        {"banned", banned, userRoomKey(bob), {}, "account_banned", true},
        {"muted", carol, userRoomKey(bob), {}, "account_muted", true},
        {"wrong password", alice, userRoomKey(bob), QStringLiteral("nope"), "AUTH_FAILED", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString password = c.password.isEmpty() ? passwords.value(c.from) : c.password;
        const api::SendResult r = await(api::sendMessage(c.from, password, QStringLiteral("hi"), c.room), 20'000);
        EXPECT_EQ(r.outcome, Outcome::refused);
        EXPECT_EQ(r.error, QString::fromLatin1(c.code));
        EXPECT_FALSE(r.mid);
        // A refusal keeps the server's reply, which the next line dereferences to look for a
        // restriction.
        ASSERT_TRUE(r.reply);
        EXPECT_EQ(api::accountRestrictionError(*r.reply).has_value(), c.restriction);
    }
    // No refused message may have been stored. This has to run before the successful send below,
    // which would add one.
    EXPECT_EQ(rooms().countMessages([](const fake::Json &) { return true; }), 0);

    center().setGroupRole(gid, alice, QStringLiteral("member"));
    // The room and sender are those of the first case, so its refusal came from the missing
    // membership alone.
    EXPECT_TRUE(send(alice, QStringLiteral("G40"), QStringLiteral("now a member")).isSent());
}

TEST_F(MessageSendApiTest, NoReplyObjectIsNoReply)
{
    // Three ways to get no usable answer: text that is no object, a server error and a dropped
    // connection. The loop sends once for each.
    center().scriptSendReply(fake::SecretReply::plain("False"));
    center().scriptSendReply(fake::SecretReply::plain("internal error", 500));
    fake::SecretReply gone;
    gone.raw = fake::Response{};
    gone.raw->drop = true;
    center().scriptSendReply(gone);
    // The HTTP stack may send a dropped request once more by itself.
    center().scriptSendReply(fake::SecretReply::plain("False"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const api::SendResult r = send(alice, userRoomKey(bob), QStringLiteral("x"),
                                       {.clientMid = QStringLiteral("c5")});
        EXPECT_EQ(r.outcome, Outcome::noReply);
        EXPECT_FALSE(r.reply);
    }
    // At least three and not exactly three, because a dropped request may arrive a second time.
    EXPECT_GE(center().httpArrivals(QStringLiteral("c5")), 3);
    // The scripted replies stand in for the server's own handling, so nothing is stored although
    // the requests arrived.
    EXPECT_EQ(center().storedCount(QStringLiteral("c5")), 0);
}

TEST(MessageSendReplyTest, OnlyAnObjectWithoutErrorIsSent)
{
    struct Case {
        std::optional<QString> reply;
        Outcome outcome;
        std::optional<qint64> mid;
        QString error;
    };
    // Any JSON object is an answer, and only its error member decides between sent and refused. An
    // unusable mid, such as 0, -3 or "x1", leaves the message sent without a mid, while "7" reads
    // as 7 and 8.9 as 8. A null error counts as none, but an empty one refuses with a stock code,
    // false still refuses, and an object becomes its JSON text. A mid next to an error is ignored.
    const QList<Case> cases{
        {std::nullopt, Outcome::noReply, {}, {}},
        {QString(), Outcome::noReply, {}, {}},
        {QStringLiteral("True"), Outcome::noReply, {}, {}},
        {QStringLiteral("[{\"mid\":5}]"), Outcome::noReply, {}, {}},
        {QStringLiteral("{\"mid\":5"), Outcome::noReply, {}, {}},
        {QStringLiteral(R"({"mid":5,"room_seq":2})"), Outcome::sent, 5, {}},
        {QStringLiteral(R"({"mid":"7"})"), Outcome::sent, 7, {}},
        {QStringLiteral(R"({"mid":8.9})"), Outcome::sent, 8, {}},
        {QStringLiteral(R"({})"), Outcome::sent, {}, {}},
        {QStringLiteral(R"({"success":false})"), Outcome::sent, {}, {}},
        {QStringLiteral(R"({"mid":0})"), Outcome::sent, {}, {}},
        {QStringLiteral(R"({"mid":-3})"), Outcome::sent, {}, {}},
        {QStringLiteral(R"({"mid":"x1"})"), Outcome::sent, {}, {}},
        {QStringLiteral(R"({"mid":{"n":1}})"), Outcome::sent, {}, {}},
        {QStringLiteral(R"({"error":null,"mid":3})"), Outcome::sent, 3, {}},
        {QStringLiteral(R"({"error":"account_banned","mid":4})"),
         Outcome::refused,
         {},
         QStringLiteral("account_banned")},
        {QStringLiteral(R"({"error":{"code":1}})"), Outcome::refused, {}, QStringLiteral(R"({"code":1})")},
        {QStringLiteral(R"({"error":""})"), Outcome::refused, {}, QStringLiteral("send.rejected")},
        {QStringLiteral(R"({"error":false})"), Outcome::refused, {}, QStringLiteral("false")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.value_or(QStringLiteral("(none)")).toStdString());
        const api::SendResult r = api::readSendReply(c.reply);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.mid, c.mid);
        EXPECT_EQ(r.error, c.error);
        // The reply is kept for sent and refused alike, so that callers can look into it for more
        // than the error text.
        EXPECT_EQ(r.reply.has_value(), c.outcome != Outcome::noReply);
    }
}

// Three codes count as restrictions on the account. Another code, or a known code inside a list
// instead of as the error string itself, gives nothing.
TEST(MessageSendReplyTest, AccountRestrictionsArePickedOutOfAReply)
{
    const QList<std::pair<const char *, std::optional<QString>>> cases{
        {R"({"error":"account_muted"})", QStringLiteral("account_muted")},
        {R"({"error":"account_banned"})", QStringLiteral("account_banned")},
        {R"({"error":"pending_activation"})", QStringLiteral("pending_activation")},
        {R"({"error":"rate_limited"})", std::nullopt},
        {R"({"error":["account_banned"]})", std::nullopt},
        {R"({"mid":1})", std::nullopt},
        {R"(["account_banned"])", std::nullopt},
    };
    for (const auto &[text, code] : cases) {
        SCOPED_TRACE(text);
        // The parse result is dereferenced unchecked, so each text in the table must be valid
        // JSON.
        EXPECT_EQ(api::accountRestrictionError(*json::parse(QString::fromLatin1(text))), code);
    }
}
