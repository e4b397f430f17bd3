// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/realtime/GroupMembersApi.h"

#include "core/Json.h"
#include "endpoints/GroupMembersEndpoints.h"
#include "services/api/ApiTestSupport.h"

// Checks how a group's member list is fetched and read: the calls go to a fake server holding one
// group, and the reply reader is also fed hand-written JSON. The fixture sets up the accounts, the
// group and its enter hint before each test, and the tests then ask as one of those accounts
// through a helper that waits for the reply. Fetching hands back raw JSON or nothing, and reading
// turns that JSON into rows, a hint and a role lookup. The QString printer lets GoogleTest show
// readable text when an expectation fails.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

constexpr qint64 kGid = 5;

class GroupMembersApiTest : public test::ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // The logger is shared by the whole process, so TearDown has to turn its echo back on for
        // tests that run later.
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        alice = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("pw-alice"));
        bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        carol = server->state().addAccount(QStringLiteral("carol"), QStringLiteral("pw-carol"));
        // The capital in bob's role shows where case is kept and where it is folded. The third
        // entry has no account behind it and an empty role, and carol is left out so that she can
        // act as the outsider.
        fake::setGroupMembers(*server, kGid,
                              {{alice, QStringLiteral("owner")}, {bob, QStringLiteral("Admin")}, {kNoAccount, {}}});
        // The spaces and the newline around the hint are there to show that the reader trims it.
        fake::setGroupEnterHint(*server, kGid, QStringLiteral("  Be kind.\n"));
    }
    void TearDown() override
    {
        ApiTest::TearDown();
        Logger::instance().setEchoToStderr(true);
    }

    static std::optional<Json> members(qint64 uid, const QString &password, qint64 gid = kGid)
    {
        return await(api::getGroupMembers(uid, password, gid));
    }
    // The parse result is dereferenced unchecked, so the text must be valid JSON, even where its
    // shape is one the reader refuses.
    static std::optional<api::GroupMembersReading> reading(const char *json)
    {
        return api::readGroupMembers(*json::parse(QString::fromUtf8(json)));
    }

    static constexpr qint64 kNoAccount = 99'999;
    qint64 alice = 0;
    qint64 bob = 0;
    qint64 carol = 0;
};

TEST_F(GroupMembersApiTest, AMemberGetsTheMembersTheirRolesAndTheEnterHint)
{
    const std::optional<Json> reply = members(bob, QStringLiteral("pw-bob"));
    ASSERT_TRUE(reply);
    const QList<fake::LoggedRequest> sent = server->requestsTo(QStringLiteral("/group/members"));
    // This stops the test before sent[0] is touched if no request was logged.
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(sent[0].inner);
    EXPECT_EQ(sent[0].inner->at("gid"), kGid);
    EXPECT_EQ(sent[0].inner->at("uid"), bob);

    const std::optional<api::GroupMembersReading> read = api::readGroupMembers(*reply);
    ASSERT_TRUE(read);
    // Rows keep the role as the server wrote it, "Admin", while roleOf below gives "admin". A uid
    // without an account gets a name built from its number, and its empty role becomes no role.
    const QList<api::GroupMemberRow> expected = {
        {alice, QStringLiteral("alice"), QStringLiteral("owner")},
        {bob, QStringLiteral("bob"), QStringLiteral("Admin")},
        {kNoAccount, QStringLiteral("User 99999"), std::nullopt},
    };
    EXPECT_EQ(read->members, expected);
    EXPECT_EQ(read->enterHint, QStringLiteral("Be kind."));
    EXPECT_EQ(read->roleOf(bob), QStringLiteral("admin"));
    // A listed member without a role and a uid missing from the list give the same answer, so
    // roleOf alone can't tell whether someone is a member.
    EXPECT_EQ(read->roleOf(kNoAccount), std::nullopt);
    EXPECT_EQ(read->roleOf(carol), std::nullopt);
}

TEST_F(GroupMembersApiTest, EveryFailureGivesNoReply)
{
    const struct {
        const char *what;
        qint64 uid;
        QString password;
        qint64 gid;
        // Left empty, the fake server answers by its own rules; set, this reply replaces its
        // handler. The loop does not take a handler away again, so the rows without a reply must
        // come first.
        std::optional<fake::SecretReply> reply;
    } cases[] = {
        {"wrong password", alice, QStringLiteral("nope"), kGid, {}},
        {"not a member", carol, QStringLiteral("pw-carol"), kGid, {}},
        {"unknown group", alice, QStringLiteral("pw-alice"), 6, {}},
        {"not JSON", alice, QStringLiteral("pw-alice"), kGid, fake::SecretReply::plain("{\"members\":")},
        {"a list", alice, QStringLiteral("pw-alice"), kGid, fake::SecretReply::json(Json::array())},
        {"plain text", alice, QStringLiteral("pw-alice"), kGid, fake::SecretReply::plain("False")},
        {"server failure", alice, QStringLiteral("pw-alice"), kGid, fake::SecretReply::plain("oops", 500)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reply) {
            const fake::SecretReply reply = *c.reply;
            // The handler captures its own copy of the reply, so it does not depend on the loop's
            // local variable.
            server->secretRoute(QStringLiteral("/group/members"), [reply](const fake::SecretCall &) { return reply; });
        }
        EXPECT_EQ(members(c.uid, c.password, c.gid), std::nullopt);
    }
}

TEST_F(GroupMembersApiTest, TheReaderKeepsWhatNamesAUserAndFallsBackForTheRest)
{
    // A uid counts as a number, as digits in a string or as 14.0, but it must be above zero.
    // Entries without such a uid, or that are no objects, are dropped without failing the rest. An
    // empty or non-string name falls back to "User 13", and a non-string role to none.
    const auto read = reading(R"({"members":[
        {"uid":12,"username":"ann","role":"OWNER"},
        {"uid":"13","username":""},
        {"uid":14.0,"username":7,"role":3},
        {"uid":0,"username":"zero"},
        {"uid":-3},
        {"uid":"x"},
        {"username":"nobody"},
        [15],
        "16"
    ],"settings":{"enter_hint":"  hi  "}})");
    ASSERT_TRUE(read);
    const QList<api::GroupMemberRow> expected = {
        {12, QStringLiteral("ann"), QStringLiteral("OWNER")},
        {13, QStringLiteral("User 13"), std::nullopt},
        {14, QStringLiteral("User 14"), std::nullopt},
    };
    EXPECT_EQ(read->members, expected);
    EXPECT_EQ(read->roleOf(12), QStringLiteral("owner"));
    EXPECT_EQ(read->enterHint, QStringLiteral("hi"));

    // The members array decides whether a reply is read at all. The hint is optional: when it is
    // missing, not a string or under settings that are no object, it is just empty.
    const struct {
        const char *json;
        bool read;
        QString hint;
    } cases[] = {
        {R"({"members":[]})", true, QString()},
        {R"({"members":[],"settings":{"enter_hint":5}})", true, QString()},
        {R"({"members":[],"settings":"enter_hint"})", true, QString()},
        {R"({"settings":{"enter_hint":"hi"}})", false, QString()},
        {R"({"members":{"uid":1}})", false, QString()},
        {R"([{"uid":1}])", false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto r = reading(c.json);
        ASSERT_EQ(r.has_value(), c.read);
        if (r) {
            EXPECT_EQ(r->enterHint, c.hint);
        }
    }
}

} // namespace
