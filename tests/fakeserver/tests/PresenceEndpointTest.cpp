// SPDX-License-Identifier: GPL-3.0-or-later
// The fake server's /friend/presence, asked through the client's own envelope.
#include "RealtimeTestClient.h"
#include "services/api/ApiTestSupport.h"

using namespace pm;
using namespace pm::test;

namespace {

// Fills the fake server's presence table, then sends encrypted requests through the client's API
// as alice and compares the replies. Entry 4 is set and removed again in SetUp, so the tests can
// tell a removed uid from a listed one.
class PresenceEndpointTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("secret"));
        fake::setPresence(*server, 1, QStringLiteral("online"));
        fake::setPresence(*server, 2, QStringLiteral("hidden"));
        fake::setPresence(*server, 3, QStringLiteral("offline"));
        fake::setPresence(*server, 4, QStringLiteral("online"));
        fake::setPresence(*server, 4, QString()); // removed again
    }

    // Returns the raw reply text, so the tests also pin the order of its fields. Only the password
    // can be varied; the uid is alice's.
    QByteArray ask(const Json &fields, const QString &password = QStringLiteral("secret"))
    {
        return await(api().postEncrypted(QStringLiteral("/friend/presence"), fields, uid, password, true)).toUtf8();
    }

    qint64 uid = 0;
};

TEST_F(PresenceEndpointTest, AnswersTheWholeTableOrTheUidsAsked)
{
    EXPECT_EQ(ask(Json::object()), R"({"success":true,"presence":{"1":"online","2":"hidden","3":"offline"}})");
    // Only the uids asked that have an entry, as numbers or as text.
    const auto some = parseJson(QByteArrayLiteral(R"({"uids":[3,"1",4,999]})"));
    ASSERT_TRUE(some);
    // Entries follow the order asked, 3 before 1. Uid 4 was removed and 999 never set, so both are
    // left out.
    EXPECT_EQ(ask(*some), R"({"success":true,"presence":{"3":"offline","1":"online"}})");
    const auto none = parseJson(QByteArrayLiteral(R"({"uids":[]})"));
    // An empty list asks for nobody, unlike a missing one, which asks for the whole table.
    EXPECT_EQ(ask(*none), R"({"success":true,"presence":{}})");
}

TEST_F(PresenceEndpointTest, RefusesWrongCredentials)
{
    const auto reply = parseJson(ask(Json::object(), QStringLiteral("wrong")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("error", ""), "AUTH_FAILED");
    EXPECT_FALSE(reply->contains("presence"));
}

} // namespace
