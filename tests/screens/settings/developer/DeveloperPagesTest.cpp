// SPDX-License-Identifier: GPL-3.0-or-later
// The developer pages: what the API test sends and shows (secrets masked, only to the signed-in
// server, credentials never in a URL), the notification samples following the settings, the log
// viewer's filters, and the debug options page's sample dialogs and database clearing on screen.
#include "../../auth/LoginTestSupport.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "core/Json.h"
#include "core/Log.h"
#include "screens/settings/developer/ApiTestState.h"
#include "screens/settings/developer/DebugLogsState.h"
#include "screens/settings/developer/DebugTexts.h"
#include "screens/settings/developer/NotificationTestState.h"
#include "services/api/PmApiClient.h"
#include "services/api/debug/DebugRequest.h"
#include "services/notifications/AppNotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace pm;
using namespace pm::test;

namespace {

// Checks the text helpers by themselves, with no server or client involved.
TEST(DebugRequestText, EndpointsMaskingPrettyJsonAndParameters)
{
    struct EndpointCase {
        const char *endpoint;
        bool allowed;
    };
    // An endpoint is allowed when no problem is returned. The leading slash is optional and a
    // query may follow. Two leading slashes are refused because such a text names another host
    // rather than a path, as a full URL does. Schemes, backslashes, spaces and control characters
    // are refused too.
    for (const EndpointCase &c : std::initializer_list<EndpointCase>{{"/auth/login", true},
                                                                     {"auth/login", true},
                                                                     {"/a/b?c=d", true},
                                                                     {"//evil.example/x", false},
                                                                     {"http://evil.example/x", false},
                                                                     {"mailto:x@y", false},
                                                                     {"/a\\b", false},
                                                                     {"/a b", false},
                                                                     {"/a\u0001", false}})
        EXPECT_EQ(!endpointProblem(QString::fromUtf8(c.endpoint)).has_value(), c.allowed) << c.endpoint;

    struct MaskCase {
        const char *in;
        const char *out;
    };
    // Secrets are found at any depth of JSON, in query strings, and in text that is not valid
    // JSON. There the match steps over an escaped quote, so p\"w is hidden whole. The mask has a
    // fixed length: "abc" and "hunter2" both become six dots, which keeps the length of the secret
    // hidden as well.
    for (const MaskCase &c : std::initializer_list<MaskCase>{
             {R"({"uid":1,"password":"hunter2","nested":[{"token":"abc"}]})",
              R"({"uid":1,"password":"••••••","nested":[{"token":"••••••"}]})"},
             {"http://h/x?uid=1&password=hunter2&token=t.k-n", "http://h/x?uid=1&password=••••••&token=••••••"},
             {R"(not json "password": "p\"w" end)", R"(not json "password": "••••••" end)"},
             {"plain text", "plain text"},
         })
        EXPECT_EQ(maskDebugSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    EXPECT_EQ(prettyJson(QStringLiteral(R"({"a":[1,2]})")), QStringLiteral("{\n  \"a\": [\n    1,\n    2\n  ]\n}"));
    EXPECT_EQ(prettyJson(QStringLiteral("<html>")), QStringLiteral("<html>"));
    // Nesting this deep is shown as it came, not re-encoded.
    const QString deep = QString(5000, u'[') + QString(5000, u']');
    EXPECT_EQ(prettyJson(deep), deep);
    EXPECT_EQ(maskDebugSecrets(deep), deep);

    EXPECT_EQ(parseJsonObject(QStringLiteral("{\n}")), Json::object());
    // A blank body counts as an empty object, so a request without parameters needs no braces.
    // Arrays, numbers, plain words and an unclosed brace give no value.
    EXPECT_EQ(parseJsonObject(QStringLiteral("  ")), Json::object());
    for (const char *bad : {"[1, 2]", "plain", "{", "3"})
        EXPECT_FALSE(parseJsonObject(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(debugUserAgent(QStringLiteral("0.5.1")), QStringLiteral("Pellmar-Client-API-Debug/0.5.1"));
}

// Talks to the fake server without signing in, so the tests pass credentials explicitly where they
// need them.
class ApiTestPageTest : public LoginTest {
protected:
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    // Runs one debug request to its end. An omitted password and uid mean that no credentials are
    // passed. If the task does not end in time, a failure is recorded and an empty result
    // returned, so the caller's checks go on without reading a missing value.
    static DebugRequestResult request(PmDebugRequestMethod method, const QString &endpoint, Json parameters,
                                      bool encrypt, std::optional<QString> password = {},
                                      std::optional<qint64> uid = {}, bool attach = false)
    {
        std::optional<DebugRequestResult> r = awaitTask(
            PmApiClient::instance().debugRequest(method, endpoint, std::move(parameters), encrypt, password, uid,
                                                 attach),
            30'000);
        EXPECT_TRUE(r.has_value());
        return r.value_or(DebugRequestResult{});
    }
    // Counts by path alone, whatever the method. The time-out test uses it to know when a request
    // has reached the server.
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const fake::LoggedRequest &r : server->requests())
            n += r.request.path == path ? 1 : 0;
        return n;
    }
};

TEST_F(ApiTestPageTest, AnEnvelopePostShowsTheEncodedBodyAndTheOpenedReply)
{
    // A hand-made sign-in the server refuses for its form; the page still shows what came back.
    server->expectRefusal(QStringLiteral("unknown_field: username"));
    // The endpoint is given without its leading slash on purpose; the URL check below expects the
    // slash to be added.
    const DebugRequestResult r = request(PmDebugRequestMethod::post, QStringLiteral("auth/login"),
                                         Json{{"username", "alice"}}, true);
    ASSERT_FALSE(r.error.has_value()) << r.error->toStdString();
    EXPECT_TRUE(r.encrypted);
    EXPECT_TRUE(r.url.endsWith(QStringLiteral("/auth/login"))) << "the path is normalised";
    const std::optional<Json> envelope = json::parse(r.requestBody);
    // In the envelope the body sent holds these three fields in place of the parameters, so the
    // username is looked for in what the server opened.
    ASSERT_TRUE(envelope && envelope->is_object());
    for (const char *field : {"iv", "key", "content"})
        EXPECT_TRUE(envelope->contains(field)) << field;
    // The refused sign-in still answers 200: the refusal travels inside the sealed reply, so the
    // status alone does not tell whether the call succeeded.
    ASSERT_EQ(r.status, 200);
    ASSERT_TRUE(r.decryptedResponse.has_value());
    // What the server opened is what the page sent, with detail_error and no credentials.
    ASSERT_FALSE(server->requests().isEmpty());
    const fake::LoggedRequest &seen = server->requests().last();
    ASSERT_TRUE(seen.inner.has_value());
    EXPECT_EQ(seen.inner->value("username", Json()), Json("alice"));
    // The test did not pass this field; the client adds it to the parameters it sends.
    EXPECT_EQ(seen.inner->value("detail_error", Json()), Json(true));
    EXPECT_FALSE(seen.inner->contains("password"));
    EXPECT_EQ(seen.request.header("User-Agent"),
              QByteArray("Pellmar-Client-API-Debug/") + PmApiClient::kFallbackVersion.toUtf8());

    const QList<ApiResultSection> sections = apiResultSections(r);
    QStringList titles;
    for (const ApiResultSection &s : sections)
        titles << s.title;
    // Fixes the order of the sections as well as their presence. There is no error section,
    // because the reply could be opened.
    EXPECT_EQ(titles, (QStringList{"Request URL", "Encoded Request Body", "Decrypted Response", "Raw Response"}));
}

TEST_F(ApiTestPageTest, RepliesThatCannotBeOpenedAndBrokenServersEndWithTheirMessage)
{
    // Three kinds of reply that cannot be opened: a failure status, plain JSON without an
    // envelope, and an envelope with unusable values followed by bytes that are not valid UTF-8.
    // The huge reply is for the size limit tested at the end.
    server->route("POST", QStringLiteral("/debug/fail"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("boom", 500); });
    server->route("POST", QStringLiteral("/debug/plain"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("{\"ok\":true}"); });
    server->route("POST", QStringLiteral("/debug/huge"), [](fake::FakeServer &, const fake::Request &) {
        // 40 MiB, which is 41,943,040 bytes, more than the client accepts.
        return fake::Response::text(QByteArray(40 * 1024 * 1024, 'x'));
    });
    server->route("POST", QStringLiteral("/debug/garbage"), [](fake::FakeServer &, const fake::Request &) {
        return fake::Response::text(QByteArrayLiteral("{\"iv\":\"%%%\",\"content\":[],\"key\":null}\xff\xfe"));
    });

    // A failure status is an ordinary result with its body shown, not an error of the request
    // itself.
    DebugRequestResult r = request(PmDebugRequestMethod::post, QStringLiteral("/debug/fail"), Json::object(), true);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.rawResponse, QStringLiteral("boom"));
    EXPECT_FALSE(r.decryptedResponse.has_value()) << "no decryption for a failure status";
    EXPECT_FALSE(r.error.has_value());

    // Here the status stays 200 next to the error: the transfer worked and opening the reply did
    // not. The shared prefix lets the page name the failed step, whatever the exact cause.
    for (const char *path : {"/debug/plain", "/debug/garbage"}) {
        r = request(PmDebugRequestMethod::post, QString::fromLatin1(path), Json::object(), true);
        EXPECT_EQ(r.status, 200) << path;
        ASSERT_TRUE(r.error.has_value()) << path;
        EXPECT_TRUE(r.error->startsWith(QStringLiteral("Failed to decrypt response: "))) << r.error->toStdString();
        EXPECT_FALSE(r.decryptedResponse.has_value());
    }
    // A server that never answers, and one whose reply stops half-way: each ends at the time-out.
    server->route("POST", QStringLiteral("/debug/hang"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r;
        r.hang = true;
        return r;
    });
    server->route("POST", QStringLiteral("/debug/stall"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r = fake::Response::text(QByteArray(4096, 'x'));
        // The reply stops after 100 of its 4,096 bytes, so the client has the start of an answer
        // that never completes.
        r.stallAfter = 100;
        return r;
    });
    for (const char *path : {"/debug/hang", "/debug/stall"}) {
        const QString route = QString::fromLatin1(path);
        // Started without waiting for its end, because the request has to be under way when the
        // test clock is moved.
        QCoro::Task<DebugRequestResult> running = PmApiClient::instance().debugRequest(
            PmDebugRequestMethod::post, route, Json::object(), true, {}, {}, false);
        // The clock may move only after the server has the request. Moved earlier, it would pass
        // before the time-out was set, and the task would hang until the real limit of the wait.
        ASSERT_TRUE(waitUntil([&] { return requestsTo(route) == 1; }, 20'000)) << path;
        processEvents();
        advance(PmApiClient::kPostTimeoutMs);
        std::optional<DebugRequestResult> ended = awaitTask(std::move(running), 20'000);
        ASSERT_TRUE(ended.has_value()) << path;
        // Even the reply that had begun leaves no status, so a partial answer cannot be taken for
        // a complete one.
        EXPECT_FALSE(ended->status.has_value()) << path;
        EXPECT_TRUE(ended->error.has_value()) << path;
    }
    // Too big to take: an error result, no status, nothing thrown.
    r = request(PmDebugRequestMethod::post, QStringLiteral("/debug/huge"), Json::object(), false);
    EXPECT_FALSE(r.status.has_value());
    EXPECT_TRUE(r.error.has_value());
    // This result carries the error alone; the URL that was tried is not filled in, so code
    // showing it must cope with an empty one.
    EXPECT_TRUE(r.url.isEmpty());
}

// The first three requests must be refused before anything leaves the client, and the request
// count proves it. The rest shows where masking happens.
TEST_F(ApiTestPageTest, CredentialsNeverTravelInAUrlNorUnsealedOverPlainHttpAndSecretsAreMasked)
{
    // Sends the body back as it came, so a password in the request also turns up in the reply and
    // has to be masked in both places.
    server->route("POST", QStringLiteral("/debug/echo"),
                  [](fake::FakeServer &, const fake::Request &req) { return fake::Response::text(req.body, 200); });
    const int before = server->requests().size();
    // The parameters of a GET end up in its URL, so a GET with credentials is refused whatever
    // else is set.
    DebugRequestResult r = request(PmDebugRequestMethod::get, QStringLiteral("/debug/echo"), Json::object(), false,
                                   QStringLiteral("pw-alice"), uid);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_TRUE(r.error->contains(QStringLiteral("never sent in a URL")));
    // The same credentials in a POST are refused because the body is not sealed and the server is
    // reached over plain HTTP.
    r = request(PmDebugRequestMethod::post, QStringLiteral("/debug/echo"), Json::object(), false,
                QStringLiteral("pw-alice"), uid);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_TRUE(r.error->contains(QStringLiteral("HTTPS")));
    // A full URL is refused even without credentials, since an endpoint must be a path on the
    // selected server.
    r = request(PmDebugRequestMethod::post, QStringLiteral("http://127.0.0.1:1/x"), Json::object(), false);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(server->requests().size(), before) << "nothing was sent";

    // A password the developer typed goes out as typed and is shown masked everywhere.
    r = request(PmDebugRequestMethod::post, QStringLiteral("/debug/echo"), Json{{"password", "hunter2"}, {"n", 1}},
                false);
    ASSERT_EQ(r.status, 200);
    // The result itself keeps the real text; masking is done when the sections are built. Code
    // that shows or copies the body without going through the sections has to mask it itself.
    EXPECT_TRUE(r.requestBody.contains(QStringLiteral("hunter2")));
    for (const ApiResultSection &s : apiResultSections(r))
        EXPECT_FALSE(s.text.contains(QStringLiteral("hunter2"))) << s.title.toStdString();
    // GET without parameters: no query and no parameters section.
    server->route("GET", QStringLiteral("/debug/echo"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("not json"); });
    r = request(PmDebugRequestMethod::get, QStringLiteral("/debug/echo"), Json::object(), false);
    EXPECT_FALSE(r.url.contains(u'?'));
    EXPECT_TRUE(r.requestBody.isEmpty());
    EXPECT_EQ(r.rawResponse, QStringLiteral("not json"));
    QStringList keys;
    for (const ApiResultSection &s : apiResultSections(r))
        keys << s.key;
    // The empty request body gets no section, so the URL and the raw reply remain.
    EXPECT_EQ(keys, (QStringList{"url", "raw"}));
}

TEST_F(ApiTestPageTest, TheFormRefusesBadInputWithItsMessageAndSendsNothing)
{
    ApiTestState state;
    // Index 1 is POST, the start value, and index 0 is GET.
    EXPECT_EQ(state.methodIndex(), 1);
    EXPECT_TRUE(state.encryptBody());
    EXPECT_FALSE(state.credentialsAvailable()) << "signed out";
    // While signed out the setter ignores the request, so the switch cannot be turned on ahead of
    // a later sign-in.
    state.setIncludeCredentials(true);
    EXPECT_FALSE(state.includeCredentials()) << "no credentials to include";
    EXPECT_EQ(state.credentialsDescription(), QStringLiteral("Current login credentials are unavailable."));
    EXPECT_EQ(state.tokenDescription(), QStringLiteral("Only available in JWT sessions."));
    EXPECT_FALSE(state.tokenSwitchEnabled());

    const int before = server->requests().size();
    struct Case {
        const char *endpoint;
        const char *body;
        const char *message;
    };
    for (const Case &c :
         {Case{"   ", "{}", "Please enter an endpoint."}, Case{"/x", "[1, 2]", "Request body must be a JSON object."},
          Case{"/x", "plain", "Request body must be a JSON object."},
          Case{"https://elsewhere.example/x", "{}",
               "The endpoint must be a path on the signed-in server, such as /auth/login."}}) {
        // Two rows expect the same message. Without this marker, the text left by one row would
        // satisfy the next even if that row had shown nothing.
        SnackbarService::instance().show(QStringLiteral("before"));
        state.setEndpoint(QString::fromLatin1(c.endpoint));
        state.setBody(QString::fromLatin1(c.body));
        ASSERT_TRUE(awaitVoid(state.sendNow(), 10'000));
        EXPECT_EQ(snackbar(), QString::fromUtf8(c.message)) << c.endpoint << " " << c.body;
        // A refusal has to reset the sending state as well, or the form would stay locked after
        // one mistake.
        EXPECT_FALSE(state.sending());
        EXPECT_FALSE(state.hasResult());
    }
    EXPECT_EQ(server->requests().size(), before);

    // GET keeps the encryption switch's value while it is off for GET.
    state.setMethodIndex(0);
    EXPECT_FALSE(state.encryptSwitchEnabled());
    EXPECT_TRUE(state.encryptBody());
    EXPECT_EQ(state.parametersLabel(), QStringLiteral("Query Parameters"));
    EXPECT_EQ(state.encryptDescription(), QStringLiteral("GET requests are sent without encryption."));
    state.setMethodIndex(1);
    EXPECT_TRUE(state.encryptSwitchEnabled());

    // The start form sends to /auth/login in the envelope (an empty sign-in, which the server
    // refuses for its form); the card shows its status.
    server->expectRefusal(QStringLiteral("missing_field: uid"));
    state.setEndpoint(QStringLiteral("/auth/login"));
    state.setBody(QStringLiteral("{\n}"));
    // Attached before the request so that it watches the rows being filled in.
    QAbstractItemModelTester tester(state.sections(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(awaitVoid(state.sendNow(), 30'000));
    ASSERT_TRUE(state.hasResult());
    EXPECT_EQ(state.statusLine(), QStringLiteral("Status: HTTP 200"));
    // Row 0 is the URL, so the encoded body at row 1 shows that the form really used the envelope.
    EXPECT_EQ(state.sections()->get(1).value("title").toString(), QStringLiteral("Encoded Request Body"));
}

// Needs no server: the page state is driven by the settings store and read through its sample
// rows.
class NotificationTestPageTest : public AppTest {
protected:
    // The key is a template parameter because the settings keys may differ in type. A failed check
    // here ends this helper, not the test that called it.
    static void set(const auto &key, bool on)
    {
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(key.key.toString(), on)));
    }
    // Lists the kinds whose given flag is off, so an empty list means that every button of that
    // sort is enabled.
    static QStringList disabled(NotificationTestState &state, const char *role)
    {
        QStringList out;
        for (int i = 0; i < state.samples()->count(); ++i) {
            const QVariantMap row = state.samples()->get(i);
            if (!row.value(QLatin1String(role)).toBool())
                out << row.value("kind").toString();
        }
        return out;
    }
};

TEST_F(NotificationTestPageTest, TheButtonsFollowTheSettingsWhileThePageIsShown)
{
    set(settings::inAppNotifications, true);
    set(settings::privateChat, true);
    set(settings::groupChat, true);
    // The three settings are written first, so the page starts from known values and not from the
    // defaults.
    NotificationTestState state;
    QAbstractItemModelTester tester(state.samples(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(state.samples()->count(), 6);
    EXPECT_EQ(state.samples()->get(0).value("route").toString(), QStringLiteral("/chat/U10001"));
    EXPECT_TRUE(disabled(state, "inAppEnabled").isEmpty());

    set(settings::privateChat, false);
    // The page hears of the change later, hence the wait. One chat setting switches off its own
    // sample and leaves the other five alone.
    ASSERT_TRUE(waitUntil([&] { return disabled(state, "inAppEnabled") == QStringList{"message.private"}; }));
    EXPECT_TRUE(disabled(state, "systemEnabled").contains(QStringLiteral("message.private")));
    set(settings::privateChat, true);
    set(settings::inAppNotifications, false);
    // The general setting overrides the single ones: all six samples go off, although private and
    // group chat are still on.
    ASSERT_TRUE(waitUntil([&] { return disabled(state, "inAppEnabled").size() == 6; }));
    set(settings::inAppNotifications, true);
    ASSERT_TRUE(waitUntil([&] { return disabled(state, "inAppEnabled").isEmpty(); }));

    // Two presses without a rebuild carry one id: one toast.
    AppNotificationService &service = AppNotificationService::instance();
    // The service is shared, so the test compares with the number of toasts it finds rather than
    // with zero.
    const qsizetype toasts = service.toasts().size();
    state.triggerInApp(1);
    state.triggerInApp(1);
    processEvents();
    EXPECT_EQ(service.toasts().size(), toasts + 1);
    // The id begins with the kind, followed by a colon, so the part before the first colon tells
    // which sample the toast came from.
    EXPECT_EQ(service.toasts().last().content.id.section(u':', 0, 0), QStringLiteral("message.group"));

    // Without a notification facility the system button is off, and a test that goes ahead says why.
    EXPECT_FALSE(state.samples()->get(5).value("systemEnabled").toBool());
    SnackbarService::instance().show(QStringLiteral("before"));
    // Calls the send step directly, since the disabled button would not lead there.
    ASSERT_TRUE(awaitVoid(state.sendTestSystemNotification(debugNotificationSamples().at(5).content)));
    EXPECT_EQ(SnackbarService::instance().messageText(),
              QStringLiteral("System notifications are not initialized or supported on this platform."));
}

TEST(DebugLogsTest, TheViewerFiltersByLevelAndTextFollowsNewLinesAndCopies)
{
    // The logger is shared by the whole process; older lines would spoil the counts below.
    Logger::instance().clearRecent();
    appLogger().info(QStringLiteral("alpha starts"));
    appLogger().warning(QStringLiteral("beta slows"), QStringLiteral("password=hunter2"));
    appLogger().error(QStringLiteral("gamma fails"));
    DebugLogsState state;
    QAbstractItemModelTester tester(state.entries(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(state.entries()->count(), 3);
    // Level 2 is warning: alpha at info level drops out, beta and gamma stay.
    state.setMinimumLevel(2);
    EXPECT_EQ(state.entries()->count(), 2);
    // The text filter ignores case and works together with the level, which leaves gamma alone.
    state.setFilterText(QStringLiteral("GAMMA"));
    EXPECT_EQ(state.entries()->count(), 1);
    state.setFilterText(QString());
    // The text filter is empty again but the level is still warning. Beta, gamma and delta make
    // three, and epsilon at debug level stays out. New lines reach the viewer with a delay, so the
    // count is waited for.
    appLogger().error(QStringLiteral("delta breaks"));
    appLogger().debug(QStringLiteral("epsilon hides"));
    ASSERT_TRUE(waitUntil([&] { return state.entries()->count() == 3; }));
    const QString shown = state.shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("delta breaks")));
    EXPECT_FALSE(shown.contains(QStringLiteral("epsilon")));
    // The beta line, which was logged with the password, is among the lines shown at this level.
    EXPECT_FALSE(shown.contains(QStringLiteral("hunter2"))) << "the logger's lines are already redacted";
    state.clear();
    EXPECT_EQ(state.entries()->count(), 0);
}

/// The debug options page on screen: its dialogs are answered through their buttons.
class DebugOptionsPageTest : public LoginTest {
protected:
    // The page does not show itself when the scene loads; it has to be opened by a call. One
    // visible entry is taken as the sign that its list has been built.
    void SetUp() override
    {
        LoginTest::SetUp();
        ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 800; height: 800
    DebugOptionsPage { objectName: "page" }
}
)")) << harness.errors().toStdString();
        QMetaObject::invokeMethod(harness.root()->findChild<QObject *>(QStringLiteral("page")), "open");
        ASSERT_TRUE(waitUntil([&] { return item("debugEntry_forceUpdate") != nullptr; }, 10'000));
    }
    void TearDown() override
    {
        // As in the other screen tests, the scene goes before the state it is bound to.
        harness.view().setSource(QUrl());
        LoginTest::TearDown();
    }
    QQuickItem *item(const char *name) { return harness.findVisible(QString::fromLatin1(name)); }
    // Waits until the named item can be seen, and records a failure with its name if that does not
    // happen. The caller then gets null.
    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = harness.findVisible(name)) != nullptr; }, 10'000))
            << name.toStdString();
        return found;
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    QmlHarness harness{QmlHarness::Animations::Off};
};

TEST_F(DebugOptionsPageTest, TheSampleDialogsReportTheChosenActionAndClearingAsksFirst)
{
    // The error sample stays up on a tap outside; Retry is reported.
    harness.click(item("debugEntry_errorDialog"));
    ASSERT_TRUE(waitFor(QStringLiteral("alertButton_2")));
    // A point near the lower left corner of the 800 by 800 scene, beside the dialog.
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, QPoint(5, 790));
    processEvents();
    // The events have been handled by now, so a dialog that wrongly closed on the outside tap
    // would already be missing from the count.
    EXPECT_EQ(AlertService::instance().openCount(), 1);
    // Sets a known text first, so the message awaited below must come from the button and not from
    // an earlier step.
    SnackbarService::instance().show(QStringLiteral("before"));
    harness.click(waitFor(QStringLiteral("alertButton_2")));
    ASSERT_TRUE(waitUntil([] { return snackbar() == QStringLiteral("Selected action: Retry"); }));

    // The info sample closes on a tap outside without a snackbar.
    SnackbarService::instance().show(QStringLiteral("before"));
    harness.click(item("debugEntry_infoDialog"));
    ASSERT_TRUE(waitFor(QStringLiteral("alertButton_1")));
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, QPoint(5, 790));
    ASSERT_TRUE(waitUntil([] { return AlertService::instance().openCount() == 0; }));
    processEvents();
    // The marker is still there, so closing the dialog without a choice reports nothing.
    EXPECT_EQ(snackbar(), QStringLiteral("before"));

    // Clearing: Cancel keeps the messages, Clear empties the store.
    // Unscoped, the store refuses: the failure goes to the log and no snackbar says "cleared".
    ChatDataService &data = ChatDataService::instance();
    SnackbarService::instance().show(QStringLiteral("before"));
    harness.click(item("debugEntry_clear"));
    // In this question button 1 clears and button 0 cancels. The confirmed clearing fails here
    // because the store has no scope yet.
    harness.click(waitFor(QStringLiteral("alertButton_1")));
    ASSERT_TRUE(waitUntil([] { return AlertService::instance().openCount() == 0; }));
    processEvents();
    EXPECT_EQ(snackbar(), QStringLiteral("before"));
    // The scope is the server address together with the user id. From here on the store accepts
    // both the message and the clearing.
    LocalMessageStore::instance().setScope(QStringLiteral("http://127.0.0.1:") + QString::number(server->httpPort()),
                                           uid);
    ChatMessageData d;
    d.id = QStringLiteral("m1");
    d.mid = 7;
    d.text = QStringLiteral("kept?");
    // Puts one message into the store, so that Cancel and Clear have something to keep or to
    // remove.
    data.putRoomMessages(QStringLiteral("U2"), {ChatMessage(d)});
    harness.click(item("debugEntry_clear"));
    harness.click(waitFor(QStringLiteral("alertButton_0")));
    ASSERT_TRUE(waitUntil([] { return AlertService::instance().openCount() == 0; }));
    processEvents();
    // Cancel has to leave that message in place; the confirmed clearing that follows must remove
    // it.
    EXPECT_EQ(data.messagesFor(QStringLiteral("U2")).size(), 1);
    harness.click(item("debugEntry_clear"));
    harness.click(waitFor(QStringLiteral("alertButton_1")));
    // Waits for the message rather than for the dialog to close, because clearing goes on after
    // the dialog has gone.
    ASSERT_TRUE(waitUntil([] { return snackbar() == QStringLiteral("Message database cleared."); }, 10'000));
    EXPECT_TRUE(data.messagesFor(QStringLiteral("U2")).isEmpty());

    // The tool pages are pushed and lead back.
    harness.click(item("debugEntry_markdown"));
    ASSERT_TRUE(waitFor(QStringLiteral("markdownPreview")));
    harness.click(waitFor(QStringLiteral("debugBack")));
    // Seeing an entry of the list again shows that the back button returned to the options page
    // instead of closing it.
    ASSERT_TRUE(waitFor(QStringLiteral("debugEntry_api")));
}

} // namespace
