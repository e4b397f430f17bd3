// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/authconfig/AuthConfigService.h"
#include "AwaitTask.h"
#include "TestApp.h"
#include "services/api/PmApiClient.h"

#include <QHttpServer>
#include <QTcpServer>
#include <QUrlQuery>

#include <QCoro/QCoroTimer>

using namespace pm;

// A stand-in external sign-in platform on loopback serving its configuration document.
class AuthConfigServiceTest : public test::AppTest {
protected:
    // The platform answers over real loopback sockets and some fetchers sleep on QCoro timers, so
    // time has to pass by itself here.
    bool useFakeClock() const override { return false; }
    QHttpServer platform;
    QTcpServer listener;
    int documentRequests = 0;
    // The route reads this member on each request, so assigning to it changes what the next fetch
    // of the document receives.
    QByteArray document =
        R"({"issuer":"pa","authorization_endpoint":"https://auth.test/a","ticket_endpoint":"https://auth.test/t",
                           "methods":[{"id":"gh","kind":"oauth"}],"response_modes":["loopback"]})";
    int infoCalls = 0;
    // Two different absences are told apart through this member: an empty optional means no server
    // information came, while a ServerInfo with an empty external_auth_url means the server names
    // no platform.
    std::optional<ServerInfo> info;

    void SetUp() override
    {
        AppTest::SetUp();
        platform.route("/.well-known/auth-config", [this] {
            ++documentRequests;
            return QHttpServerResponse("application/json", document);
        });
        // Listening comes first: bind() needs a server that already listens, and serverPort()
        // below has no port to report before that.
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        platform.bind(&listener);
        info = ServerInfo{};
        // The address ends in two slashes while the route starts with one, so the route is only
        // reached when the service drops the surplus slashes before adding its path.
        info->external_auth_url = QStringLiteral("http://127.0.0.1:%1//").arg(listener.serverPort());
        info->external_auth_providers = {ExternalAuthProvider{QStringLiteral("gh"), QStringLiteral("GitHub")}};
        // A coroutine lambda keeps its captures in the closure and not in the coroutine's frame,
        // so the closure must outlive each task started from it.
        fetcher = [this](QString) -> QCoro::Task<std::optional<ServerInfo>> {
            ++infoCalls;
            co_return std::optional<ServerInfo>(info); // a copy: co_return of a captured lvalue would move it out
        };
    }
    /// A load for the selected server with this test's server information.
    QCoro::Task<std::optional<AuthConfig>> load(bool force = false)
    {
        // The server address is the same in each call, so whether a repeated load fetches again
        // depends on force and on a load already under way.
        return AuthConfigService::instance().load(QStringLiteral("http://chat.test:7001"), force, fetcher);
    }
    AuthConfigService::InfoFetcher fetcher;
};

TEST_F(AuthConfigServiceTest, LoadsOnceAndForceLoadsAgain)
{
    auto &svc = AuthConfigService::instance();
    // Two optionals are nested here: the outer one, opened by value(), tells that the task ended,
    // the inner one whether it produced a configuration.
    auto c = test::awaitTask(load()).value();
    ASSERT_TRUE(c);
    EXPECT_TRUE(svc.hasMethods());
    EXPECT_TRUE(svc.supportsLoopback());
    EXPECT_EQ(svc.providers().size(), 1);
    EXPECT_EQ(documentRequests, 1);
    test::awaitTask(load());
    EXPECT_EQ(documentRequests, 1); // same platform, no force: kept
    test::awaitTask(load(true));
    EXPECT_EQ(documentRequests, 2);
    const auto start = svc.buildStartUrl(QStringLiteral("gh"), QStringLiteral("st"), QStringLiteral("http://chat"));
    ASSERT_TRUE(start);
    // The platform address ends in "//", yet the path starts with a single slash, so the surplus
    // slashes are dropped for start addresses as well.
    EXPECT_EQ(start->path(), QStringLiteral("/api/auth/oauth/gh/start"));
}

TEST_F(AuthConfigServiceTest, OverlappingLoadsShareOneFetch)
{
    // QCoro tasks start running when called, so both loads are under way before either is awaited.
    // The second one forces too, but joins the running load instead of starting another: both
    // counters end at 1.
    auto a = load(true);
    auto b = load(true);
    const auto ra = test::awaitTask(std::move(a)).value();
    const auto rb = test::awaitTask(std::move(b)).value();
    EXPECT_TRUE(ra && rb);
    EXPECT_EQ(infoCalls, 1);
    EXPECT_EQ(documentRequests, 1);
}

TEST_F(AuthConfigServiceTest, FailuresLeaveNoConfiguration)
{
    auto &svc = AuthConfigService::instance();
    ASSERT_TRUE(test::awaitTask(load()).value());
    // Only "enabled" is wrong here, a string where a boolean belongs. AuthConfig::fromJson throws
    // on that, but the service's caller gets an empty result, and the configuration loaded just
    // before is gone.
    document =
        R"({"issuer":"pa","authorization_endpoint":"a","ticket_endpoint":"t","methods":[{"id":"m","kind":"k","enabled":"yes"}]})";
    EXPECT_FALSE(test::awaitTask(load(true)).value());
    EXPECT_FALSE(svc.config());
    document = "{not json";
    EXPECT_FALSE(test::awaitTask(load(true)).value());

    // No server information keeps what there was; no platform address clears it.
    document = R"({"issuer":"pa","authorization_endpoint":"a","ticket_endpoint":"t"})";
    // A document without any methods still counts as a configuration. It gives the next step
    // something to keep.
    ASSERT_TRUE(test::awaitTask(load(true)).value());
    // The copy allows the server information to come back later with nothing but its platform
    // address blanked.
    const auto saved = info;
    info.reset();
    // The fetcher now answers with an empty optional. Even a forced load then returns the
    // configuration of the load before it.
    EXPECT_TRUE(test::awaitTask(load(true)).value());
    info = saved;
    info->external_auth_url = QString();
    EXPECT_FALSE(test::awaitTask(load(true)).value());
    EXPECT_FALSE(svc.hasAuthBase());
}

namespace {
// QCoro offers no way to end a task's frame early; a Task holds nothing but its coroutine handle.
template <typename T>
std::coroutine_handle<> &frameOf(QCoro::Task<T> &task)
{
    // The cast below reads the whole Task object as one handle. A Task that gained another data
    // member would stop the build here.
    static_assert(sizeof(QCoro::Task<T>) == sizeof(std::coroutine_handle<>));
    return *reinterpret_cast<std::coroutine_handle<> *>(&task);
}
} // namespace

TEST_F(AuthConfigServiceTest, AJoiningCallerWhoseFrameIsGoneIsNeverAnswered)
{
    // The server information arrives from the event loop, which runs only once the frame is gone.
    fetcher = [this](QString) -> QCoro::Task<std::optional<ServerInfo>> {
        // Counting before the sleep records each start of the fetcher, whether or not its caller
        // is still there at the end.
        ++infoCalls;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return std::optional<ServerInfo>(info);
    };
    // Three callers wait on one load: the first starts it, the other two join, one with force and
    // one without.
    auto first = load(true);
    auto joining = load(true);
    auto last = load(false);
    // The joining caller's frame ends while it waits; the load's answer must not reach it.
    frameOf(joining).destroy();
    // The Task's destructor acts on whatever handle it still holds, so the handle is cleared to
    // keep it off the destroyed frame.
    frameOf(joining) = nullptr;
    // The event loop runs from here on, so the 1 ms sleep ends and the answer goes out only after
    // the joining frame was destroyed.
    const auto a = test::awaitTask(std::move(first)).value();
    const auto c = test::awaitTask(std::move(last)).value();
    EXPECT_TRUE(a && c);
    EXPECT_EQ(infoCalls, 1);
    EXPECT_EQ(documentRequests, 1);
    // A later load is a new one.
    EXPECT_TRUE(test::awaitTask(load(true)).value());
    // The count moves from 1 to 2, which shows that the finished load is no longer joined.
    EXPECT_EQ(infoCalls, 2);
}

TEST_F(AuthConfigServiceTest, AnErrorOfTheLoadReachesEveryCaller)
{
    fetcher = [this](QString) -> QCoro::Task<std::optional<ServerInfo>> {
        ++infoCalls;
        // The sleep lets both callers join before the exception is thrown; without a suspension
        // the first load would fail before the second began.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        throw std::runtime_error("info source broke");
    };
    auto a = load();
    auto b = load();
    // The exception travels through the shared load and out of awaitTask, once for each caller,
    // though the fetcher ran a single time.
    EXPECT_THROW(test::awaitTask(std::move(a)), std::runtime_error);
    EXPECT_THROW(test::awaitTask(std::move(b)), std::runtime_error);
    EXPECT_EQ(infoCalls, 1);
}

TEST(ServerBrandingTest, LogoIsResolvedAgainstTheBaseWithAVersionParameter)
{
    // An empty url means that no address may come out for this logo.
    struct Case {
        const char *base;
        const char *logo;
        std::optional<QString> url;
    };
    // The version passed is 7. A relative logo is trimmed and joined to the base, and v=7 goes
    // behind an existing query: " assets/logo.png?size=2 " ends in "?size=2&v=7". A v already
    // present is replaced, so "size=2&v=1" becomes "size=2&v=7". A logo starting with "//" takes
    // its scheme from the base.
    const Case cases[] = {
        {"https://chat.test:7001", "/avatar/logo.png", QStringLiteral("https://chat.test:7001/avatar/logo.png?v=7")},
        {"https://chat.test:7001", "logo.png", QStringLiteral("https://chat.test:7001/logo.png?v=7")},
        {"http://chat.test:7001", " assets/logo.png?size=2 ",
         QStringLiteral("http://chat.test:7001/assets/logo.png?size=2&v=7")},
        {"https://chat.test", "https://cdn.test/l.png?size=2&v=1", QStringLiteral("https://cdn.test/l.png?size=2&v=7")},
        {"https://chat.test", "//cdn.test/l.png", QStringLiteral("https://cdn.test/l.png?v=7")},
        {"https://chat.test", "HTTP://cdn.test/l.png", QStringLiteral("http://cdn.test/l.png?v=7")},
        // Nothing but web addresses.
        {"https://chat.test", "file:///etc/passwd", std::nullopt},
        {"https://chat.test", "qrc:/Pellmar/assets/logo.png", std::nullopt},
        {"https://chat.test", "javascript:alert(1)", std::nullopt},
        {"https://chat.test", "   ", std::nullopt},
    };
    for (const Case &c : cases) {
        ServerInfo info;
        info.default_asset_urls.insert(QStringLiteral("logo"), QString::fromUtf8(c.logo));
        EXPECT_EQ(ServerBrandingService::logoUrlFor(QString::fromUtf8(c.base), info, 7), c.url) << c.logo;
    }
    // Without server information there is no logo to resolve, whatever the base is.
    EXPECT_FALSE(ServerBrandingService::logoUrlFor(QStringLiteral("https://chat.test"), std::nullopt, 7));
}
