// SPDX-License-Identifier: GPL-3.0-or-later
// The loopback receiver of the system-browser sign-in and its PKCE values, over real sockets.
#include "screens/auth/external/LoopbackReceiver.h"
#include "ExternalSignInSupport.h"
#include "TestApp.h"
#include "screens/auth/external/Pkce.h"

#include <QRandomGenerator>

#include <QRegularExpression>
#include <algorithm>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the loopback receiver with raw bytes over real sockets, then checks its request parser
// and the PKCE values on their own. The fixture binds a receiver and starts a coroutine that waits
// for a ticket and leaves the outcome in `answer` and `finished`. The tests send requests to the
// bound port and run the event loop until that outcome is there, so startWaiting() has to come
// before any request that should be answered. The three texts here are what the tests look for in
// the returned pages.
const QString kSuccess = QStringLiteral("已完成授权，可以关闭本页面并返回 Pellmar Client 客户端");
const QString kMismatch = QStringLiteral("该响应不对应，请回到客户端重试！");
const QString kNoTicket = QStringLiteral("授权未返回票据，请重新登录！");

// The waiting coroutine writes straight into the members of this fixture, so it must not resume
// once the fixture is gone; TearDown() sees to that order.
class LoopbackReceiverTest : public AppTest {
protected:
    /// A receiver on free ports, waiting for "S"; the wait's answer lands in `answer`.
    void startWaiting(const QString &state = QStringLiteral("S"))
    {
        receiver = LoopbackReceiver::bind(freePorts(5));
        ASSERT_TRUE(receiver);
        answer.reset();
        finished = false;
        tasks().push_back(waitFor(state));
        processEvents();
    }
    // The state is taken by value so that the coroutine frame owns its copy: the wait goes on
    // after startWaiting() and its argument are gone.
    QCoro::Task<void> waitFor(QString state)
    {
        // `finished` is set only after the answer is stored, so a test that sees it true can read
        // `answer` at once.
        answer = co_await receiver->waitForTicket(std::move(state));
        finished = true;
    }
    // Holds the started tasks while the test goes on. The vector is static and outlives each
    // fixture, which is why TearDown() has to empty it.
    static std::vector<QCoro::Task<void>> &tasks()
    {
        static std::vector<QCoro::Task<void>> t;
        return t;
    }
    void TearDown() override
    {
        // The receiver goes first and the events are run after it, so a wait that ends with the
        // receiver can still write to live members. Only then are the tasks dropped.
        receiver.reset();
        processEvents();
        tasks().clear();
        AppTest::TearDown();
    }
    [[nodiscard]] quint16 port() const { return receiver->port(); }
    // Counts the clients whose connection has been closed. The cast matches the unsigned size() it
    // is subtracted from; the count cannot exceed that size, so the difference does not wrap.
    static size_t dropped(const std::vector<std::unique_ptr<RawClient>> &clients)
    {
        return size_t(std::count_if(clients.begin(), clients.end(), [](const auto &c) { return c->closed(); }));
    }

    std::unique_ptr<LoopbackReceiver> receiver;
    std::optional<QString> answer;
    // Needed beside `answer`, which is empty both while the wait runs and after it ended without a
    // ticket.
    bool finished = false;
};

TEST_F(LoopbackReceiverTest, TakesTheFirstFreePortOfItsList)
{
    const QList<quint16> ports = freePorts(5);
    // With ports[0] held here, bind() has to move on to ports[1], and the redirect address must
    // name the port really taken rather than the first of the list.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, ports[0]));
    auto r = LoopbackReceiver::bind(ports);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->port(), ports[1]);
    EXPECT_EQ(r->redirectUri(), QStringLiteral("http://127.0.0.1:%1/auth/callback").arg(ports[1]));

    // All five held: no receiver.
    std::vector<std::unique_ptr<QTcpServer>> held;
    // mid(2) yields ports 2, 3 and 4 of the list; `busy` still holds 0 and `r` holds 1. Once `r`
    // gives up its port and a plain server takes it, none of the five is left.
    for (quint16 p : ports.mid(2)) {
        held.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(held.back()->listen(QHostAddress::LocalHost, p));
    }
    r.reset(); // frees ports[1] ...
    held.push_back(std::make_unique<QTcpServer>());
    ASSERT_TRUE(held.back()->listen(QHostAddress::LocalHost, ports[1]));
    EXPECT_FALSE(LoopbackReceiver::bind(ports));
    EXPECT_EQ(LoopbackReceiver::defaultPorts(), (QList<quint16>{53683, 53684, 53685, 53686, 53687}));
}

TEST_F(LoopbackReceiverTest, WrongPathsAndStatesAnswerWithoutEndingTheWait)
{
    startWaiting();
    struct Case {
        QByteArray request;
        int status;
        QString page;
    };
    // The path must match exactly, so a trailing slash is a 404. A state that is missing,
    // different or in another letter case gets the mismatch page with status 200, and a line that
    // is no request gets 400. None of these may end the wait, or a stray request could cut off a
    // sign-in that is still running.
    const Case cases[] = {
        {get("/favicon.ico"), 404, QStringLiteral("Not Found")},
        {get("/auth/callback/?state=S&ticket=T"), 404, QStringLiteral("Not Found")},
        {get("/auth/callback?state=X&ticket=T"), 200, kMismatch},
        {get("/auth/callback?ticket=T"), 200, kMismatch},
        {get("/auth/callback?state=s&ticket=T"), 200, kMismatch},
        {"GARBAGE\r\n\r\n", 400, QStringLiteral("Bad Request")},
    };
    for (const Case &c : cases) {
        const RawExchange got = rawRequest(port(), c.request);
        EXPECT_EQ(got.status(), c.status) << c.request.toStdString();
        EXPECT_TRUE(QString::fromUtf8(got.reply).contains(c.page)) << c.request.toStdString();
        EXPECT_TRUE(got.reply.contains("Content-Type: text/html; charset=utf-8"));
    }
    processEvents();
    EXPECT_FALSE(finished);

    // Any method counts alike; the right state with a ticket ends the wait with it.
    const RawExchange ok = rawRequest(port(), get("/auth/callback?state=S&ticket=tk%2F1", "POST"));
    EXPECT_EQ(ok.status(), 200);
    // The body starts four bytes after the start of the blank-line mark, as "\r\n\r\n" is four
    // bytes long.
    const QString page = QString::fromUtf8(ok.reply.mid(ok.reply.indexOf("\r\n\r\n") + 4));
    EXPECT_TRUE(page.contains(kSuccess));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(page.contains(QStringLiteral("lang=\"zh-CN\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Pellmar</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("#0f1115")));
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The ticket is percent-decoded on the way: "tk%2F1" in the request becomes "tk/1".
    EXPECT_EQ(answer, QStringLiteral("tk/1"));

    // Over: later requests are not answered.
    const RawExchange late = rawRequest(port(), get("/auth/callback?state=S&ticket=T2"));
    EXPECT_TRUE(late.closed);
    EXPECT_TRUE(late.reply.isEmpty());
}

TEST_F(LoopbackReceiverTest, EmptyTicketIsRefusedAndEndsTheWaitWithNone)
{
    startWaiting();
    // The state is right here, so unlike a wrong state this request does end the wait, with no
    // ticket to hand over.
    const RawExchange got = rawRequest(port(), get("/auth/callback?state=S&ticket="));
    EXPECT_EQ(got.status(), 400);
    EXPECT_TRUE(QString::fromUtf8(got.reply).contains(kNoTicket));
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(LoopbackReceiverTest, FirstOfTwoTicketsWins)
{
    startWaiting();
    RawClient first(port(), get("/auth/callback?state=S&ticket=one"));
    RawClient second(port(), get("/auth/callback?state=S&ticket=two"));
    // Waiting for both connections to close as well makes sure that both replies are complete
    // before they are compared.
    ASSERT_TRUE(waitUntil([&] { return finished && first.closed() && second.closed(); }));
    // Whichever request the receiver read first was answered with success; the other not at all.
    const bool firstWon = first.result().status() == 200;
    EXPECT_EQ(answer, firstWon ? QStringLiteral("one") : QStringLiteral("two"));
    EXPECT_TRUE((firstWon ? second : first).result().reply.isEmpty());
}

TEST_F(LoopbackReceiverTest, NoCallbackEndsTheWaitAfter180SecondsOnTheClock)
{
    startWaiting();
    // The request line breaks off inside the query, so this connection is still open and
    // unanswered when the time runs out.
    RawClient halfSent(port(), "GET /auth/callback?state=S&tic");
    processEvents();
    // Checks both sides of the limit: after 179'999 ms the wait still runs, and one more makes
    // 180'000 ms and ends it. The test clock is moved by hand, so no real time has to pass.
    clock().advance(179'999);
    processEvents();
    EXPECT_FALSE(finished);
    clock().advance(1);
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(answer, std::nullopt);
    // The half-sent request is dropped unanswered, and so is anything later.
    ASSERT_TRUE(waitUntil([&] { return halfSent.closed(); }));
    EXPECT_TRUE(halfSent.result().reply.isEmpty());
    EXPECT_TRUE(rawRequest(port(), get("/auth/callback?state=S&ticket=T")).reply.isEmpty());
    EXPECT_TRUE(receiver->isListening()); // bound until the flow closes it
    receiver->close();
    EXPECT_FALSE(receiver->isListening());
}

TEST_F(LoopbackReceiverTest, ClosingAnswersARunningWaitWithNone)
{
    startWaiting();
    receiver->close();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(LoopbackReceiverTest, HangingConnectionsGiveWayToTheCallback)
{
    startWaiting();
    // More half-sent requests than the receiver keeps: the oldest are dropped to make room.
    std::vector<std::unique_ptr<RawClient>> hanging;
    // Opens twice as many connections as the receiver keeps. After each one the loop waits until
    // no more than kMaxConnections are open, so the surplus is dropped step by step and at least
    // half of them are gone at the end.
    for (int i = 0; i < 2 * LoopbackReceiver::kMaxConnections; ++i) {
        hanging.push_back(std::make_unique<RawClient>(port(), "GET /auth/callback?state=S&tic"));
        ASSERT_TRUE(waitUntil([&] { return hanging.size() - dropped(hanging) <= LoopbackReceiver::kMaxConnections; }));
    }
    processEvents();
    EXPECT_FALSE(finished);
    const RawExchange ok = rawRequest(port(), get("/auth/callback?state=S&ticket=T"));
    EXPECT_EQ(ok.status(), 200);
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(answer, QStringLiteral("T"));
    // The first ones gave way unanswered; none of them was answered.
    EXPECT_TRUE(hanging.front()->closed());
    for (auto &c : hanging)
        EXPECT_TRUE(c->result().reply.isEmpty());
}

TEST_F(LoopbackReceiverTest, ThousandRandomAndBrokenRequestsThenTheRightCallback)
{
    startWaiting(QStringLiteral("right-state"));
    // The fixed seed gives the same requests on each run, so a failure can be repeated.
    QRandomGenerator rng(35);
    const QList<QByteArray> methods = {"GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS", "G@T", "", "\x01"};
    // None of these joins the exact path with the exact state: they are near misses such as
    // "callbackx", a doubled slash, an absolute address or "right-statex". Adding a fully matching
    // one would end the wait early and break the test.
    const QList<QByteArray> paths = {"/",
                                     "/auth/callback",
                                     "/auth/callback?state=wrong&ticket=x",
                                     "/auth/callback?state=&ticket=x",
                                     "/auth/callbackx?state=right-state&ticket=x",
                                     "/favicon.ico",
                                     "/%00%ff",
                                     "//auth/callback?state=right-state&ticket=x",
                                     "http://evil/auth/callback?state=right-state&ticket=x",
                                     "/auth/callback?state=right-statex&ticket=x"};
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 1000; ++i) {
        QByteArray bytes;
        // Draws 0 to 4. The values 0, 1 and 2 have a case each, while 3 and 4 share the default,
        // so about two in five requests are built from the lists above.
        switch (rng.bounded(5)) {
        case 0: // random bytes
            for (int n = int(rng.bounded(200)); n > 0; --n)
                bytes += char(rng.bounded(256));
            break;
        case 1: // half-sent request line
            // Keeps 0 to 19 bytes, so a client may also connect and send nothing at all.
            bytes = get(paths[rng.bounded(paths.size())]).left(int(rng.bounded(20)));
            break;
        case 2: // a huge head
            bytes = "GET /auth/callback?state=" + QByteArray(int(rng.bounded(9000, 20000)), 'a') + " HTTP/1.1\r\n\r\n";
            break;
        default: bytes = get(paths[rng.bounded(paths.size())], methods[rng.bounded(methods.size())]);
        }
        clients.push_back(std::make_unique<RawClient>(port(), bytes, rng.bounded(4) == 0));
        // True at i = 49, 99 and so on up to 949, which clears 19 batches. The last 50 clients,
        // 950 to 999, are left alone so that some may still be open when the right callback
        // arrives. The condition below never holds, which turns the wait into a short pause for
        // the receiver to work through the batch.
        if (i % 50 == 49 && i < 950) {
            // A browser gives up on what hangs: at most one batch stays open at a time.
            waitUntil([&] { return false; }, 30);
            for (auto &c : clients)
                c->abort();
            clients.clear();
        }
    }
    processEvents();
    EXPECT_FALSE(finished);
    const RawExchange ok = rawRequest(port(), get("/auth/callback?state=right-state&ticket=the-ticket"));
    EXPECT_EQ(ok.status(), 200);
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(answer, QStringLiteral("the-ticket"));
    // Nothing more is answered: every connection still open is dropped without a reply.
    for (auto &c : clients) {
        // A client that already has a reply was answered during the wait and is passed over. One
        // that is open with nothing received must be closed now that the wait has ended.
        if (!c->closed() && c->result().reply.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return c->closed(); })) << "a connection stayed open";
        }
    }
    for (auto &c : clients)
        c->abort();
}

TEST(LoopbackParser, ReadsOnlyWholeWellFormedRequestLines)
{
    using loopback::HeadStatus;
    struct Case {
        QByteArray bytes;
        HeadStatus status;
        QByteArray target;
    };
    // A bare "\n" ends a line as well as "\r\n". A head without its blank line is incomplete, as
    // more bytes may follow, but the last case is malformed although it has no end either: its
    // five bytes plus kMaxHeadBytes exceed the limit. The target stays empty unless the head is
    // complete.
    const Case cases[] = {
        {"GET /a?b=c HTTP/1.1\r\nHost: x\r\n\r\n", HeadStatus::complete, "/a?b=c"},
        {"GET /a HTTP/1.0\n\n", HeadStatus::complete, "/a"},
        {"GET /a HTTP/1.1\r\nHost: x\r\n", HeadStatus::incomplete, {}},
        {"", HeadStatus::incomplete, {}},
        {"GET  /a HTTP/1.1\r\n\r\n", HeadStatus::malformed, {}},
        {"GET /a\r\n\r\n", HeadStatus::malformed, {}},
        {"GET a HTTP/1.1\r\n\r\n", HeadStatus::malformed, {}},
        {"G(T /a HTTP/1.1\r\n\r\n", HeadStatus::malformed, {}},
        {"GET /a\x7f HTTP/1.1\r\n\r\n", HeadStatus::malformed, {}},
        {"GET /a HTTP/1.1 x\r\n\r\n", HeadStatus::malformed, {}},
        {"GET /" + QByteArray(loopback::kMaxHeadBytes, 'a'), HeadStatus::malformed, {}},
    };
    for (const Case &c : cases) {
        const loopback::ParsedHead parsed = loopback::parseHead(c.bytes);
        EXPECT_EQ(parsed.status, c.status) << c.bytes.left(60).toStdString();
        EXPECT_EQ(parsed.head.target, c.target) << c.bytes.left(60).toStdString();
    }
}

TEST(Pkce, LengthsAlphabetAndTheRfcVector)
{
    // The alphabet of URL-safe base64, without the "=" padding, so the values can stand in a query
    // as they are.
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    for (int i = 0; i < 50; ++i) {
        const PkceChallenge p = PkceChallenge::generate();
        EXPECT_EQ(p.verifier.size(), 64);
        // A SHA-256 digest has 32 bytes, which base64 writes as 44 characters including one "=";
        // without the padding 43 remain.
        EXPECT_EQ(p.challenge.size(), 43);
        EXPECT_EQ(p.state.size(), 32);
        for (const QString &v : {p.verifier, p.challenge, p.state})
            EXPECT_TRUE(urlSafe.match(v).hasMatch()) << v.toStdString();
        EXPECT_EQ(p.challenge, PkceChallenge::challengeOf(p.verifier));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(newExternalAuthState()).hasMatch());
    }
    // RFC 7636, appendix B.
    EXPECT_EQ(PkceChallenge::challengeOf(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // Two calls must not give the same verifier, since each sign-in needs its own secret.
    EXPECT_NE(PkceChallenge::generate().verifier, PkceChallenge::generate().verifier);
}

} // namespace
