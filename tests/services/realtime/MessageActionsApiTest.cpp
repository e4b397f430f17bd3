// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/realtime/MessageActionsApi.h"
#include "MessageApiFixture.h"

using namespace pm;
using namespace pm::test;

namespace {

/// Group 50: bob owns it, carol is an admin, alice a member; dave is outside. sam is a site
/// admin and root the server's root user, neither in the group.
class MessageActionsApiTest : public MessageApiTest {
protected:
    // The base SetUp must run first: it selects the fake server and creates alice, bob and carol,
    // whose uids the group below is built from.
    void SetUp() override
    {
        MessageApiTest::SetUp();
        dave = account(QStringLiteral("dave"));
        sam = account(QStringLiteral("sam"));
        root = account(QStringLiteral("root"));
        // Site roles are set apart from group roles, so the tests can tell a site admin's rights
        // from those of a group admin such as carol.
        center().setSiteRole(sam, QStringLiteral("admin"));
        center().setSiteRole(root, QStringLiteral("root"));
        server->state().table(QStringLiteral("groups"))["50"] = {{"creator", bob}, {"members", {bob, carol, alice}}};
        center().setGroupRole(kGid, carol, QStringLiteral("admin"));
    }
    // Passwords come from the table that account() fills. A uid that was not created through it
    // yields an empty string.
    [[nodiscard]] QString pw(qint64 uid) const { return passwords.value(uid); }

    static constexpr qint64 kGid = 50;
    // The room key of group kGid. Sending takes this form while the pin and essence calls take the
    // number, so the two must change together.
    static inline const QString kGroup = QStringLiteral("G50");
    qint64 dave = 0;
    qint64 sam = 0;
    qint64 root = 0;
};

} // namespace

// Each case sends a new message, tries the recall and then looks at the stored copy, so both the
// reply and the lasting effect are checked for allowed and refused recalls.
TEST_F(MessageActionsApiTest, RecallIsForTheSenderTheGroupsManagersAndSiteAdmins)
{
    struct Case {
        const char *name;
        qint64 sender;
        // The room as the sender names it: for a direct message that is the key of the other
        // person.
        QString room;
        qint64 recaller;
        bool allowed;
    };
    // In a direct chat the site roles count only for someone who takes part in it. sam may recall
    // what bob wrote to sam, but not what bob wrote to alice.
    const QList<Case> cases{
        {"own direct message", alice, userRoomKey(bob), alice, true},
        {"the peer's direct message", bob, userRoomKey(alice), alice, false},
        {"the peer's direct message, by a site admin", bob, userRoomKey(sam), sam, true},
        {"the peer's direct message, by root", bob, userRoomKey(root), root, true},
        {"a site admin outside the chat", bob, userRoomKey(alice), sam, false},
        {"own group message", alice, kGroup, alice, true},
        {"a member's message, by the owner", alice, kGroup, bob, true},
        {"a member's message, by a group admin", alice, kGroup, carol, true},
        {"the owner's message, by a member", bob, kGroup, alice, false},
        {"someone outside the group", alice, kGroup, dave, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new message for each case keeps an earlier recall from deciding a later one.
        const qint64 mid = sent(c.sender, c.room, QStringLiteral("to recall"));
        const std::optional<Json> recalled = await(api::recallMessage(c.recaller, pw(c.recaller), mid), 20'000);
        // This holds for refused recalls too, since the request is logged either way. The
        // credentials are already taken out, which leaves mid alone.
        EXPECT_EQ(bodyKeys(QStringLiteral("/message/recall")), std::vector<std::string>{"mid"});
        // This must be an ASSERT: the lines after it dereference the reply whenever the case is
        // allowed.
        ASSERT_EQ(recalled.has_value(), c.allowed);
        const auto where = rooms().findMid(mid);
        ASSERT_TRUE(where);
        const Json stored = *rooms().message(where->room, where->seq);
        // A refused recall must leave the stored message unmarked, not just answer with a failure.
        EXPECT_EQ(stored.contains("deleted_at"), c.allowed);
        if (!c.allowed)
            continue;
        EXPECT_EQ(recalled->at("mid"), mid);
        EXPECT_EQ(recalled->at("deleted_by"), c.recaller);
        EXPECT_TRUE(recalled->at("deleted_at").is_number());
        EXPECT_FALSE(recalled->contains("content")) << "a recall hands out no content";
        // The history holds the recall event after it, so sync tells every member.
        const auto event = rooms().message(where->room, where->seq + 1);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->at("content_type"), "event");
        // The same caller was allowed a moment ago, so this refusal comes from the message's state
        // and not from the caller's rights.
        EXPECT_FALSE(await(api::recallMessage(c.recaller, pw(c.recaller), mid), 20'000)) << "recalled twice";
    }
    EXPECT_FALSE(await(api::recallMessage(alice, pw(alice), 999'999), 20'000)) << "no such message";
}

// The original can be had only after a recall, and then only by root, who is not even in the
// group. The question asked before the recall shows that root's role alone is not enough.
TEST_F(MessageActionsApiTest, TheRecalledOriginalIsForRootOnly)
{
    const qint64 mid = sent(alice, kGroup, QStringLiteral("what I said"));
    EXPECT_FALSE(await(api::getRecalledOriginal(root, pw(root), mid), 20'000)) << "not recalled yet";
    ASSERT_TRUE(await(api::recallMessage(alice, pw(alice), mid), 20'000));
    // In turn the message's own sender, the group's owner and a site admin: none of these roles
    // opens the recalled text.
    for (const qint64 asker : {alice, bob, sam}) {
        SCOPED_TRACE(asker);
        EXPECT_FALSE(await(api::getRecalledOriginal(asker, pw(asker), mid), 20'000));
    }
    const std::optional<Json> original = await(api::getRecalledOriginal(root, pw(root), mid), 20'000);
    ASSERT_TRUE(original);
    EXPECT_EQ(bodyKeys(QStringLiteral("/message/recalled_original")), std::vector<std::string>{"mid"});
    // The text outlives the recall on the server, although the recall's own reply leaves it out.
    EXPECT_EQ(original->at("content"), "what I said");
    EXPECT_EQ(original->at("sender_uid"), alice);
    EXPECT_EQ(original->at("content_type"), "plain");
}

TEST_F(MessageActionsApiTest, OnlyManagersPinAndUnpin)
{
    const qint64 first = sent(bob, kGroup, QStringLiteral("one"));
    const qint64 second = sent(carol, kGroup, QStringLiteral("two"));
    // carol may pin in the group and takes part in this direct chat, so when her attempt to pin it
    // is refused below, only the message's room can be the reason.
    const qint64 elsewhere = sent(carol, userRoomKey(bob), QStringLiteral("direct"));
    EXPECT_FALSE(await(api::pinMessage(alice, pw(alice), kGid, first), 20'000)) << "a member";
    EXPECT_TRUE(await(api::pinMessage(carol, pw(carol), kGid, first), 20'000));
    EXPECT_EQ(bodyKeys(QStringLiteral("/group/pin_message")), (std::vector<std::string>{"gid", "mid"}));
    // Pinning again succeeds but adds no second entry: the list read below still holds two pins
    // after three successful calls.
    EXPECT_TRUE(await(api::pinMessage(carol, pw(carol), kGid, first), 20'000)) << "pinned already";
    EXPECT_TRUE(await(api::pinMessage(bob, pw(bob), kGid, second), 20'000));
    EXPECT_FALSE(await(api::pinMessage(dave, pw(dave), kGid, second), 20'000)) << "not a member";
    EXPECT_FALSE(await(api::pinMessage(sam, pw(sam), kGid, second), 20'000)) << "a site admin outside the group";
    EXPECT_FALSE(await(api::pinMessage(carol, pw(carol), kGid, elsewhere), 20'000)) << "not in this group";

    // A plain member may read the pins. They come in the order they were made, so carol's pin of
    // the first message stands before bob's.
    QList<PinnedMessage> pins = await(api::getPinnedMessages(alice, pw(alice), kGid), 20'000);
    EXPECT_EQ(bodyKeys(QStringLiteral("/group/pinned_messages")), std::vector<std::string>{"gid"});
    // The checks below and the unpin calls index into this list, so the test has to stop here if
    // its size is wrong.
    ASSERT_EQ(pins.size(), 2);
    EXPECT_EQ(pins[0].messageId, first);
    EXPECT_EQ(pins[0].pinnedByUid, carol);
    EXPECT_GT(pins[0].createdAt, 0);
    EXPECT_EQ(pins[1].messageId, second);
    // This call returns a plain list, so an outsider's refusal looks the same as a group without
    // pins.
    EXPECT_TRUE(await(api::getPinnedMessages(dave, pw(dave), kGid), 20'000).isEmpty());

    EXPECT_FALSE(await(api::unpinMessage(alice, pw(alice), kGid, pins[0].pinId), 20'000)) << "a member";
    // Unpinning goes by the pin's own id, taken from the list, and not by the mid that was used
    // for pinning.
    EXPECT_TRUE(await(api::unpinMessage(carol, pw(carol), kGid, pins[0].pinId), 20'000));
    EXPECT_EQ(bodyKeys(QStringLiteral("/group/unpin_message")), (std::vector<std::string>{"gid", "pin_id"}));
    // bob owns the group and may unpin, as his next call shows, so this fails only because carol
    // has already removed the pin.
    EXPECT_FALSE(await(api::unpinMessage(bob, pw(bob), kGid, pins[0].pinId), 20'000)) << "gone already";
    EXPECT_TRUE(await(api::unpinMessage(bob, pw(bob), kGid, pins[1].pinId), 20'000));
    EXPECT_TRUE(await(api::getPinnedMessages(alice, pw(alice), kGid), 20'000).isEmpty());
}

// Adding and removing need a manager, while a member may query. The steps build on each other: the
// expected lists depend on which adds and removes succeeded before them.
TEST_F(MessageActionsApiTest, EssenceIsManagedByManagersAndQueriedByMembers)
{
    const qint64 first = sent(bob, kGroup, QStringLiteral("one"));
    const qint64 second = sent(alice, kGroup, QStringLiteral("two"));
    EXPECT_FALSE(await(api::addEssence(alice, pw(alice), kGid, first), 20'000)) << "a member";
    EXPECT_TRUE(await(api::addEssence(carol, pw(carol), kGid, first), 20'000));
    EXPECT_EQ(bodyKeys(QStringLiteral("/group/add_essence")), (std::vector<std::string>{"gid", "mid"}));
    EXPECT_TRUE(await(api::addEssence(carol, pw(carol), kGid, second), 20'000));
    EXPECT_FALSE(await(api::addEssence(dave, pw(dave), kGid, first), 20'000));
    EXPECT_FALSE(await(api::removeEssence(alice, pw(alice), kGid, first), 20'000)) << "a member";
    // The ids come in the order they were added, and the flag says whether essence is enabled for
    // the group.
    EXPECT_EQ(await(api::queryEssence(alice, pw(alice), kGid), 20'000), (EssenceQueryResult{{first, second}, true}));
    // The count runs over all requests logged so far, so this line has to stay ahead of the later
    // queries.
    EXPECT_EQ(server->requestsTo(QStringLiteral("/group/query_essence")).size(), 1);

    // Unlike a pin, an essence entry is removed by its message's mid; there is no separate id.
    EXPECT_TRUE(await(api::removeEssence(bob, pw(bob), kGid, first), 20'000));
    EXPECT_EQ(bodyKeys(QStringLiteral("/group/remove_essence")), (std::vector<std::string>{"gid", "mid"}));
    EXPECT_EQ(await(api::queryEssence(bob, pw(bob), kGid), 20'000), (EssenceQueryResult{{second}, true}));

    // Switching the feature off stops even an admin from adding, yet what was stored stays
    // readable. The query still lists the second message, now with the flag false.
    center().setEssenceEnabled(kGid, false);
    EXPECT_FALSE(await(api::addEssence(carol, pw(carol), kGid, first), 20'000));
    EXPECT_EQ(await(api::queryEssence(alice, pw(alice), kGid), 20'000), (EssenceQueryResult{{second}, false}));

    // Emptying the log first ties the error looked for below to this one failed query.
    Logger::instance().clearRecent();
    EXPECT_FALSE(await(api::queryEssence(dave, pw(dave), kGid), 20'000));
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("queryEssence failed")));
}

// Probes the limit from both sides: 101 messages are refused and 100 are accepted. The refusals
// between them each break one other condition with a short list, so size can't be what stops them.
TEST_F(MessageActionsApiTest, AMergedForwardTakesUpToAHundredMessagesTheCallerCanSee)
{
    QList<qint64> mids;
    // Even numbers come from bob and odd ones from alice, so the forward mixes two senders. The
    // index in the text lets the order be checked afterwards.
    for (int i = 0; i < 101; ++i)
        mids.append(sent(i % 2 ? alice : bob, kGroup, QStringLiteral("line %1").arg(i)));
    const qint64 hidden = sent(bob, userRoomKey(carol), QStringLiteral("between bob and carol"));
    // A direct room is named by the other person, so this means the chat with carol for whoever
    // sends, be it alice or dave.
    const QString target = userRoomKey(carol);

    EXPECT_FALSE(await(api::redirectMessages(alice, pw(alice), target, mids, api::newClientMid()), 20'000))
        << "101 messages";
    EXPECT_FALSE(await(api::redirectMessages(alice, pw(alice), target, {mids[0], hidden}, api::newClientMid()), 20'000))
        << "a message of a chat alice is not in";
    EXPECT_FALSE(await(api::redirectMessages(dave, pw(dave), target, {mids[0]}, api::newClientMid()), 20'000))
        << "someone outside the group";
    EXPECT_FALSE(
        await(api::redirectMessages(alice, pw(alice), QStringLiteral("G77"), {mids[0]}, api::newClientMid()), 20'000))
        << "a group alice is not in";

    // The refused attempts each used a new id of their own, so the stored count checked below
    // belongs to the accepted forward alone.
    const QString clientMid = api::newClientMid();
    const QList<qint64> hundred = mids.mid(0, 100);
    const std::optional<Json> reply = await(api::redirectMessages(alice, pw(alice), target, hundred, clientMid),
                                            20'000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyKeys(QStringLiteral("/message/redirect")),
              (std::vector<std::string>{"recipient", "mids", "client_mid"}));
    EXPECT_EQ(lastBody(QStringLiteral("/message/redirect"))["mids"].size(), 100u);

    // One merged-forward message in the target chat that the client reads back whole.
    const auto where = rooms().findMid(reply->at("mid").get<qint64>());
    ASSERT_TRUE(where);
    // The target key is relative to the sender, so it has to be resolved from alice's side before
    // it can be compared with the stored room.
    EXPECT_EQ(where->room, rooms().resolve(target, alice));
    EXPECT_EQ(center().storedCount(clientMid), 1);
    // The stored JSON is read with carol's uid, that of the receiving side, so this covers what
    // the recipient's client makes of it.
    const std::optional<ChatMessage> merged = ChatMessage::fromServerJson(*rooms().message(where->room, where->seq),
                                                                          carol);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->type(), MessageType::mergedForward);
    ASSERT_TRUE(merged->mergedForward());
    EXPECT_EQ(merged->mergedForward()->messages.size(), 100);
    EXPECT_EQ(merged->mergedForward()->messages[1].content, QStringLiteral("line 1"));
    EXPECT_EQ(merged->mergedForward()->sourceRoomId, kGroup);
}

// A recall counts only when success is the boolean true and message is an object. The string
// "true", a missing success or a message that is mere text each make the reply no result.
TEST(MessageActionsReplyTest, RecallRepliesNeedSuccessAndAMessageObject)
{
    // The empty optional in the last row stands for a call that got no reply at all.
    const QList<std::pair<std::optional<QString>, bool>> cases{
        {QStringLiteral(R"({"success":true,"message":{"mid":1,"deleted_at":1767225600.25}})"), true},
        {QStringLiteral(R"({"success":true,"message":"gone"})"), false},
        {QStringLiteral(R"({"success":true})"), false},
        {QStringLiteral(R"({"success":"true","message":{"mid":1}})"), false},
        {QStringLiteral(R"({"message":{"mid":1}})"), false},
        {QStringLiteral("True"), false},
        {std::nullopt, false},
    };
    for (const auto &[reply, read] : cases) {
        SCOPED_TRACE(reply.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(api::readRecallReply(reply).has_value(), read);
    }
}

TEST(MessageActionsReplyTest, PinnedListsReadWholeOrNotAtAll)
{
    // Kept without brackets so that the same pin can stand alone in a good list and next to a
    // broken entry in a bad one.
    const QString pin = QStringLiteral(
        R"({"pin_id":3,"message_id":70,"group_id":5,"pinned_by_uid":9,"created_at":1767225600.5})");
    const QList<PinnedMessage> one = api::readPinnedMessages(QLatin1Char('[') + pin + QLatin1Char(']'));
    ASSERT_EQ(one.size(), 1);
    // The values are the pin's id, its message, who pinned it and when, with the fraction kept.
    // The group id 5 is in the reply but not in the result.
    EXPECT_EQ(one[0], (PinnedMessage{3, 70, 9, 1767225600.5}));

    // One bad entry drops the whole list: the first text holds a complete pin and one with nothing
    // but an id, and still reads as empty. The others are an object in place of a list and text
    // that breaks off.
    for (const QString &bad : {QLatin1Char('[') + pin + QStringLiteral(R"(,{"pin_id":4}])"),
                               QStringLiteral(R"({"error":"not_group_member"})"), QStringLiteral("[1")}) {
        SCOPED_TRACE(bad.toStdString());
        // Cleared in each round, or the entry logged for an earlier text would satisfy the check
        // for a later one.
        Logger::instance().clearRecent();
        EXPECT_TRUE(api::readPinnedMessages(bad).isEmpty());
        // An empty result alone could also mean that there are no pins, so the log entry is what
        // proves the text was rejected.
        const auto log = Logger::instance().recent();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LogEntry &e) {
            return e.message == QLatin1String("getPinnedMessages parse failed");
        }));
    }
    EXPECT_TRUE(api::readPinnedMessages(std::nullopt).isEmpty());
    EXPECT_TRUE(api::readPinnedMessages(QStringLiteral("[]")).isEmpty());
}

TEST(MessageActionsReplyTest, EssenceRepliesAndMergedForwardReplies)
{
    // Ids are cut to whole numbers, 4.8 to 4, and a missing or null flag means enabled. A string
    // id, a number too large for qint64, a flag of another type or an error member refuses the
    // whole reply, even when a usable list stands beside it.
    const QList<std::pair<const char *, std::optional<EssenceQueryResult>>> essence{
        {R"({"essence":[3,4.8],"essence_enabled":false})", EssenceQueryResult{{3, 4}, false}},
        {R"({"essence":[]})", EssenceQueryResult{{}, true}},
        {R"({"essence":[1],"essence_enabled":null})", EssenceQueryResult{{1}, true}},
        {R"({"essence":[1,"2"]})", std::nullopt},
        {R"({"essence":[1e300]})", std::nullopt},
        {R"({"essence":[1],"essence_enabled":"no"})", std::nullopt},
        {R"({"essence_enabled":true})", std::nullopt},
        {R"({"essence":[1],"error":"not_group_member"})", std::nullopt},
        {R"([1,2])", std::nullopt},
    };
    for (const auto &[text, result] : essence) {
        SCOPED_TRACE(text);
        EXPECT_EQ(api::readEssenceReply(QString::fromLatin1(text)), result);
        if (result) {
            // Accepted results must survive toJson and fromJson unchanged, including the cases
            // where the flag was filled in by default.
            EXPECT_EQ(EssenceQueryResult::fromJson(result->toJson()), result) << "reads its own form back";
        }
    }
    EXPECT_FALSE(api::readEssenceReply(std::nullopt));

    // A merged forward the server refused is no success, whatever else the reply holds.
    EXPECT_TRUE(api::readRedirectReply(QStringLiteral(R"({"success":true,"mid":5})")));
    // An object that says nothing about success still counts as accepted. An explicit false is
    // refused, as is a reply that is no object or no reply at all.
    EXPECT_TRUE(api::readRedirectReply(QStringLiteral(R"({})")));
    EXPECT_FALSE(api::readRedirectReply(QStringLiteral(R"({"success":false,"error":"too_many_messages"})")));
    EXPECT_FALSE(api::readRedirectReply(QStringLiteral("True")));
    EXPECT_FALSE(api::readRedirectReply(std::nullopt));
}
