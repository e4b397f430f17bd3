// SPDX-License-Identifier: GPL-3.0-or-later
// The journeys: what a user does from the program's start, each a few steps against the fake
// server. A failure names the step it stopped at and leaves a screenshot under <build>/journeys/.
// Each file of journeys keeps its own table (JourneyWorld.h); this one holds the sign-in.
#include "AwaitTask.h"
#include "JourneyWorld.h"
#include "TestApp.h"
#include "core/Paths.h"

namespace pm::test::journey {

RealtimeTestClient *World::clientOf(qint64 uid, const QString &password)
{
    auto &client = clients[uid];
    if (!client) {
        client = std::make_unique<RealtimeTestClient>(server.tcpPort(), false);
        if (!client->signIn(server.publicKeyPem(), RealtimeTestClient::passwordLogin(uid, password)))
            client.reset();
    }
    return client.get();
}

std::vector<Step> throughFirstStart()
{
    return {click(QStringLiteral("welcomeGetStarted")), click(QStringLiteral("appBarAction")),
            waitShown(QStringLiteral("loginScreen"))};
}

std::vector<Step> signIn(const QString &user, const QString &password, bool firstContact)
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

void JourneyTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    paths::setHome(m_home.path());
    ASSERT_TRUE(world.server.start());
    world.alice = world.server.state().addAccount(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
    world.bob = world.server.state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob-1"));
}

TEST_P(JourneyTest, Holds)
{
    const std::vector<Step> steps = GetParam().steps(world);
    AppUnderTest app(world.server.httpUrl());
    app.start();
    const QString failure = run(app, QString::fromLatin1(GetParam().name), steps);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

namespace {

std::vector<Step> signInJourney(World &)
{
    return throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"))
        + std::vector<Step>{waitShown(QStringLiteral("railItem_chat"))};
}

const JourneyCase kJourneys[] = {
    {"SignIn", signInJourney},
};

INSTANTIATE_TEST_SUITE_P(Journeys, JourneyTest, ::testing::ValuesIn(kJourneys), journeyName);

} // namespace
} // namespace pm::test::journey
