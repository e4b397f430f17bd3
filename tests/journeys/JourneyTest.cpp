// SPDX-License-Identifier: GPL-3.0-or-later
// The journeys: what a user does from the program's start, each a few steps against the fake
// server. A failure names the step it stopped at and leaves a screenshot under <build>/journeys/.
#include "Journey.h"
#include "AwaitTask.h"
#include "FakeServer.h"
#include "RealtimeTestClient.h"
#include "TestApp.h"
#include "core/Paths.h"

#include <QTemporaryDir>

namespace pm::test::journey {
namespace {

/// The world a journey meets: the server with the accounts the journey needs, and the other
/// users' own clients (signed in on the realtime socket as their apps would be).
struct World {
    fake::FakeServer server;
    qint64 alice = 0;
    qint64 bob = 0;
    std::map<qint64, std::unique_ptr<RealtimeTestClient>> clients;

    RealtimeTestClient *clientOf(qint64 uid, const QString &password)
    {
        auto &client = clients[uid];
        if (!client) {
            client = std::make_unique<RealtimeTestClient>(server.tcpPort(), false);
            if (!client->signIn(server.publicKeyPem(), RealtimeTestClient::passwordLogin(uid, password)))
                client.reset();
        }
        return client.get();
    }
};

// The first start, as any new installation meets it, up to the sign-in screen.
std::vector<Step> throughFirstStart()
{
    return {click(QStringLiteral("welcomeGetStarted")), click(QStringLiteral("appBarAction")),
            waitShown(QStringLiteral("loginScreen"))};
}

/// Signs in from the sign-in screen; the first time on this server the client asks to keep its key.
std::vector<Step> signIn(const QString &user, const QString &password, bool firstContact = true)
{
    std::vector<Step> steps{type(QStringLiteral("usernameField"), user),
                            type(QStringLiteral("passwordField"), password), click(QStringLiteral("loginButton"))};
    if (firstContact)
        steps.push_back(click(QStringLiteral("Save Key")));
    steps.push_back(waitShown(QStringLiteral("mainShell")));
    return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Step> signInJourney(World &w)
{
    Q_UNUSED(w);
    return throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"))
        + std::vector<Step>{waitShown(QStringLiteral("railItem_chat"))};
}

struct JourneyCase {
    const char *name;
    std::vector<Step> (*steps)(World &);
};

void PrintTo(const JourneyCase &c, std::ostream *os) { *os << c.name; }

const JourneyCase kJourneys[] = {
    {"SignIn", signInJourney},
};

class JourneyTest : public ::testing::TestWithParam<JourneyCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        paths::setHome(m_home.path());
        ASSERT_TRUE(world.server.start());
        world.alice = world.server.state().addAccount(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
        world.bob = world.server.state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob-1"));
    }

    QTemporaryDir m_home;
    World world;
};

TEST_P(JourneyTest, Holds)
{
    const std::vector<Step> steps = GetParam().steps(world);
    AppUnderTest app(world.server.httpUrl());
    app.start();
    const QString failure = run(app, QString::fromLatin1(GetParam().name), steps);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Journeys, JourneyTest, ::testing::ValuesIn(kJourneys),
                         [](const ::testing::TestParamInfo<JourneyCase> &info) { return info.param.name; });

} // namespace
} // namespace pm::test::journey
