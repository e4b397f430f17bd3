// SPDX-License-Identifier: GPL-3.0-or-later
// The login screen's state: the sign-in with its key checks, texts and navigation.
#include "screens/auth/LoginState.h"
#include "LoginTestSupport.h"
#include "core/JsonType.h"
#include "platform/SystemInfoChannels.h"
#include "screens/auth/SignInErrorTexts.h"
#include "services/api/authconfig/AuthConfigService.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the login state against a fake server and checks what the user would notice: the page
// reached, the snackbar text, the stored key decision and the number of sign-in requests sent. The
// fixture answers the two key questions from preset fields and records each one, so a test sets
// its answer first, submits, then reads the records. Several states may be made in one test; they
// share the router, the records and the singleton services, which is how a second sign-in can show
// what the first one left behind. Tests that need the data loaded on opening go through
// openAndSettle, the others submit straight away.
class LoginStateTest : public LoginTest {
protected:
    // The base comes first: it signs in the services' start-up state that the router's callback
    // reads through AuthState.
    void SetUp() override
    {
        LoginTest::SetUp();
        appRouter = std::make_unique<router::AppRouter>(false, false, [] { return sessionEnvironment(); });
    }
    // Reverse order of SetUp: the router goes while the services its callback reads still exist.
    void TearDown() override
    {
        appRouter.reset();
        LoginTest::TearDown();
    }
    /// The key decisions the tests answer in place of the alerts.
    LoginPorts recordingPrompts()
    {
        // Both lambdas capture the fixture and await nothing, so a question is recorded and
        // answered in one go. The answer is read when the question comes, not when the ports are
        // built, so a test may change it between two submits on the same state.
        LoginPorts ports;
        ports.firstConnect = [this](LoginState *, QString fp) -> QCoro::Task<RsaFirstConnectChoice> {
            firstConnectShown.append(fp);
            // Counted at the moment of the question. A 0 here proves that no sign-in request had
            // gone out before the user decided.
            loginsWhenAsked.append(server->count(QStringLiteral("/auth/login")));
            co_return firstConnectChoice;
        };
        ports.keyChanged = [this](LoginState *, QString live, QString saved) -> QCoro::Task<bool> {
            keyChangedShown.append({live, saved});
            co_return acceptChangedKey;
        };
        return ports;
    }
    std::unique_ptr<LoginState> makeState()
    {
        // The state gets a plain pointer to the router, which the fixture owns. States are locals
        // of the test body, so they are gone before TearDown releases it.
        auto state = std::make_unique<LoginState>(recordingPrompts());
        state->setRouter(appRouter.get());
        return state;
    }
    // Fills both fields and waits for the whole sign-in, any key question included. The assertion
    // leaves only this helper: after a timeout the test is marked as failed, but its remaining
    // lines still run.
    void submit(LoginState &state, const QString &name, const QString &password)
    {
        state.setUsername(name);
        state.setPassword(password);
        ASSERT_TRUE(awaitVoid(state.runSubmit(), 20'000));
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    /// Opens the screen and lets the loads it starts (branding, options, server info) finish.
    void openAndSettle(LoginState &state)
    {
        int config = 0;
        int branding = 0;
        // Connected before open() so that a load which finishes early is counted too.
        auto c1 = QObject::connect(&AuthConfigService::instance(), &AuthConfigService::changed, [&] { ++config; });
        auto c2 = QObject::connect(&ServerBrandingService::instance(), &ServerBrandingService::changed,
                                   [&] { ++branding; });
        state.open();
        // The two signals cover options and branding; the server info is known once allowRegister
        // holds a value. A timeout is only an EXPECT, so the disconnects below still run.
        EXPECT_TRUE(waitUntil([&] { return config > 0 && branding > 0 && state.allowRegister().has_value(); }, 15'000));
        // The lambdas refer to the local counters and must not outlive this call, as both services
        // go on living after it.
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        processEvents();
    }

    // Reads the session through its callback, so a sign-in or sign-out in a test shows in its view
    // without a new router.
    std::unique_ptr<router::AppRouter> appRouter;
    QStringList firstConnectShown;
    QList<int> loginsWhenAsked; // sign-in requests the server had seen when the prompt came
    // Pairs of fingerprints: the key the server presents now, then the saved one.
    QList<QPair<QString, QString>> keyChangedShown;
    // By default a new key is accepted and saved, while a changed key is refused. Tests set these
    // before they submit.
    RsaFirstConnectChoice firstConnectChoice = RsaFirstConnectChoice::save;
    bool acceptChangedKey = false;
};

TEST_F(LoginStateTest, SignInAsksAboutTheNewKeyThenOpensTheShell)
{
    auto state = makeState();
    ASSERT_EQ(appRouter->location(), QStringLiteral("/login"));
    // The name goes in with blanks around it and still finds the account alice, so the sign-in
    // trims it.
    submit(*state, QStringLiteral("  alice "), QStringLiteral("pw-alice"));
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(AuthState::instance().uid(), uid);
    ASSERT_EQ(firstConnectShown.size(), 1);
    EXPECT_EQ(loginsWhenAsked, QList<int>{0}); // asked before the password was sealed with the key
    EXPECT_EQ(firstConnectShown[0], keyFingerprint(server->publicKeyPem()));
    // The store holds the normalized form of the key, so the server's PEM text is normalized
    // before the two are compared.
    EXPECT_EQ(RsaKeyStore::instance().getSaved(authority()), normalizePem(server->publicKeyPem()));
    EXPECT_GE(appRouter->currentBranch(), 0) << appRouter->location().toStdString(); // in the shell

    // Signed out and in again: the key is known now, nothing is asked.
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    // A new state has no memory of the first answer. That the count stays at 1 therefore comes
    // from the key store, not from the screen.
    auto again = makeState();
    submit(*again, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(firstConnectShown.size(), 1);
    EXPECT_TRUE(keyChangedShown.isEmpty());
}

TEST_F(LoginStateTest, KeyFirstFetchedByTheSignInIsAskedAboutToo)
{
    // The count is shared with the route handler, which the server keeps. Call 1 gets a 503, call
    // 2 and later ones get the key, so the check made ahead of the sign-in finds no key and the
    // sign-in has to fetch it itself.
    auto calls = std::make_shared<int>(0);
    server->route("GET", QStringLiteral("/get_rsa_pub"), [calls](fake::FakeServer &s, const fake::Request &) {
        return ++*calls == 1 ? fake::Response::text("", 503) : fake::Response::text(s.publicKeyPem().toUtf8());
    });
    auto state = makeState();
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(AuthState::instance().uid(), uid);
    ASSERT_EQ(firstConnectShown.size(), 1);
    // Even on this later path the question comes before the first sign-in request.
    EXPECT_EQ(loginsWhenAsked, QList<int>{0});
    EXPECT_EQ(firstConnectShown[0], keyFingerprint(server->publicKeyPem()));
    // The key waiting for a decision was taken when the question was asked. Were it still there,
    // it could be asked about a second time.
    EXPECT_FALSE(RsaKeyTrustService::instance().takePendingFirstKey().has_value());
}

TEST_F(LoginStateTest, DisconnectInTheKeyPromptSendsNoPasswordAndStaysOnLogin)
{
    firstConnectChoice = RsaFirstConnectChoice::disconnect;
    auto state = makeState();
    // Empties the text first, so the check for silence below can't be upset by an earlier message.
    SnackbarService::instance().show(QString());
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_FALSE(AuthState::instance().uid().has_value());
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
    EXPECT_EQ(appRouter->location(), QStringLiteral("/login"));
    // Disconnecting is no decision about the key: nothing is saved for this server.
    EXPECT_FALSE(RsaKeyStore::instance().getSaved(authority()).has_value());
    EXPECT_FALSE(state->isLoading());
    EXPECT_TRUE(snackbar().isEmpty());
}

TEST_F(LoginStateTest, PromptClosedWithoutAnAnswerAsksAgainNextTime)
{
    // This answer lets the sign-in go on but records neither a saved key nor a dismissal. With
    // both absent the key still counts as new, so the second sign-in asks again and the count
    // reaches 2.
    firstConnectChoice = RsaFirstConnectChoice::askLater;
    auto state = makeState();
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(AuthState::instance().uid(), uid);
    EXPECT_FALSE(RsaKeyStore::instance().getSaved(authority()).has_value());
    EXPECT_FALSE(RsaKeyStore::instance().isDismissed(authority()).has_value());
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    auto again = makeState();
    submit(*again, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(firstConnectShown.size(), 2);
}

TEST_F(LoginStateTest, KeyDecisionStaysWithTheServerThatPresentedTheKey)
{
    fake::FakeServer other;
    ASSERT_TRUE(other.start());
    const QString otherAuthority = QStringLiteral("127.0.0.1:") + QString::number(other.httpPort());
    for (RsaFirstConnectChoice choice : {RsaFirstConnectChoice::save, RsaFirstConnectChoice::dontSave}) {
        saveServerList({loopbackEntry(*server)});
        PmApiClient::instance().clearCachedServerState();
        // The result is made for the first server and carries that server with it. The answer has
        // to be stored under it, not under whichever server is selected by then.
        const RsaKeyCheckResult check = RsaKeyTrustService::instance().check(authority(), server->publicKeyPem());
        ASSERT_TRUE(check.wantsFirstConnectPrompt());
        // Another server is selected while the question is open.
        saveServerList({loopbackEntry(other, QStringLiteral("other"))});
        PmApiClient::instance().clearCachedServerState();
        firstConnectChoice = choice;
        auto state = makeState();
        // Both saving and not saving let the sign-in continue, hence true for each. A timeout
        // gives no value and fails the comparison.
        ASSERT_EQ(awaitTask(state->askAboutFirstKey(check), 10'000), true);
        const bool saved = choice == RsaFirstConnectChoice::save;
        // Exactly one of the two records is written: save gives a saved key and no dismissal,
        // dontSave the reverse.
        EXPECT_EQ(RsaKeyStore::instance().getSaved(authority()).has_value(), saved);
        EXPECT_EQ(RsaKeyStore::instance().isDismissed(authority()).has_value(), !saved);
        EXPECT_FALSE(RsaKeyStore::instance().getSaved(otherAuthority).has_value());
        EXPECT_FALSE(RsaKeyStore::instance().isDismissed(otherAuthority).has_value());
        // Forgets the key saved in the first round. Otherwise the check in the dontSave round
        // would find a known key and want no question.
        ASSERT_TRUE(awaitVoid(RsaKeyStore::instance().removeKey(authority()), 5'000));
    }
}

TEST_F(LoginStateTest, DontSaveIsRememberedAndNotAskedAgain)
{
    firstConnectChoice = RsaFirstConnectChoice::dontSave;
    auto state = makeState();
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_GE(appRouter->currentBranch(), 0) << appRouter->location().toStdString(); // in the shell
    // The dismissal is what keeps the second sign-in quiet. The key itself isn't needed for that,
    // and the sign-in succeeds both times.
    EXPECT_TRUE(RsaKeyStore::instance().isDismissed(authority()).has_value());
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    auto again = makeState();
    submit(*again, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(firstConnectShown.size(), 1);
    EXPECT_EQ(AuthState::instance().uid(), uid);
}

TEST_F(LoginStateTest, RefusedChangedKeySendsNothingAndSaysNothing)
{
    const QString oldKey = server->publicKeyPem();
    // Stores the present key as the known one before the server changes to another, so the next
    // check sees a mismatch instead of a first contact.
    ASSERT_TRUE(awaitTask(RsaKeyStore::instance().saveKey(oldKey, authority()), 5'000).value_or(false));
    server->rotateKey();
    auto state = makeState();
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    ASSERT_EQ(keyChangedShown.size(), 1);
    // The live fingerprint is the first argument and the saved one the second. Swapped, the user
    // would be shown the wrong key as the new one.
    EXPECT_EQ(keyChangedShown[0].first, keyFingerprint(server->publicKeyPem()));
    EXPECT_EQ(keyChangedShown[0].second, keyFingerprint(oldKey));
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0);
    EXPECT_FALSE(state->isLoading());
    EXPECT_TRUE(snackbar().isEmpty());
    EXPECT_EQ(appRouter->location(), QStringLiteral("/login"));

    acceptChangedKey = true; // replaced: the new key is kept and the sign-in goes on
    // The same state is used again: a refusal must leave it ready for another try.
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(RsaKeyStore::instance().getSaved(authority()), normalizePem(server->publicKeyPem()));
    EXPECT_EQ(AuthState::instance().uid(), uid);
    EXPECT_GE(appRouter->currentBranch(), 0) << appRouter->location().toStdString(); // in the shell
}

TEST_F(LoginStateTest, OutcomesShowTheirTexts)
{
    // The expected texts are English literals, so the language is fixed here and not left to the
    // default.
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    struct Case {
        const char *name, *password, *message;
    };
    const Case cases[] = {
        {"", "pw-alice", "Please enter username and password"},
        {"   ", "pw-alice", "Please enter username and password"},
        {"alice", "", "Please enter username and password"},
        {"nobody", "x", "User not found"},
        {"alice", "wrong", "Incorrect password"},
        {"alice", " pw-alice", "Incorrect password"}, // the password is sent as typed
    };
    for (const Case &c : cases) {
        auto state = makeState();
        // Three cases in a row expect the same text. Without this reset, a case that showed
        // nothing would pass on the message of the case before it.
        SnackbarService::instance().show(QString());
        submit(*state, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(snackbar(), QString::fromUtf8(c.message)) << c.name << "/" << c.password;
        EXPECT_FALSE(state->isLoading());
    }
    // Six cases, two requests: the three with a blank field stop before the network, and the
    // unknown name is reported without a sign-in request. Only the two wrong passwords get that
    // far.
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 2);
    EXPECT_EQ(LoginState::messageFor(SignInError::server), QStringLiteral("Server error, please try again later"));
    EXPECT_EQ(LoginState::messageFor(SignInError::duplicateSession),
              QStringLiteral("This account is already signed in on this server by another instance."));
    // messageFor follows the active language at each call, so switching it is enough to get the
    // other text.
    L10n::instance().setActive(&AppLocalizationsZh::instance());
    EXPECT_EQ(LoginState::messageFor(SignInError::sessionLimit), QStringLiteral("登录设备数量已达上限"));
}

// Needs no fixture: the language is passed in as a code, so neither the services nor the active
// language play a part.
TEST(SignInErrorTexts, EveryErrorHasItsTextInEachLanguage)
{
    struct Case {
        SignInError error;
        const char *en;
    };
    const Case cases[] = {
        {SignInError::emptyFields, "Please enter username and password"},
        {SignInError::userNotFound, "User not found"},
        {SignInError::credentials, "Incorrect password"},
        {SignInError::sessionLimit, "Too many logged-in devices"},
        {SignInError::pendingActivation, "Account not activated yet, please verify your email"},
        {SignInError::banned, "This account has been banned"},
        {SignInError::duplicateSession, "This account is already signed in on this server by another instance."},
        {SignInError::serverKeyRejected,
         "The server's encryption key is refused: it must be an RSA key of at least 2048 bits"},
        {SignInError::network, "Network error, please try again"},
        {SignInError::server, "Server error, please try again later"},
        {SignInError::keyDeclined, "Server error, please try again later"}, // never shown; the fallback
    };
    for (const Case &c : cases)
        EXPECT_EQ(signInErrorText(c.error, QStringLiteral("en")), QString::fromUtf8(c.en)) << c.en;
    // The other two languages have a row of their own for each error: no key, no English.
    for (const char *language : {"zh", "och"}) {
        // Texts seen so far in this language. A repeat means that two errors share a row or that
        // one fell back to another's text.
        QSet<QString> seen;
        for (const Case &c : cases) {
            const QString text = signInErrorText(c.error, QString::fromLatin1(language));
            // Latin letters lie far below 0x2000 and Chinese characters above it, so one such
            // character is enough to tell a translated text from a bare key or an English one.
            EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() > 0x2000; }))
                << language << ": " << text.toStdString();
            // keyDeclined may repeat the server text. As its text is added to the set too, it has
            // to stay behind the server row in the table, or that row would be taken for the
            // repeat.
            if (c.error != SignInError::keyDeclined) {
                EXPECT_TRUE(!seen.contains(text)) << language << ": " << text.toStdString();
            }
            seen.insert(text);
        }
    }
    EXPECT_EQ(jwtDowngradedText(QStringLiteral("zh")),
              QStringLiteral("该服务器不支持 JWT 认证，已自动降级为兼容登录（UID + PASSWORD）"));
}

TEST_F(LoginStateTest, NothingListeningReadsAsANetworkError)
{
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    ServerEntry gone = loopbackEntry(*server);
    // Only the port differs from the running server, so the connection is refused at once and no
    // long timeout is needed.
    gone.apiPort = closedPort();
    saveServerList({gone});
    auto state = makeState();
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(snackbar(), QStringLiteral("Network error, please try again"));
    // A 1024-bit key is below the 2048-bit minimum. The server can be reached again now, so the
    // message must change from the network text to the one about the key.
    server->rotateKey(1024);
    saveServerList({loopbackEntry(*server)});
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(snackbar(),
              QStringLiteral("The server's encryption key is refused: it must be an RSA key of at least 2048 bits"));
}

TEST_F(LoginStateTest, LegacyFallbackIsNoticed)
{
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    // The plain reply "True" stands for a server without JWT. The sign-in still counts as
    // successful, so both the notice and the shell are expected.
    server->secretRoute(QStringLiteral("/auth/login"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    auto state = makeState();
    submit(*state, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    EXPECT_EQ(snackbar(),
              QStringLiteral(
                  "This server does not support JWT auth. Automatically fell back to legacy login (UID + PASSWORD)"));
    EXPECT_GE(appRouter->currentBranch(), 0) << appRouter->location().toStdString(); // in the shell
}

TEST_F(LoginStateTest, StoredPasswordIsNeverRevealedNorHandedOn)
{
    // A legacy session left by an earlier run: its password is in the keychain.
    server->secretRoute(QStringLiteral("/auth/login"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    {
        // The inner block ends this state before the services are destroyed below.
        auto first = makeState();
        submit(*first, QStringLiteral("alice"), QStringLiteral("pw-alice"));
    }
    // Plays a restart of the app: the singletons are dropped and wired anew, and init() can only
    // bring back what was stored. The password that returns was therefore read from storage, not
    // left in memory.
    ServiceRegistry::destroyAllForTests();
    root::wireSession();
    ASSERT_TRUE(awaitVoid(AuthState::instance().init(), 10'000));
    ASSERT_EQ(AuthState::instance().savedPassword(), QStringLiteral("pw-alice"));

    auto state = makeState();
    openAndSettle(*state);
    EXPECT_EQ(state->username(), QStringLiteral("alice"));
    EXPECT_EQ(state->password(), QStringLiteral("pw-alice"));
    EXPECT_TRUE(state->passwordPrefilled());
    // The request to show the text is ignored as long as the field holds the stored password.
    state->setObscurePassword(false);
    EXPECT_TRUE(state->obscurePassword());
    // The register page would get the password as typed text, so a prefilled one is left out of
    // what is handed over.
    EXPECT_FALSE(state->registerExtra().value(QStringLiteral("password")).isValid());

    // An edit keeps only what was typed; that may be shown.
    state->setPassword(QStringLiteral("pw-alicex"));
    EXPECT_FALSE(state->passwordPrefilled());
    EXPECT_EQ(state->password(), QStringLiteral("x"));
    state->setObscurePassword(false);
    EXPECT_FALSE(state->obscurePassword());

    // A second state is needed because the first has already given up its prefill. Here the edit
    // starts before any typing, and the whole stored password is dropped.
    auto other = makeState();
    openAndSettle(*other);
    other->beginPasswordEdit();
    EXPECT_EQ(other->password(), QString());
    EXPECT_FALSE(other->passwordPrefilled());
}

TEST_F(LoginStateTest, RegisterHandsOverOnlyWhatIsNotBlank)
{
    auto state = makeState();
    // Only blanks, so the key is left out of the map and its lookup gives an invalid QVariant.
    // Blanks around a real password are kept, as they may belong to it.
    state->setUsername(QStringLiteral("  "));
    state->setPassword(QStringLiteral(" secret "));
    QVariantMap extra = state->registerExtra();
    EXPECT_FALSE(extra.value(QStringLiteral("username")).isValid());
    EXPECT_EQ(extra.value(QStringLiteral("password")).toString(), QStringLiteral(" secret "));
    state->setUsername(QStringLiteral("bob"));
    state->setPassword(QStringLiteral("   "));
    extra = state->registerExtra();
    EXPECT_EQ(extra.value(QStringLiteral("username")).toString(), QStringLiteral("bob"));
    EXPECT_FALSE(extra.value(QStringLiteral("password")).isValid());
    state->openRegister();
    EXPECT_EQ(appRouter->location(), QStringLiteral("/register"));
}

TEST_F(LoginStateTest, RegisterShowsUntilTheServerSaysNo)
{
    auto state = makeState();
    EXPECT_TRUE(state->registerVisible());
    // Changing the server's answer has no effect by itself. The state learns of it through the
    // loads that opening starts, and until then an unknown answer counts as yes.
    server->info()["allow_register"] = false;
    EXPECT_TRUE(state->registerVisible()); // not known yet
    openAndSettle(*state);
    EXPECT_FALSE(state->registerVisible());
}

TEST_F(LoginStateTest, OnlineLinksCountAsInternetVpnOrBluetoothAloneDoNot)
{
    using K = platform::ConnectionKind;
    auto state = makeState();
    // Until the first report arrives the screen assumes no connection.
    EXPECT_FALSE(state->hasInternet()); // nothing known yet
    // One usable link is enough: Vpn alone gives false, Vpn with Wifi gives true.
    const QList<QPair<QList<K>, bool>> cases = {
        {{K::Vpn}, false},     {{K::None}, false},  {{K::Bluetooth}, false}, {{K::Vpn, K::Wifi}, true},
        {{K::Ethernet}, true}, {{K::Mobile}, true}, {{K::Other}, true}, // online over a medium the platform does not
                                                                        // name
    };
    for (const auto &[kinds, internet] : cases) {
        // The state takes the kinds as plain integers, so each enum value is converted first.
        QList<int> values;
        for (K k : kinds)
            values.append(int(k));
        state->setConnectivity(values);
        EXPECT_EQ(state->hasInternet(), internet) << values.size();
    }
}

TEST_F(LoginStateTest, ClosedScreenDropsTheResult)
{
    auto state = makeState();
    state->setUsername(QStringLiteral("alice"));
    state->setPassword(QStringLiteral("pw-alice"));
    // The sign-in runs up to its first wait and then returns here unfinished, which leaves a
    // moment to close the screen.
    auto running = state->runSubmit();
    state.reset(); // the screen closes while the sign-in runs
    // The task outlives its state and must still end by itself, without touching the state, asking
    // about the key or changing the page.
    ASSERT_TRUE(awaitVoid(std::move(running), 20'000));
    EXPECT_EQ(appRouter->location(), QStringLiteral("/login"));
    EXPECT_TRUE(firstConnectShown.isEmpty());
}

TEST_F(LoginStateTest, BrandingNamesTheServer)
{
    auto state = makeState();
    // The built-in name and an empty logo address are in place before any load, so the screen has
    // something to show at once.
    EXPECT_EQ(state->serverName(), QStringLiteral("Pellmar"));
    EXPECT_EQ(state->logoUrl(), QString());
    // Set before opening, because the branding is read by the loads that start there.
    server->info()["server_name"] = "Fake Chat";
    openAndSettle(*state);
    EXPECT_EQ(state->serverName(), QStringLiteral("Fake Chat"));
}

TEST_F(LoginStateTest, ExternalOptionsFollowTheServersPlatform)
{
    auto state = makeState();
    // Watches the model through both loads and aborts the test on a breach of the model rules,
    // such as rows that change without the matching signals.
    QAbstractItemModelTester tester(state->providers(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(state->providers(), &QAbstractItemModel::modelReset);
    openAndSettle(*state);
    EXPECT_FALSE(state->showExternalSection());
    EXPECT_EQ(state->providers()->count(), 0);

    // The fake server also plays the external sign-in platform, so its own request counter sees
    // the configuration request checked at the end.
    server->info()["external_auth_url"] = server->httpUrl().toStdString();
    server->info()["external_auth_providers"] = Json::array({{{"id", "github"}, {"name", "GitHub"}}});
    // Reloads the options on the open screen and waits for the result, with no need to open it
    // again.
    ASSERT_TRUE(awaitVoid(state->runReloadAuthOptions(), 10'000));
    EXPECT_TRUE(state->showExternalSection());
    EXPECT_TRUE(AuthConfigService::instance().hasMethods());
    ASSERT_EQ(state->providers()->count(), 1);
    const QModelIndex first = state->providers()->index(0);
    EXPECT_EQ(first.data(SignInProviderModel::IdRole).toString(), QStringLiteral("github"));
    EXPECT_EQ(first.data(SignInProviderModel::NameRole).toString(), QStringLiteral("GitHub"));
    // The provider came in without a model reset, so a view keeps its position and its existing
    // delegates.
    EXPECT_EQ(resets.count(), 0);
    // Counted over the opening and the reload together: one request in all.
    EXPECT_EQ(server->count(QStringLiteral("/.well-known/auth-config")), 1);
}

} // namespace
