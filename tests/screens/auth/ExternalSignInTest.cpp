// SPDX-License-Identifier: GPL-3.0-or-later
// The external sign-in of the login screen against the fake platform: the system browser with
// the loopback hand-back (the browser is a real HTTP client), the in-app page's and the manual
// entry's tickets, the exchange, the external session and its rollback.
#include "ExternalSignInSupport.h"
#include "LoginTestSupport.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "screens/auth/LoginState.h"
#include "services/api/session/ExternalLogin.h"
#include "shell/alerts/SnackbarService.h"

#include <QRegularExpression>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the login state through whole external sign-ins against a fake server that also plays the
// authorization platform, with a recording hook in place of the system browser. The fixture
// answers the state's prompts (channel picker, manual entry, web page) from values a test sets
// beforehand, and logs prompts and route changes in one event list, so order can be checked as
// well as outcome. Tests steer the platform through its tables, then compare the snackbar text,
// the requests the server logged and the global AuthState. A table test at the end checks the
// mapping of server codes without a flow.
const QString kNetwork = QStringLiteral("Network error, please try again");
const QString kExchangeFailed = QStringLiteral("Could not exchange the ticket for a login token. Please retry.");
const QString kNoLoopback = QStringLiteral("This authorization server cannot hand the result back automatically");

// The router and the login state are built anew for each test, while AuthState, SnackbarService
// and the platform registry are reached through instance(). A test that runs several sign-ins
// therefore has to log out and clear the snackbar itself between them.
class ExternalSignInTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The server info names the fake's own HTTP address as the external platform, so the
        // authorize page and the ticket exchange are served and logged by the same fake. It has to
        // be in place before a flow starts.
        server->info()["external_auth_url"] = server->httpUrl().toStdString();
        platform()["uid"] = uid;
        auto hook = std::make_unique<BrowserHook>(platform::names::kUrlLauncher);
        // The bare pointer is taken before ownership moves to the registry. It stays usable only
        // while the channel is registered there, and the test must not delete it.
        browser = hook.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("UrlLauncherPlugin"))
            .registerChannel(std::move(hook));
        appRouter = std::make_unique<router::AppRouter>(false, false, [] { return sessionEnvironment(); });
        LoginPorts ports;
        // Saves the server key at once, without a dialog. The event marks where the prompt came in
        // relation to the picker and the route changes.
        ports.firstConnect = [this](LoginState *, QString) -> QCoro::Task<RsaFirstConnectChoice> {
            events.append(QStringLiteral("key prompt"));
            co_return RsaFirstConnectChoice::save;
        };
        // freePorts() holds all its listeners until it returns, so the five ports differ from each
        // other and are released before the flow binds one. The copy is kept because tests compare
        // the redirect address with the first port and occupy the whole list.
        ports.loopbackPorts = freePorts(5);
        loopbackPorts = ports.loopbackPorts;
        state = std::make_unique<LoginState>(ports);
        state->setRouter(appRouter.get());
        // A lambda connected without a context object runs directly, so the picker is answered
        // before the signal returns to the flow. `channel` is read at that moment, which lets a
        // test change it between runs; -1 plays a picker closed without a choice.
        QObject::connect(state.get(), &LoginState::channelPickerRequested, [this] {
            events.append(QStringLiteral("picker"));
            state->answerChannelPicker(channel);
        });
        // `withOpen` tells the entry that follows a browser attempt, where the authorization page
        // can be opened again, from the one chosen in the picker. Without a `manualAnswer` the
        // entry stays open until the test calls answerManualEntry() itself.
        QObject::connect(state.get(), &LoginState::manualEntryRequested, [this](bool withOpen) {
            events.append(withOpen ? QStringLiteral("manual with open") : QStringLiteral("manual"));
            manualStatesSeen.append(state->browserWaitGeneration());
            if (manualAnswer)
                state->answerManualEntry(manualAnswer());
        });
        QObject::connect(state.get(), &LoginState::webPageRequested,
                         [this](const QUrl &url, const QStringList &hosts, const QString &title) {
                             events.append(QStringLiteral("web page"));
                             // Recorded before the answer is given, so the page is in the list
                             // even if the answer lets the flow run on at once.
                             webPages.append({url, hosts, title});
                             if (webAnswer)
                                 webAnswer(url);
                         });
        // Route changes share the list with the prompts, which lets a test show that the key was
        // settled before the router moved.
        QObject::connect(appRouter.get(), &router::AppRouter::locationChanged,
                         [this] { events.append(QStringLiteral("go ") + appRouter->location()); });
        // The service outlives a single test. An empty message removes any text left over, so a
        // later check for an empty snackbar speaks for this test alone.
        SnackbarService::instance().show(QString());
    }
    void TearDown() override
    {
        // The state was given a bare pointer to the router, so it has to go first. Both are gone
        // before the base class takes down its own part.
        state.reset();
        appRouter.reset();
        LoginTest::TearDown();
    }
    // Hands out a reference to the live table, not a copy: a key set or erased here changes what
    // the platform answers from then on.
    Json &platform() { return server->state().table(QStringLiteral("authplatform")); }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    // Waits until the flow has ended, so it suits only flows whose prompts are answered by the
    // fixture. Tests that act in the middle of a wait call startExternalSignIn() instead. A failed
    // ASSERT returns from run() alone, and the test goes on to its own checks.
    void run(const QString &provider = {}) { ASSERT_TRUE(awaitVoid(state->runExternalSignIn(provider), 30'000)); }
    /// A ticket the platform's bridge page shows (what a user would copy), for the given state.
    QString bridgeTicket(const QString &forState = QStringLiteral("x"))
    {
        // The manager owns its replies, so the wait below has to finish before this function
        // returns; destroying the manager earlier would take the unfinished reply with it.
        QNetworkAccessManager nam;
        const auto page = fetchLikeABrowser(
            nam,
            QUrl(server->httpUrl() + QStringLiteral("/authorize?client_id=pellmar&response_mode=bridge&state=")
                 + forState));
        EXPECT_TRUE(waitUntil([&] { return page->done; }, 10'000));
        const auto m =
            QRegularExpression(QStringLiteral("<p id=\"ticket\">([^<]+)</p>")).match(QString::fromUtf8(page->body));
        // Without a match this is an empty string, so a page that shows no ticket comes to light
        // in the caller's sign-in checks.
        return m.captured(1);
    }
    // The log covers the whole test. A test with several flows compares with the count it took
    // before the flow.
    [[nodiscard]] QList<fake::LoggedRequest> exchanges() const { return server->requestsTo(QStringLiteral("/ticket")); }
    // Compares with the expected user, so a session of somebody else would not count as signed in.
    [[nodiscard]] bool signedIn() const { return AuthState::instance().uid() == uid; }

    std::unique_ptr<router::AppRouter> appRouter;
    std::unique_ptr<LoginState> state;
    BrowserHook *browser = nullptr;
    QList<quint16> loopbackPorts;
    int channel = int(ExternalAuthChannel::systemBrowser);
    std::function<QString()> manualAnswer;
    std::function<void(const QUrl &)> webAnswer;
    QStringList events;
    QList<qint64> manualStatesSeen;
    struct Page {
        QUrl url;
        QStringList hosts;
        QString title;
    };
    QList<Page> webPages;
};

TEST_F(ExternalSignInTest, BrowserFlowRunsTheWholeRedirectOverLoopbackAndSignsIn)
{
    // The default channel is the system browser. The hook fetches the launched address and follows
    // the platform's redirect into the receiver while run() waits, so the callback arrives without
    // further help from the test.
    run();
    ASSERT_EQ(browser->launched.size(), 1);
    EXPECT_EQ(browser->modes[0], platform::LaunchMode::ExternalApplication);
    const QUrlQuery authorize(browser->launched[0]);
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("response_mode")), QStringLiteral("loopback"));
    // The redirect is an address inside an address, so it is compared fully decoded. The first
    // port of the list is expected because nothing occupies it.
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1:%1/auth/callback").arg(loopbackPorts[0]));
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("target"), QUrl::FullyDecoded),
              *PmApiClient::instance().cachedBaseUrl());
    // The browser landed on the receiver's success page.
    ASSERT_TRUE(waitUntil([&] { return browser->visits[0]->done; }));
    EXPECT_EQ(browser->visits[0]->status, 200);
    EXPECT_TRUE(QString::fromUtf8(browser->visits[0]->body).contains(QStringLiteral("已完成授权")));

    // The exchange carries ticket, client_id and the verifier, in this order; the platform
    // checked the verifier against the challenge with its own S256 code.
    ASSERT_EQ(exchanges().size(), 1);
    const QByteArray body = exchanges()[0].request.body;
    // Position 1 means the body starts with {"ticket", the brace being at 0. indexOf() gives -1
    // for a missing key, and then the chain 1 < c < v fails too, so one condition checks both
    // presence and order.
    const qsizetype t = body.indexOf("\"ticket\""), c = body.indexOf("\"client_id\""),
                    v = body.indexOf("\"code_verifier\"");
    EXPECT_TRUE(t == 1 && t < c && c < v) << body.toStdString();
    EXPECT_EQ(exchanges()[0].request.header("Content-Type"), QByteArray("application/json"));

    const auto logins = server->requestsTo(QStringLiteral("/auth/external/login"));
    ASSERT_EQ(logins.size(), 1);
    ASSERT_TRUE(logins[0].inner);
    QStringList keys;
    for (const auto &[k, value] : logins[0].inner->items())
        keys.append(QString::fromStdString(k));
    // Only the first four keys are tied to a position; later ones may vary. The user name and
    // password fields must be absent wherever they might stand, since the external token alone
    // identifies the user.
    EXPECT_EQ(keys.mid(0, 4), (QStringList{"external_token", "device_id", "device_name", "platform"}));
    EXPECT_FALSE(keys.contains(QStringLiteral("uid")));
    EXPECT_FALSE(keys.contains(QStringLiteral("password")));

    EXPECT_TRUE(signedIn());
    EXPECT_EQ(AuthState::instance().mode(), PmAuthMode::jwt);
    EXPECT_TRUE(AuthState::instance().refreshExpiresAt().has_value());
    // The key prompt, then the shell ("/" and where its redirect leads).
    ASSERT_GE(events.size(), 3);
    // An exact match of the first two events also rules out a manual entry or an in-app page
    // opening in between.
    EXPECT_EQ(events.mid(0, 2), (QStringList{"picker", "key prompt"}));
    EXPECT_TRUE(events[2].startsWith(QStringLiteral("go /"))) << events.join(u',').toStdString();
    // Every location begins with a slash, so the event before only shows that a route change came
    // third. The branch index shows that the router ended inside the shell.
    EXPECT_GE(appRouter->currentBranch(), 0);
    EXPECT_FALSE(state->waitingForBrowser());
    EXPECT_FALSE(state->isLoading());
    EXPECT_FALSE(state->loopbackReceiver()); // closed with the flow
}

TEST_F(ExternalSignInTest, CancelledWaitAnswersTheBrowserButTheClientIgnoresTheTicket)
{
    // With `fetch` off the launch only records the address, so the flow stays in its wait and the
    // test decides when the browser arrives.
    browser->fetch = false;
    state->startExternalSignIn();
    ASSERT_TRUE(waitUntil([&] { return state->waitingForBrowser(); }, 15'000));
    state->cancelBrowserWait();
    EXPECT_FALSE(state->waitingForBrowser());
    ASSERT_TRUE(state->loopbackReceiver()); // still answering the browser

    QNetworkAccessManager nam;
    const auto visit = fetchLikeABrowser(nam, browser->launched[0]);
    ASSERT_TRUE(waitUntil([&] { return visit->done; }, 10'000));
    EXPECT_EQ(visit->status, 200);
    EXPECT_TRUE(QString::fromUtf8(visit->body).contains(QStringLiteral("已完成授权")));
    // The receiver outlives the cancelled wait just long enough to answer the browser, then closes
    // by itself.
    ASSERT_TRUE(waitUntil([&] { return !state->loopbackReceiver(); }, 10'000));
    // Gives a flow that wrongly resumed the chance to send its exchange; without this turn of the
    // event loop the empty log would prove little.
    processEvents();
    EXPECT_TRUE(exchanges().isEmpty());
    EXPECT_FALSE(signedIn());
    EXPECT_TRUE(snackbar().isEmpty());
}

TEST_F(ExternalSignInTest, ManualEntryDuringTheWaitIsTheOnePartyThatActs)
{
    browser->fetch = false;
    state->startExternalSignIn();
    ASSERT_TRUE(waitUntil([&] { return state->waitingForBrowser(); }, 15'000));
    // Copied while the wait is still pending, because entering a ticket ends it. The bridge page
    // opened later must carry this same state.
    const QString waitState = *state->pendingWaitState();
    state->enterTicketDuringWait();
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("manual with open")); }));
    EXPECT_FALSE(state->waitingForBrowser());

    // The browser hands back meanwhile: answered, but dropped by the client.
    QNetworkAccessManager nam;
    const auto visit = fetchLikeABrowser(nam, browser->launched[0]);
    ASSERT_TRUE(waitUntil([&] { return visit->done && !state->loopbackReceiver(); }, 10'000));
    EXPECT_TRUE(exchanges().isEmpty());

    // "Open authorization page" opens the bridge page for the wait's state.
    ASSERT_TRUE(state->openAuthorizationPage());
    const QUrlQuery opened(browser->launched.last());
    EXPECT_EQ(opened.queryItemValue(QStringLiteral("state")), waitState);
    EXPECT_EQ(opened.queryItemValue(QStringLiteral("response_mode")), QStringLiteral("bridge"));

    // The spaces and the newline stand for a careless copy and must be trimmed. The ticket was
    // issued for the state "x", not for the wait's, and is still accepted: a pasted ticket brings
    // no state to compare.
    state->answerManualEntry(QStringLiteral("  ") + bridgeTicket() + QStringLiteral("\n"));
    ASSERT_TRUE(waitUntil([&] { return signedIn(); }, 15'000));
    ASSERT_EQ(exchanges().size(), 1);
    // The bridge page was asked for without a code challenge, so the exchange of its ticket must
    // not carry a verifier.
    EXPECT_FALSE(exchanges()[0].request.body.contains("code_verifier"));
}

TEST_F(ExternalSignInTest, RepeatedCancelsNeverUseUpTheFivePorts)
{
    browser->fetch = false;
    // Seven rounds against five ports: if each cancelled wait kept its port, the sixth start would
    // find none free and end with a snackbar instead of a wait.
    for (int i = 0; i < 7; ++i) {
        state->startExternalSignIn();
        ASSERT_TRUE(waitUntil([&] { return state->waitingForBrowser(); }, 15'000)) << i << snackbar().toStdString();
        state->cancelBrowserWait();
    }
    EXPECT_TRUE(snackbar().isEmpty());
    // Even the seventh round names the first port, so a new wait gets it back instead of moving
    // down the list.
    EXPECT_EQ(QUrlQuery(browser->launched.last()).queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1:%1/auth/callback").arg(loopbackPorts[0]));
}

TEST_F(ExternalSignInTest, AllPortsHeldEndsTheFlowAtOnce)
{
    // The listeners have to live in the vector until the test ends; one destroyed earlier would
    // free its port for the receiver.
    std::vector<std::unique_ptr<QTcpServer>> held;
    for (quint16 p : loopbackPorts) {
        held.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(held.back()->listen(QHostAddress::LocalHost, p));
    }
    run();
    EXPECT_EQ(snackbar(), kNoLoopback);
    // Without a bound port there is no redirect address to send along, so the flow must stop
    // before the browser opens.
    EXPECT_TRUE(browser->launched.isEmpty());
}

TEST_F(ExternalSignInTest, EmptyTicketFallsBackToTheManualEntryWithTheSameState)
{
    platform()["callback_ticket"] = "";
    // Started without waiting for its end: `manualAnswer` is unset, so the manual entry stays open
    // and the flow does not finish here.
    state->startExternalSignIn();
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("manual with open")); }, 15'000));
    ASSERT_TRUE(waitUntil([&] { return browser->visits[0]->done; }));
    EXPECT_EQ(browser->visits[0]->status, 400);
    const QString sent = QUrlQuery(browser->launched[0]).queryItemValue(QStringLiteral("state"));
    ASSERT_TRUE(state->openAuthorizationPage());
    // The second launch must reuse the state of the first, so the fallback continues the same
    // attempt instead of beginning another.
    EXPECT_EQ(QUrlQuery(browser->launched.last()).queryItemValue(QStringLiteral("state")), sent);
    EXPECT_TRUE(exchanges().isEmpty());
    EXPECT_FALSE(signedIn());
}

TEST_F(ExternalSignInTest, ForeignStateKeepsWaitingAndTheRightCallbackStillSignsIn)
{
    // The platform now redirects with a state the client never sent. The receiver must answer the
    // browser but keep waiting, or any stray callback could end the sign-in.
    platform()["callback_state"] = "someone-else";
    state->startExternalSignIn();
    ASSERT_TRUE(waitUntil([&] { return !browser->visits.empty() && browser->visits[0]->done; }, 15'000));
    EXPECT_EQ(browser->visits[0]->status, 200);
    EXPECT_TRUE(QString::fromUtf8(browser->visits[0]->body).contains(QStringLiteral("该响应不对应")));
    EXPECT_TRUE(state->waitingForBrowser());

    platform().erase("callback_state");
    QNetworkAccessManager nam;
    // The same recorded address is opened again, this time with its true state. That works only
    // because the first callback used up neither the wait nor the receiver.
    const auto again = fetchLikeABrowser(nam, browser->launched[0]);
    ASSERT_TRUE(waitUntil([&] { return signedIn(); }, 15'000));
    EXPECT_EQ(exchanges().size(), 1);
}

TEST_F(ExternalSignInTest, NoCallbackWithin180SecondsOpensTheManualEntry)
{
    browser->fetch = false;
    manualAnswer = [] { return QString(); }; // closed without a ticket
    state->startExternalSignIn();
    ASSERT_TRUE(waitUntil([&] { return state->waitingForBrowser(); }, 15'000));
    // Moves the test clock by exactly the wait's length, so no real time passes. The wait has to
    // be running already, which the check before ensures.
    clock().advance(LoopbackReceiver::kWaitMs);
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("manual with open")); }));
    EXPECT_FALSE(state->waitingForBrowser());
    ASSERT_TRUE(waitUntil([&] { return !state->loopbackReceiver(); }));
    EXPECT_TRUE(snackbar().isEmpty());
}

TEST_F(ExternalSignInTest, NonWebAddressesOfTheConfigurationAreNeverOpened)
{
    platform()["config_override"] = {{"authorization_endpoint", "file:///etc/passwd"}};
    // Emptied first, so the message found below can only come from this run.
    Logger::instance().clearRecent();
    run();
    EXPECT_TRUE(browser->launched.isEmpty());
    EXPECT_EQ(snackbar(), kNetwork);
    bool logged = false;
    for (const auto &entry : Logger::instance().recent())
        logged = logged || entry.message.contains(QStringLiteral("non-web address"));
    EXPECT_TRUE(logged);

    // The in-app page is not shown either.
    channel = int(ExternalAuthChannel::inApp);
    // Both runs expect the same text. Without clearing it, the second check would pass on the
    // message left by the first.
    SnackbarService::instance().show(QString());
    run();
    EXPECT_TRUE(webPages.isEmpty());
    EXPECT_EQ(snackbar(), kNetwork);
}

TEST_F(ExternalSignInTest, InAppPageTicketIsTakenOnlyWithItsOwnStateOrNone)
{
    channel = int(ExternalAuthChannel::inApp);
    struct Case {
        const char *name;
        // Gives the state the page reports along with the ticket; an invalid QVariant means that
        // it reports none.
        std::function<QVariant(const QUrl &)> state;
        bool signsIn;
    };
    const Case cases[] = {
        {"other state", [](const QUrl &) { return QVariant(QStringLiteral("other")); }, false},
        {"no state", [](const QUrl &) { return QVariant(); }, true},
        {"own state", [](const QUrl &u) { return QVariant(QUrlQuery(u).queryItemValue(QStringLiteral("state"))); },
         true},
    };
    for (const Case &c : cases) {
        // A case that signed in leaves its session behind. Logging out lets the next one start
        // signed out, so its result is its own.
        if (AuthState::instance().uid()) {
            ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
        }
        SnackbarService::instance().show(QString());
        // The log grows over the cases: the refused one stays at 0, the second goes from 0 to 1
        // and the third from 1 to 2.
        const int before = int(exchanges().size());
        // Each case answers with a fresh, valid ticket, so the reported state alone decides
        // whether it is exchanged.
        webAnswer = [&](const QUrl &url) { state->answerWebPage(bridgeTicket(), c.state(url)); };
        run();
        EXPECT_EQ(signedIn(), c.signsIn) << c.name;
        EXPECT_EQ(exchanges().size(), before + (c.signsIn ? 1 : 0)) << c.name;
        if (!c.signsIn) {
            EXPECT_EQ(snackbar(), kNetwork) << c.name;
        }
    }
    EXPECT_EQ(webPages[0].title, QStringLiteral("Pellmar Auth"));
    EXPECT_TRUE(webPages[0].hosts.isEmpty());
    EXPECT_EQ(QUrlQuery(webPages[0].url).queryItemValue(QStringLiteral("response_mode")), QStringLiteral("bridge"));

    // A provider: its start page, its display name and its hosts.
    webAnswer = [&](const QUrl &) { state->answerWebPage(QString(), QVariant()); };
    // The page is answered without a ticket, as only the way it was requested matters here.
    run(QStringLiteral("github"));
    EXPECT_EQ(webPages.last().title, QStringLiteral("GitHub"));
    EXPECT_EQ(webPages.last().hosts, QStringList{QStringLiteral("github.com")});
    EXPECT_TRUE(webPages.last().url.path().endsWith(QStringLiteral("/api/auth/oauth/github/start")));
}

TEST_F(ExternalSignInTest, PickerClosedOrNoMethodsEndSilentlyOrWithTheNetworkMessage)
{
    // Closing the picker is the user's own choice, so the flow ends without a message.
    channel = -1;
    run();
    EXPECT_TRUE(snackbar().isEmpty());
    EXPECT_TRUE(browser->launched.isEmpty());

    platform()["config_override"] = {{"methods", Json::array()}};
    // The first run left a picker event in the list, which would spoil the check that no picker
    // appears when the platform offers no methods.
    events.clear();
    run();
    EXPECT_EQ(snackbar(), kNetwork);
    EXPECT_FALSE(events.contains(QStringLiteral("picker")));
}

TEST_F(ExternalSignInTest, AManualTicketThatDoesNotExchangeSaysSo)
{
    channel = int(ExternalAuthChannel::manual);
    manualAnswer = [] { return QStringLiteral("not-a-ticket"); };
    run();
    EXPECT_EQ(snackbar(), kExchangeFailed);
    EXPECT_FALSE(state->isLoading());
    // A ticket is used once: the second exchange of the same ticket fails.
    const QString ticket = bridgeTicket();
    manualAnswer = [&] { return ticket; };
    run();
    EXPECT_TRUE(signedIn());
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    SnackbarService::instance().show(QString());
    run();
    EXPECT_EQ(snackbar(), kExchangeFailed);
}

TEST_F(ExternalSignInTest, RefusedExternalLoginsSayWhy)
{
    channel = int(ExternalAuthChannel::manual);
    struct Case {
        const char *code;
        QString message;
    };
    // The messages are fragments, matched by contains(). The last row shows that an unknown code
    // falls back to the general network message.
    const Case cases[] = {
        {"EXTERNAL_TOKEN_INVALID", QStringLiteral("jwt_external_issuers")},
        {"external_not_linked", QStringLiteral("not linked to a Pellmar account")},
        {"RESOURCE_USER_BANNED", QStringLiteral("This account has been banned")},
        {"SOMETHING_ELSE", kNetwork},
    };
    for (const Case &c : cases) {
        server->state().table(QStringLiteral("externallogin"))["error"] = c.code;
        SnackbarService::instance().show(QString());
        // Tickets work once, so each case needs its own; a reused one would fail at the exchange
        // and never reach the refusal under test.
        const QString ticket = bridgeTicket();
        manualAnswer = [&] { return ticket; };
        run();
        EXPECT_TRUE(snackbar().contains(c.message)) << c.code << " " << snackbar().toStdString();
        EXPECT_FALSE(signedIn());
        EXPECT_FALSE(AuthState::instance().token());
    }
}

TEST_F(ExternalSignInTest, FailureAfterTheNewTokenRestoresTheCredentialsAndRevokesIt)
{
    // This request fails after the external login has already handed out a token, so the client
    // has to undo a half-finished sign-in and not merely report an error.
    server->secretRoute(QStringLiteral("/auth/query_self"),
                        [](const fake::SecretCall &) { return fake::SecretReply::error(QStringLiteral("BOOM")); });
    channel = int(ExternalAuthChannel::manual);
    const QString ticket = bridgeTicket();
    manualAnswer = [&] { return ticket; };
    run();
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(AuthState::instance().token());
    EXPECT_EQ(AuthState::instance().mode(), PmAuthMode::legacy);
    EXPECT_EQ(snackbar(), kNetwork);
    // Waited for, because the logout request may still be under way when the flow ends.
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/logout")) == 1; }, 10'000));
    const auto logout = server->requestsTo(QStringLiteral("/auth/logout"))[0];
    ASSERT_TRUE(logout.inner);
    // The token is read from the logout request itself, since the client no longer holds it at
    // this point.
    EXPECT_EQ(server->state().tokenState(QString::fromStdString(logout.inner->value("token", std::string()))),
              fake::FakeState::TokenState::Unknown);
}

TEST_F(ExternalSignInTest, DuplicateSessionRefusalRevokesTheNewToken)
{
    prefs().setValue(QStringLiteral("allowMultipleInstances"), true);
    // Holds the account for the same home path, server and user until the test ends. Unless it was
    // granted, the sign-in below would meet no refusal.
    AccountHolderProcess other(homePath(), authority(), uid);
    ASSERT_TRUE(other.granted);
    channel = int(ExternalAuthChannel::manual);
    const QString ticket = bridgeTicket();
    manualAnswer = [&] { return ticket; };
    run();
    EXPECT_EQ(snackbar(), QStringLiteral("This account is already signed in on this server by another instance."));
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(AuthState::instance().token());
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/logout")) == 1; }, 10'000));
}

TEST_F(ExternalSignInTest, ReplyWithoutRefreshLifetimeGivesNoRefreshExpiry)
{
    // Drops the refresh lifetime from the reply. The access token's expiry must still be set,
    // while the refresh expiry stays unset instead of getting an invented value.
    server->state().table(QStringLiteral("externallogin"))["omit_refresh_expires_in"] = true;
    channel = int(ExternalAuthChannel::manual);
    const QString ticket = bridgeTicket();
    manualAnswer = [&] { return ticket; };
    run();
    ASSERT_TRUE(signedIn());
    EXPECT_TRUE(AuthState::instance().tokenExpiresAt().has_value());
    EXPECT_FALSE(AuthState::instance().refreshExpiresAt().has_value());
}

TEST(ExternalLoginCodes, ServerCodesMapToTheResultsErrors)
{
    // Lower and upper case spellings are both known, but the comparison does not ignore case: the
    // mixed External_Not_Linked falls to the general server error, as does an empty code.
    const QPair<const char *, SignInError> table[] = {
        {"external_not_linked", SignInError::externalNotLinked},
        {"EXTERNAL_NOT_LINKED", SignInError::externalNotLinked},
        {"external_token_invalid", SignInError::externalTokenInvalid},
        {"EXTERNAL_TOKEN_INVALID", SignInError::externalTokenInvalid},
        {"user_banned", SignInError::banned},
        {"RESOURCE_USER_BANNED", SignInError::banned},
        {"External_Not_Linked", SignInError::server},
        {"", SignInError::server},
    };
    for (const auto &[code, error] : table)
        EXPECT_EQ(api::externalLoginErrorFor(QString::fromLatin1(code)), error) << code;
}

} // namespace
