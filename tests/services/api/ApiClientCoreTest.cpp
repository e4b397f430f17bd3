// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApiTestSupport.h"
#include "core/JsonType.h"

#include <QUrlQuery>

using namespace pm;
using namespace pm::test;

namespace {

// The client reports to the outside through probe hooks and signals; this fixture records those
// reports in counters and lists, so tests can check both what a request returned and whom it told.
class ApiClientCoreTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // The first hook tells the client whether a probe is running. The second stands in for the
        // banner: it counts the start and keeps the retry without running it, so a test decides
        // itself when the retry is sent.
        api().setProbeHooks({[this] { return probing; },
                             [this](std::function<QCoro::Task<bool>()> retry) {
                                 ++probesStarted;
                                 lastRetry = std::move(retry);
                             }});
        QObject::connect(&api(), &PmApiClient::requestSucceeded, [this] { ++successes; });
        QObject::connect(&api(), &PmApiClient::baseUrlResolved,
                         [this](bool, const QString &base) { transportChecks.append(base); });
        QObject::connect(&api(), &PmApiClient::serverStateCleared, [this] { ++fallbackCleared; });
    }

    /// Runs a request that is expected to fail; returns the failure.
    template <typename T>
    std::exception_ptr failure(QCoro::Task<T> task, std::function<void()> whileWaiting = {})
    {
        std::exception_ptr error;
        bool done = false;
        // A coroutine lambda that holds error, done and task by reference, so this frame must live
        // until done is set; hence the wait before returning.
        auto wrapper = [&]() -> QCoro::Task<void> {
            try {
                (void)co_await task;
            } catch (...) {
                error = std::current_exception();
            }
            // Set on success too. error is then null, which the callers check for before they
            // rethrow it, since rethrowing a null exception pointer is undefined.
            done = true;
        };
        // A QCoro task runs at once up to its first suspension, so whileWaiting meets a request
        // that is already under way.
        auto running = wrapper();
        if (whileWaiting)
            whileWaiting();
        EXPECT_TRUE(waitUntil([&] { return done; }, 10'000));
        return error;
    }

    int successes = 0;
    bool probing = false;
    int probesStarted = 0;
    std::function<QCoro::Task<bool>()> lastRetry;
    QStringList transportChecks;
    int fallbackCleared = 0;
};

TEST(ApiUrls, PathNormalisationAndQueries)
{
    // An empty path becomes the root; otherwise blanks are trimmed and a missing leading slash is
    // added.
    EXPECT_EQ(PmApiClient::normalizePath(QString()), QStringLiteral("/"));
    EXPECT_EQ(PmApiClient::normalizePath(QStringLiteral("  auth/login ")), QStringLiteral("/auth/login"));
    EXPECT_EQ(PmApiClient::normalizePath(QStringLiteral("/info")), QStringLiteral("/info"));

    const QString base = QStringLiteral("http://h:7001");
    EXPECT_EQ(PmApiClient::buildUrl(base, QStringLiteral("x"), Json::object()).toString(),
              QStringLiteral("http://h:7001/x"));
    const Json query = {{"n", nullptr}, {"two", 2}, {"yes", true}, {"list", {1, "a b"}}, {"t", "a&b=c"}};
    // The path brings a query of its own: keep=1 survives, while two=old is replaced by the value
    // 2 and not added beside it.
    const QUrl url = PmApiClient::buildUrl(base, QStringLiteral("/auth/uids?keep=1&two=old"), query);
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("keep")), QStringLiteral("1"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("two"), QUrl::FullyDecoded), QStringLiteral("2"));
    EXPECT_EQ(q.allQueryItemValues(QStringLiteral("two")).size(), 1);
    EXPECT_TRUE(q.hasQueryItem(QStringLiteral("n")));
    // A null stays in the query as an empty item; a list travels as its JSON text.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("n")), QString());
    EXPECT_EQ(q.queryItemValue(QStringLiteral("yes")), QStringLiteral("true"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("list"), QUrl::FullyDecoded), QStringLiteral("[1,\"a b\"]"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded), QStringLiteral("a&b=c"));
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("list=%5B1%2C%22a%20b%22%5D")));
}

TEST_F(ApiClientCoreTest, WithoutASavedListTheBuiltInServerIsUsedWithoutAProbe)
{
    EXPECT_EQ(await(api().baseUrl(), 1000), QStringLiteral("http://chat.pellmar.net:7001"));
    EXPECT_EQ(transportChecks, QStringList{QStringLiteral("http://chat.pellmar.net:7001")});
    select(entry(QStringLiteral(" spaced "), 1));
    api().clearCachedServerState();
    EXPECT_EQ(await(api().baseUrl(), 1000), QStringLiteral("http:// spaced :1"));
}

TEST_F(ApiClientCoreTest, HttpsIsTriedFirstAndFallsBackToHttp)
{
    // A real TLS listener whose certificate the client verifies for "localhost".
    select(entry(QStringLiteral("localhost"), server->httpsPort(), true));
    EXPECT_EQ(await(api().baseUrl()), server->httpsUrl(QStringLiteral("localhost")));
    EXPECT_EQ(server->requests().last().request.tls, true);

    // No HTTPS listener on that port: plain HTTP, and the notice hook sees the http base.
    select(entry(QStringLiteral("localhost"), server->httpPort(), true));
    api().clearCachedServerState();
    EXPECT_EQ(await(api().baseUrl()), server->httpUrl(QStringLiteral("localhost")));
    EXPECT_EQ(transportChecks.last(), server->httpUrl(QStringLiteral("localhost")));

    // HTTPS answers /info with 404: plain HTTP as well.
    server->route("GET", QStringLiteral("/info"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("gone", 404); });
    select(entry(QStringLiteral("localhost"), server->httpsPort(), true));
    api().clearCachedServerState();
    // The fallback changes the scheme and keeps the port, so the base here is http on the TLS
    // port.
    EXPECT_EQ(await(api().baseUrl()), QStringLiteral("http://localhost:%1").arg(server->httpsPort()));
    EXPECT_GE(fallbackCleared, 2);
}

TEST_F(ApiClientCoreTest, AnyStatusIsAResponseAndTellsTheBannerTheServerIsThere)
{
    server->route("GET", QStringLiteral("/boom"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("oops", 500); });
    const auto response = await(api().get(server->httpUrl() + QStringLiteral("/boom")));
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, QByteArray("oops"));
    // A 500 neither throws nor starts a probe: a server that answers with an error is still
    // reachable, and that is what requestSucceeded stands for.
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(probesStarted, 0);
}

TEST_F(ApiClientCoreTest, UserAgentIsTheProgramsAndFallsBackToTheBuiltInVersion)
{
    // The caller's own User-Agent is replaced by the program's, while X-Test goes through
    // untouched.
    HttpHeaders headers{{"User-Agent", "curl/8"}, {"X-Test", "1"}};
    (void)await(api().post(server->httpUrl() + QStringLiteral("/anything"), "{}", headers));
    const auto &sent = server->requests().last().request;
    EXPECT_EQ(sent.header("User-Agent"), QByteArray("Pellmar-Client/0.5.1 (official, qt-network, linux)"));
    EXPECT_EQ(sent.header("X-Test"), QByteArray("1"));
    // The version source gives nothing at this point, so the client logs a warning and uses its
    // built-in version.
    EXPECT_TRUE(logged(LogLevel::Warning, QStringLiteral("Failed to load package info")));

    api().setPackageVersionSource([] { return std::optional<QString>(QStringLiteral("9.9.9")); });
    server->expectRefusal(QStringLiteral("user_agent: debug-agent")); // not the client's: the server says no
    (void)await(api().get(server->httpUrl() + QStringLiteral("/info"), QStringLiteral("debug-agent")));
    // get() takes an agent as an argument, and that one does replace the program's.
    EXPECT_EQ(server->requests().last().request.header("User-Agent"), QByteArray("debug-agent"));
    EXPECT_TRUE(await(api().userAgent()).startsWith(QStringLiteral("Pellmar-Client/9.9.9 (")));
}

TEST_F(ApiClientCoreTest, PostTimesOutAfterFifteenSecondsAndStartsABannerProbe)
{
    server->route("POST", QStringLiteral("/slow"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r;
        // The server takes the request and never answers, so the client's timeout has to end it.
        r.hang = true;
        return r;
    });
    const auto error = failure(api().post(server->httpUrl() + QStringLiteral("/slow"), "{}", {}), [&] {
        ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/slow")) == 1; }));
        // One millisecond short of the limit nothing may have happened yet; the last one below
        // brings the timeout. Together they pin the limit exactly.
        advance(PmApiClient::kPostTimeoutMs - 1);
        processEvents();
        EXPECT_EQ(probesStarted, 0); // still waiting
        advance(1);
    });
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const NetworkFailure &f) {
        EXPECT_EQ(f.kind(), NetworkFailure::Kind::Timeout);
    } catch (...) {
        ADD_FAILURE() << "not a network failure";
    }
    EXPECT_EQ(probesStarted, 1);

    // While a probe runs, another failure starts none.
    probing = true;
    server.reset();
    // Nothing is expected to listen on port 1, so the connection is refused. The failure still
    // reaches the caller; what is held back is a second probe.
    EXPECT_TRUE(failure(api().get(QStringLiteral("http://127.0.0.1:1/info"))));
    EXPECT_EQ(probesStarted, 1);
}

TEST_F(ApiClientCoreTest, OnlyNetworkFailuresReachTheBanner)
{
    // Refused connection: a socket failure, reported.
    const auto refused = failure(api().get(QStringLiteral("http://127.0.0.1:1/info")));
    ASSERT_TRUE(refused);
    EXPECT_THROW(std::rethrow_exception(refused), NetworkFailure);
    EXPECT_EQ(probesStarted, 1);
    ASSERT_TRUE(lastRetry);

    // A certificate that does not name the host, and a URL that does not parse: not reported.
    AppHttpOverrides::install(
        AppHttpOverrides{IpOverrideMode::Complete, {}, {QStringLiteral("127.0.0.1"), server->httpsPort()}});
    // The override sends other.example to the fake server's TLS port. The client is reset after
    // the override is installed and again after it is removed, so that neither change meets a
    // client set up before it.
    api().resetHttpClient();
    const auto tls = failure(api().get(QStringLiteral("https://other.example/info")));
    AppHttpOverrides::install(std::nullopt);
    api().resetHttpClient();
    ASSERT_TRUE(tls);
    EXPECT_THROW(std::rethrow_exception(tls), HttpFailure);
    const auto bad = failure(api().get(QStringLiteral("not a url")));
    ASSERT_TRUE(bad);
    EXPECT_THROW(std::rethrow_exception(bad), HttpFailure);
    // Still the one probe of the refused connection: the certificate and URL failures come as
    // HttpFailure and start none.
    EXPECT_EQ(probesStarted, 1);

    // The probe handed to the banner checks /info of the current server.
    selectFakeServer();
    EXPECT_TRUE(await(lastRetry()));
}

TEST_F(ApiClientCoreTest, ProbesAnswerOnlyFor200)
{
    EXPECT_TRUE(await(api().probeUrl(server->httpUrl() + QStringLiteral("/info"))));
    EXPECT_FALSE(await(api().probeUrl(server->httpUrl() + QStringLiteral("/missing"))));
    EXPECT_FALSE(await(api().probeUrl(QStringLiteral("http://127.0.0.1:1/info"))));
    // Probes answer false for a 404 or a refused connection instead of throwing, and their failure
    // starts no banner probe; otherwise one probe could set off the next.
    EXPECT_EQ(probesStarted, 0);
    EXPECT_TRUE(await(api().probeServerEntry(entry(QStringLiteral("localhost"), server->httpsPort(), true))));
    EXPECT_FALSE(await(api().probeServerEntry(entry(QStringLiteral("127.0.0.1"), 1))));
    selectFakeServer();
    EXPECT_TRUE(await(api().probeServer()));
    EXPECT_EQ(await(api().fileUrl(QStringLiteral("abc"))), server->httpUrl() + QStringLiteral("/file/get_file/abc"));
}

TEST_F(ApiClientCoreTest, ResetFailsRequestsInFlightAndForgetsServerState)
{
    selectFakeServer();
    server->secretRoute(QStringLiteral("/test/ok"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    (void)await(api().postEncrypted(QStringLiteral("/test/ok"), Json::object(), 1, QStringLiteral("p")));
    (void)api().uploadClient();
    // The calls above filled the base URL and key caches and made the upload client. Unless these
    // are there first, finding them gone after the reset would prove nothing.
    ASSERT_TRUE(api().cachedBaseUrl());
    ASSERT_TRUE(api().hasCachedKey());

    server->route("GET", QStringLiteral("/hang"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r;
        r.hang = true;
        return r;
    });
    // Kept for comparing addresses; the reset replaces the client, so it must not be used through
    // this pointer afterwards.
    HttpClient *before = &api().httpClient();
    const auto error = failure(api().get(server->httpUrl() + QStringLiteral("/hang")), [&] {
        // The reset waits until the server has the request, so that it hits one in flight.
        ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/hang")) == 1; }));
        api().resetHttpClient();
    });
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const NetworkFailure &f) {
        EXPECT_EQ(f.kind(), NetworkFailure::Kind::Transport);
    } catch (...) {
        ADD_FAILURE() << "not a network failure";
    }
    EXPECT_NE(&api().httpClient(), before);
    EXPECT_FALSE(api().hasUploadClient());
    EXPECT_FALSE(api().cachedBaseUrl());
    EXPECT_FALSE(api().hasCachedKey());
    // The client works on after a reset: base URL and key are obtained again without any help from
    // the test.
    EXPECT_EQ(await(api().postEncrypted(QStringLiteral("/test/ok"), Json::object(), 1, QStringLiteral("p"))),
              QStringLiteral("True"));
}

} // namespace
