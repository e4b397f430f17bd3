// SPDX-License-Identifier: GPL-3.0-or-later
// One forward against the fake server: what the request carries, the copy the target room
// shows, and what the user sees when it cannot go or the server does not take it.
#include "ForwardFixture.h"

#include <QPointer>

using namespace pm;
using namespace pm::test;

namespace {

// Runs a ForwardTargetPickerState through forwardTo and compares three results: the request bodies
// the fake server recorded, the messages in the shared store, and the snackbar. SetUp builds a new
// picker from the fixture's ports for each test, and forward() gives it a message before waiting
// for the send. A parameterized subclass repeats the successful send for four message kinds. The
// other tests cover own messages, forwards stopped before any request, requests that fail, and a
// picker deleted while its request runs.
class ForwardToTest : public ForwardTest {
protected:
    void SetUp() override
    {
        ForwardTest::SetUp();
        picker = new ForwardTargetPickerState(ports());
    }
    void TearDown() override
    {
        // The picker goes before the base takes down what the ports were built on. When a test has
        // already deleted it, the QPointer is null and delete does nothing.
        delete picker;
        ForwardTest::TearDown();
    }
    // False stands both for a forward that failed and for a task that gave no result within the
    // limit, so tests expecting a failure also check the snackbar or the stored messages.
    bool forward(const ChatMessage &message, const ForwardTarget &to)
    {
        picker->setMessage(message);
        return awaitTask(picker->forwardTo(to), 10'000).value_or(false);
    }
    /// The copies the target room holds that point back at a forwarded message.
    static ChatMessageList copiesIn(const QString &roomKey)
    {
        ChatMessageList out;
        for (const ChatMessage &m : data().messagesFor(roomKey))
            if (m.forwardedMid())
                out << m;
        return out;
    }

    fake::MessageCenter &center() { return fake::MessageCenter::of(*server); }

    // Turns null by itself when a test deletes the picker during a request, so later checks and
    // TearDown never touch a dead object.
    QPointer<ForwardTargetPickerState> picker;
};

// A string comes back without quotes and anything else as its JSON dump. A missing field therefore
// compares as "null" and fails with readable text, where get<std::string>() would throw on it.
std::string str(const Json &v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

struct KindCase {
    const char *name;
    MessageType type;
    const char *contentType; // what the request says
};
void PrintTo(const KindCase &c, std::ostream *os) { *os << c.name; }

class ForwardKindsTest : public ForwardToTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ForwardKindsTest, SendsTheContentAndAddsASentCopyWithItsPreview)
{
    const KindCase &c = GetParam();
    // The text case has no media. The others carry a file hash that is expected again in the
    // request, the copy's preview and nowhere in the copy's text.
    const ChatMessage original = c.type == MessageType::text
        ? textMessage()
        : withMedia(textMessage(), c.type, QStringLiteral("9f86d081"), QStringLiteral("trip.bin"));
    // The clock is fixed so that time-based values can be compared exactly: the copy's timestamp
    // is this number, and its client mid is "c" followed by the number times 1000.
    clock().setNowMs(1'800'000'000'000);

    ASSERT_TRUE(forward(original, target(QStringLiteral("G5"), QStringLiteral("Hiking club"))));

    const QList<Json> bodies = sendBodies();
    ASSERT_EQ(bodies.size(), 1);
    const Json &body = bodies.front();
    EXPECT_EQ(str(body.value("recipient", Json())), "G5");
    EXPECT_EQ(str(body.value("content_type", Json())), c.contentType);
    // Both fields go out as -1 and not as 900, the id of the source message. The link back to the
    // source is checked only on the local copy.
    EXPECT_EQ(body.value("forwarded", Json()), Json(-1));
    EXPECT_EQ(body.value("quote", Json()), Json(-1));
    // Absent and null both pass. The client mid belongs to the local copy and must not reach the
    // server.
    EXPECT_TRUE(!body.contains("client_mid") || body.at("client_mid").is_null()) << body.dump();
    if (c.type == MessageType::text) {
        EXPECT_EQ(str(body.value("content", Json())), "see you at 8");
        EXPECT_TRUE(!body.contains("file_hash") || body.at("file_hash").is_null()) << body.dump();
    } else {
        // For media the hash travels twice, as content and as file_hash, and the original's text
        // is not sent. The local copy still keeps that text.
        EXPECT_EQ(str(body.value("content", Json())), "9f86d081");
        EXPECT_EQ(str(body.value("file_hash", Json())), "9f86d081");
    }

    const ChatMessageList copies = copiesIn(QStringLiteral("G5"));
    ASSERT_EQ(copies.size(), 1);
    const ChatMessage &copy = copies.front();
    EXPECT_EQ(copy.status(), MessageStatus::sent);
    EXPECT_TRUE(copy.mid().has_value());
    EXPECT_TRUE(copy.isMe());
    EXPECT_EQ(copy.senderUid(), uid);
    EXPECT_EQ(copy.text(), original.text());
    EXPECT_EQ(copy.type(), c.type);
    EXPECT_EQ(copy.contentType(), QStringLiteral("plain"));
    EXPECT_EQ(copy.timestampMs(), 1'800'000'000'000);
    EXPECT_EQ(copy.clientMid(), QStringLiteral("c1800000000000000"));
    // The local id stays the client mid even though the server id is already known at this point.
    EXPECT_EQ(copy.id(), copy.clientMid().value_or(QString()));
    EXPECT_EQ(copy.forwardedMid(), 900);
    EXPECT_FALSE(copy.quotePreview().has_value());
    ASSERT_TRUE(copy.forwardPreview());
    const MessagePreview &p = *copy.forwardPreview();
    EXPECT_EQ(p.mid, 900);
    EXPECT_EQ(p.senderUid, bob);
    EXPECT_EQ(p.senderName, QStringLiteral("Bob"));
    EXPECT_EQ(p.content, original.text());
    // Only the file kind is previewed as "file". Image and audio give "plain" here, although their
    // requests say "file" too.
    EXPECT_EQ(p.contentType, c.type == MessageType::file ? QStringLiteral("file") : QStringLiteral("plain"));
    // A text original has no media, so for it both sides must be empty.
    EXPECT_EQ(p.fileHash, original.media() ? original.media()->fileHash : std::nullopt);
    EXPECT_EQ(p.fileName, original.media() ? original.media()->fileName : std::nullopt);
    EXPECT_FALSE(p.isDeleted);
    EXPECT_FALSE(p.isMissing);

    // The server holds it as a message of its own kind, not as a forward.
    const auto where = fake::SyncRooms::of(*server).findMid(copy.mid().value_or(-1));
    ASSERT_TRUE(where);
    EXPECT_EQ(where->room, QStringLiteral("G5"));
    const Json stored = fake::SyncRooms::of(*server).message(where->room, where->seq).value_or(Json());
    EXPECT_EQ(str(stored.value("content_type", Json())), c.contentType);
    EXPECT_FALSE(stored.contains("forwarded")) << stored.dump();
    EXPECT_FALSE(stored.contains("client_mid")) << stored.dump();

    EXPECT_EQ(snackbar(), QStringLiteral("Forwarded"));
    EXPECT_FALSE(picker->sending());
}

INSTANTIATE_TEST_SUITE_P(Forward, ForwardKindsTest,
                         ::testing::Values(KindCase{"Text", MessageType::text, "plain"},
                                           KindCase{"Image", MessageType::image, "file"},
                                           KindCase{"Audio", MessageType::audio, "file"},
                                           KindCase{"File", MessageType::file, "file"}),
                         [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

TEST_F(ForwardToTest, OwnMessagesArePreviewedUnderTheUsersName)
{
    const ChatMessage mine = textMessage().copyWith({.senderName = QStringLiteral("old name")});
    ChatMessageData d = mine.data();
    d.isMe = true;
    // With the user's own uid and isMe set, the preview has to take its name from the account:
    // "alice", not the "old name" stored in the message.
    d.senderUid = uid;
    ASSERT_TRUE(forward(ChatMessage(d), target(carolKey, QStringLiteral("Carol"))));
    const ChatMessageList copies = copiesIn(carolKey);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.front().forwardPreview()->senderName, QStringLiteral("alice"));
    EXPECT_EQ(copies.front().forwardPreview()->senderUid, uid);
}

TEST_F(ForwardToTest, WithoutAccountOrServerIdNothingGoesAndNothingShows)
{
    ChatMessageData d = textMessage().data();
    d.mid.reset();
    struct Case {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"no account", [&] { picker->setPorts({.sender = [] { return std::optional<ForwardSender>(); }}); }},
        {"no server id", [&] { picker->setMessage(ChatMessage(d)); }},
        {"no message", [&] { picker->setMessage(std::nullopt); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ports and message are restored before each case, so arrange() takes away exactly one
        // thing.
        picker->setPorts(ports());
        picker->setMessage(textMessage());
        c.arrange();
        // The fallback is true, so a task that never finishes fails the check instead of passing
        // as a refusal.
        EXPECT_FALSE(awaitTask(picker->forwardTo(target(QStringLiteral("G5"), QStringLiteral("x")))).value_or(true));
        EXPECT_FALSE(picker->sending());
    }
    EXPECT_TRUE(sendBodies().isEmpty());
    EXPECT_FALSE(SnackbarService::instance().isVisible());
    EXPECT_TRUE(copiesIn(QStringLiteral("G5")).isEmpty());
}

TEST_F(ForwardToTest, AMergedForwardIsRefusedWithoutARequest)
{
    ChatMessageData d = textMessage().data();
    d.type = MessageType::mergedForward;
    d.contentType = QStringLiteral("redirect");
    d.text.clear();
    EXPECT_FALSE(forward(ChatMessage(d), target(QStringLiteral("G5"), QStringLiteral("x"))));
    EXPECT_TRUE(sendBodies().isEmpty());
    // Unlike a missing account or server id, which stays silent, this refusal is shown to the
    // user.
    EXPECT_EQ(snackbar(), QStringLiteral("Forward failed"));
    EXPECT_TRUE(copiesIn(QStringLiteral("G5")).isEmpty());
}

TEST_F(ForwardToTest, ARequestTheServerDoesNotTakeLeavesThePickerReady)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"no object", [&] { center().scriptSendReply(SecretReply::plain("True")); }},
        {"refused", [&] { center().setSendRestriction(uid, QStringLiteral("account_muted")); }},
        {"server error", [&] { center().scriptSendReply(SecretReply::plain("", 500)); }},
        {"request throws",
         [&] {
             ForwardPickerPorts p = ports();
             p.send = [](ForwardSendRequest) -> QCoro::Task<std::optional<ForwardReceipt>> {
                 throw std::runtime_error("socket gone");
                 // Never reached, but it makes the lambda a coroutine. The exception is then kept
                 // in the task and thrown where the task is awaited, not at the call.
                 co_return std::nullopt;
             };
             picker->setPorts(std::move(p));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        picker->setPorts(ports());
        // Undoes the "refused" case, whose restriction would otherwise still be set for the cases
        // after it.
        center().setSendRestriction(uid, QString());
        c.arrange();
        // Replaces the text left by the previous case, so "Forward failed" must come from this
        // one.
        SnackbarService::instance().show(QString());
        EXPECT_FALSE(forward(textMessage(), target(QStringLiteral("G5"), QStringLiteral("x"))));
        EXPECT_EQ(snackbar(), QStringLiteral("Forward failed"));
        EXPECT_FALSE(picker->sending());
    }
    EXPECT_TRUE(copiesIn(QStringLiteral("G5")).isEmpty());
    EXPECT_TRUE(fake::SyncRooms::of(*server).room(QStringLiteral("G5")).messages.empty());
    // Checked once after the loop, so it proves that at least one case logged the error, not each
    // of them.
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("ForwardTargetPicker.forwardTo failed")));
}

TEST_F(ForwardToTest, OneForwardAtATimeAndAClosedPageDropsTheReply)
{
    bool sendingSeen = false;
    int asked = 0;
    ForwardPickerPorts p = ports();
    // Counts confirmation requests. The tap made during the send must not lead to one, so the
    // count stays 0.
    p.confirm = [&](QString) -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    };
    picker->setPorts(p);
    server->secretRoute("/message/send", [&](const SecretCall &) {
        sendingSeen = picker && picker->sending();
        // A tap while the request runs is ignored; then the page closes before the reply.
        if (picker)
            picker->tapTarget(bobKey);
        // The reply below arrives for a picker that no longer exists, so the coroutine must notice
        // this after its wait and touch neither the store nor the snackbar.
        delete picker;
        return SecretReply::json({{"mid", 5000}});
    });
    picker->setMessage(textMessage());
    EXPECT_FALSE(
        awaitTask(picker->forwardTo(target(QStringLiteral("G5"), QStringLiteral("x"))), 10'000).value_or(true));
    EXPECT_TRUE(sendingSeen);
    EXPECT_EQ(asked, 0);
    // Gives late work a chance to run before the checks that nothing appeared.
    processEvents();
    EXPECT_TRUE(copiesIn(QStringLiteral("G5")).isEmpty());
    EXPECT_FALSE(SnackbarService::instance().isVisible());
    EXPECT_EQ(sendBodies().size(), 1);
}

} // namespace
