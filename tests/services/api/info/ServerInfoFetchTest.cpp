// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/ServerInfoFetch.h"
#include "core/JsonType.h"

#include "AwaitTask.h"
#include "InfoServerFixture.h"
#include "TestLog.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/info/SecurityNotice.h"
#include "services/api/info/ServerConnectionBanner.h"

using namespace pm;
using fake::FakeServer;
using fake::Request;
using fake::Response;
using Phase = ServerConnectionBanner::Phase;

namespace {

class ServerInfoFetchTest : public test::InfoServerTest {
protected:
    std::optional<ServerInfo> fetch()
    {
        const QString base = test::awaitTask(PmApiClient::instance().baseUrl(), 10'000).value_or(QString());
        auto result = test::awaitTask(api::fetchServerInfo(base), 10'000);
        EXPECT_TRUE(result);
        return result.value_or(std::nullopt);
    }
};

} // namespace

TEST_F(ServerInfoFetchTest, ReplyBecomesTheClientsInfoAndTheSwitches)
{
    server->info()["features"] = Json{{"forum", false}, {"chat", {{"group_create", false}}}};
    const auto info = fetch();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->server_name, u"Pellmar Fake Server");
    ASSERT_TRUE(PmApiClient::instance().serverInfo());
    EXPECT_EQ(PmApiClient::instance().serverInfo()->port_tcp, server->tcpPort());
    EXPECT_FALSE(FeatureFlags::instance().forum());
    EXPECT_FALSE(FeatureFlags::instance().groupCreate());
    EXPECT_TRUE(FeatureFlags::instance().sticker());
}

TEST_F(ServerInfoFetchTest, UnusableRepliesGiveNoneAndKeepTheLastInfo)
{
    server->info()["features"] = Json{{"presence", false}};
    ASSERT_TRUE(fetch());
    const auto kept = PmApiClient::instance().serverInfo();
    struct Case {
        Response reply;
        bool logs;
    };
    const Case cases[] = {{Response::json(Json{{"captcha", "true"}, {"features", Json::object()}}), true},
                          {Response::text("[]"), true},
                          {Response::text("not json"), true},
                          {Response::json(Json::object(), 500), false}};
    for (const Case &c : cases) {
        appLogger().clearRecent();
        server->route("GET", QStringLiteral("/info"),
                      [reply = c.reply](FakeServer &, const Request &) { return reply; });
        EXPECT_FALSE(fetch()) << c.reply.body.toStdString();
        EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("fetchServerInfo failed")), c.logs ? 1 : 0);
        EXPECT_EQ(PmApiClient::instance().serverInfo(), kept);
        EXPECT_FALSE(FeatureFlags::instance().presenceEnabled());
    }
}

TEST_F(ServerInfoFetchTest, HttpsEntryServedOverHttpRaisesTheFallbackNotice)
{
    selectServer(QString::number(server->httpPort()), true);
    // The HTTPS try meets a plain listener that never answers the handshake: its 5 s run out.
    std::optional<ServerInfo> info;
    bool done = false;
    auto body = [&]() -> QCoro::Task<void> {
        const QString base = co_await PmApiClient::instance().baseUrl();
        info = co_await api::fetchServerInfo(base);
        done = true;
    };
    auto running = body();
    // Keep moving the clock until the try has run out (the base URL is then worked out and
    // checked), however slow the machine; the GET of /info that follows runs on untouched time.
    auto &notice = SecurityNotice::instance();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (!notice.fallbackActive())
                clock().advance(PmApiClient::kProbeTimeoutMs);
            return notice.fallbackActive();
        },
        20'000));
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(info);
    EXPECT_TRUE(notice.fallbackActive());
    PmApiClient::instance().clearCachedServerState();
    EXPECT_FALSE(SecurityNotice::instance().fallbackActive());
}

TEST_F(ServerInfoFetchTest, BannerProbesInfoUntilTheServerAnswers)
{
    selectServer(closedPort());
    EXPECT_FALSE(fetch());
    auto &banner = ServerConnectionBanner::instance();
    EXPECT_EQ(banner.phase(), Phase::Connecting);
    ASSERT_TRUE(test::waitUntil([&] { return !banner.probing(); }));
    EXPECT_EQ(banner.phase(), Phase::Disconnected);

    // The server is back: a tap probes /info of the current server and shows connected for 2 s.
    selectServer(QString::number(server->httpPort()));
    PmApiClient::instance().clearCachedServerState();
    server->clearLog();
    ASSERT_TRUE(test::awaitVoid(banner.retry(), 10'000));
    EXPECT_EQ(server->count(QStringLiteral("/info")), 1);
    EXPECT_EQ(banner.phase(), Phase::Connected);
    advance(2000);
    EXPECT_EQ(banner.phase(), Phase::Hidden);
}

TEST_F(ServerInfoFetchTest, RequestsNameTheInstalledVersion)
{
    Logger::instance().clearRecent();
    ASSERT_TRUE(fetch());
    EXPECT_EQ(server->requests().last().request.header("User-Agent"),
              QByteArray("Pellmar-Client/" PM_VERSION " (official, qt-network, linux)"));
    for (const LogEntry &e : Logger::instance().recent())
        EXPECT_FALSE(e.message.contains(QStringLiteral("package info"))) << e.message.toStdString();
}
