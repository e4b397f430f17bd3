// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-in page and the web captcha in a real QtWebEngine view (offscreen) against the fake
// platform: the host handlers, the origin check, the wipe of the sheets' own profile.
#include "../LoginTestSupport.h"
#include "QmlHarness.h"
#include "core/JsonType.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WebViewChannel.h"
#include "plugins/QtWebViewSheets.h"
#include "screens/auth/LoginState.h"
#include "screens/auth/register/RegisterStates.h"

#include <QQuickView>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

using namespace pm;
using namespace pm::test;

namespace {

// Loads the real sheets in a web engine view and lets the fake server's pages call the host
// handlers. Entries in the server's tables choose how such a page behaves, so they are set before
// it is loaded. A ticket or token travels from the page's script through the host bridge to the
// sheet's signal, and the small QML wrappers store it in properties that the tests poll. Cookies
// are checked from the server's side, by the Cookie header of a second visit.
class WebSheetTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The web view channel as the program registers it.
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("WebViewPlugin"))
            .registerChannel(std::make_unique<runner::QtWebViewSheets>(platform::names::kWebView));
    }
    // The view goes first, while the server and the state its page uses still exist.
    void TearDown() override
    {
        harness.reset();
        LoginTest::TearDown();
    }
    // Its "bridge_script" entry selects what the authorize page does; without one the page hands
    // back a ticket in the ordinary way.
    Json &platform() { return server->state().table(QStringLiteral("authplatform")); }
    // The state given here must come back together with the ticket, so a different one for each
    // visit tells the results apart.
    [[nodiscard]] QString authorizeUrl(const QString &state = QStringLiteral("st-1")) const
    {
        return server->httpUrl() + QStringLiteral("/authorize?client_id=pellmar&response_mode=bridge&state=") + state;
    }
    /// The sign-in page in a view of its own; `closed` and `result` follow its close.
    bool loadPage(const QString &url)
    {
        harness.reset(); // the earlier sheet is gone before the next one opens, as in the program
        // Runs what the old view left in the event queue before a new one is built.
        processEvents();
        harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        QByteArray qml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 800; height: 900
    property bool closed: false
    property var result: null
    ExternalAuthWebPage {
        anchors.fill: parent
        texts: ({ webBlocked: "blocked: ", pickerManual: "manual", webClose: "close" })
        url: "URL"
        onCloseRequested: function(r) { root.result = r; root.closed = true }
    }
})";
        // Every "URL" in the text is replaced, so the word must not appear anywhere else in the
        // QML. The lower-case property name is not touched.
        qml.replace("URL", url.toUtf8());
        const bool ok = harness->loadText(qml);
        EXPECT_TRUE(ok) << harness->errors().toStdString();
        return ok;
    }
    bool waitClosed()
    {
        const bool closed = waitUntil([&] { return harness->root()->property("closed").toBool(); }, 30'000);
        // The two counts show how far the page got before the time ran out.
        if (!closed)
            ADD_FAILURE() << "authorize " << server->count(QStringLiteral("/authorize")) << " probes "
                          << server->count(QStringLiteral("/cookie-probe"));
        return closed;
    }
    // Empty while nothing has been handed over, and also after a close without a ticket.
    [[nodiscard]] QVariantMap result() const { return harness->root()->property("result").toMap(); }

    std::unique_ptr<QmlHarness> harness;
};

TEST_F(WebSheetTest, ThePlatformsPageHandsTheTicketBackWithItsState)
{
    ASSERT_TRUE(loadPage(authorizeUrl()));
    ASSERT_TRUE(waitClosed());
    // The server makes up the rest of the ticket, so only its beginning can be compared.
    EXPECT_TRUE(result().value(QStringLiteral("ticket")).toString().startsWith(QStringLiteral("tk-")));
    EXPECT_EQ(result().value(QStringLiteral("state")).toString(), QStringLiteral("st-1"));
    EXPECT_EQ(harness->find(QStringLiteral("externalAuthHost"))->property("text").toString(),
              QStringLiteral("127.0.0.1"));
    // The hand-back wiped the sheets' cookies: the next sign-in page starts without the platform's.
    ASSERT_TRUE(loadPage(authorizeUrl(QStringLiteral("st-2"))));
    ASSERT_TRUE(waitClosed());
    const auto pages = server->requestsTo(QStringLiteral("/authorize"));
    ASSERT_EQ(pages.size(), 2);
    // The first visit's cookie would be in this header if the sheets' profile had survived the
    // hand-back.
    EXPECT_FALSE(pages[1].request.header("Cookie").contains("platform_session"))
        << pages[1].request.header("Cookie").toStdString();
    EXPECT_EQ(result().value(QStringLiteral("state")).toString(), QStringLiteral("st-2"));
}

TEST_F(WebSheetTest, ClosingWithoutATicketKeepsTheSheetsCookies)
{
    // The wipe runs only on the way to a ticket: a page closed without one leaves the session.
    platform()["bridge_script"] = "none";
    ASSERT_TRUE(loadPage(authorizeUrl()));
    // This only shows that the request reached the server. The next wait, for the host in the
    // header, shows that the page has taken over the address.
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/authorize")) == 1; }, 30'000));
    QQuickItem *close = harness->find(QStringLiteral("externalAuthClose"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return harness->find(QStringLiteral("externalAuthHost"))->property("text").toString()
                == QStringLiteral("127.0.0.1");
        },
        30'000));
    harness->click(close);
    ASSERT_TRUE(waitUntil([&] { return harness->root()->property("closed").toBool(); }));
    // Closing by hand still emits closeRequested, but with nothing in it; this is how the caller
    // tells a cancel from a sign-in.
    EXPECT_TRUE(result().isEmpty());
    ASSERT_TRUE(loadPage(authorizeUrl(QStringLiteral("st-2"))));
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/authorize")) == 2; }, 30'000));
    // The counterpart of the wipe test: the same second visit, but here the cookie is still sent.
    EXPECT_TRUE(
        server->requestsTo(QStringLiteral("/authorize"))[1].request.header("Cookie").contains("platform_session"));
}

TEST_F(WebSheetTest, UnusableArgumentsAreIgnoredAndTheFirstTicketCounts)
{
    // The page calls the handler with unusable values before the real ticket; had one of them
    // closed the sheet, the result would hold no ticket.
    platform()["bridge_script"] = "junk_first";
    ASSERT_TRUE(loadPage(authorizeUrl()));
    ASSERT_TRUE(waitClosed());
    EXPECT_TRUE(result().value(QStringLiteral("ticket")).toString().startsWith(QStringLiteral("tk-")));
}

TEST_F(WebSheetTest, AFrameOfAnotherOriginCannotHandATicketBack)
{
    platform()["bridge_script"] = "iframe";
    ASSERT_TRUE(loadPage(authorizeUrl()));
    ASSERT_TRUE(waitClosed());
    // The frame loaded and tried first; only the page's own call closed the sheet.
    EXPECT_EQ(server->count(QStringLiteral("/authorize/frame")), 1);
    // The prefix belongs to the main page's own ticket, so a ticket from the frame would be
    // noticed. The count above is needed too: if the frame had not loaded, this would prove
    // nothing.
    EXPECT_TRUE(result().value(QStringLiteral("ticket")).toString().startsWith(QStringLiteral("main-tk-")));
}

TEST_F(WebSheetTest, ANonWebAddressIsBlockedWithABanner)
{
    platform()["bridge_script"] = "custom_scheme";
    ASSERT_TRUE(loadPage(authorizeUrl()));
    // find() also returns hidden items, so the banner can be fetched before it is shown.
    QQuickItem *banner = harness->find(QStringLiteral("blockedBannerText"));
    ASSERT_TRUE(banner);
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }, 30'000));
    EXPECT_EQ(banner->property("text").toString(), QStringLiteral("blocked: pellmar-test://open?x=1"));
    // A refused navigation leaves the sheet open, so the user can carry on in the page.
    EXPECT_FALSE(harness->root()->property("closed").toBool());
}

TEST_F(WebSheetTest, TheCaptchaPageHandsItsFirstUsableTokenBack)
{
    struct Case {
        const char *mode;
        const char *token;
    };
    // "empty" calls with "" and null first, then with its token.
    for (const Case c : {Case{"twice", "web-token-1"}, Case{"empty", "web-token-3"}}) {
        server->state().table(QStringLiteral("captcha"))["page"] = c.mode;
        harness.reset();
        processEvents();
        harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        QByteArray qml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 800; height: 900
    property string token: ""
    property bool finished: false
    ThirdPartyCaptchaSheet {
        objectName: "sheet"
        url: "URL"
        onFinished: function(t) { root.token = t; root.finished = true }
    }
})";
        qml.replace("URL", (server->httpUrl() + QStringLiteral("/auth/captcha/page")).toUtf8());
        ASSERT_TRUE(harness->loadText(qml)) << harness->errors().toStdString();
        QObject *sheet = harness->root()->findChild<QObject *>(QStringLiteral("sheet"));
        ASSERT_TRUE(sheet);
        // The sheet is only known as a QObject here, so its open() is called by name.
        QMetaObject::invokeMethod(sheet, "open");
        // Waits for `finished` and not for a token, so a wrongly accepted empty token fails the
        // comparison below instead of running into the time limit.
        ASSERT_TRUE(waitUntil([&] { return harness->root()->property("finished").toBool(); }, 30'000)) << c.mode;
        EXPECT_EQ(harness->root()->property("token").toString(), QString::fromLatin1(c.token)) << c.mode;
    }
}

// The sign-in and registration screens make their web pages from the pages' files when a flow asks
// for one (the web engine is not loaded with the screens): the page opens in its sheet and answers.
TEST_F(WebSheetTest, TheScreensOpenTheirWebPagesWhenAFlowAsks)
{
    harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
    ASSERT_TRUE(harness->loadText("import QtQuick\nimport Pellmar\nLoginScreen { width: 800; height: 900 }"))
        << harness->errors().toStdString();
    auto *login = harness->root()->findChild<LoginState *>();
    ASSERT_TRUE(login);
    // Emitting the signal directly skips the sign-in flow and tests only how the screen answers
    // it: it has to create the page and show it.
    emit login->webPageRequested(QUrl(authorizeUrl()), {QStringLiteral("127.0.0.1")}, QStringLiteral("Sign in"));
    QQuickItem *close = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (close = harness->findVisible(QStringLiteral("externalAuthClose"))) != nullptr; }, 30'000));
    EXPECT_NE(harness->findVisible(QStringLiteral("externalAuthWebPage")), nullptr);
    harness->click(close);
    // Closing without a ticket must take the page away again, or it would keep covering the
    // sign-in screen.
    EXPECT_TRUE(waitUntil([&] { return harness->findVisible(QStringLiteral("externalAuthWebPage")) == nullptr; }));

    server->state().table(QStringLiteral("captcha"))["page"] = "twice";
    harness = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
    ASSERT_TRUE(harness->loadText("import QtQuick\nimport Pellmar\nRegisterScreen { width: 800; height: 900 }"))
        << harness->errors().toStdString();
    auto *reg = harness->root()->findChild<RegisterState *>();
    ASSERT_TRUE(reg);
    emit reg->captchaPageRequested(QUrl(server->httpUrl() + QStringLiteral("/auth/captcha/page")));
    // The token has to arrive in the registration's own state, which shows that the screen passes
    // the sheet's answer on.
    ASSERT_TRUE(waitUntil([&] { return reg->captchaToken() == QStringLiteral("web-token-1"); }, 30'000));
    EXPECT_TRUE(waitUntil([&] { return harness->findVisible(QStringLiteral("captchaSheet")) == nullptr; }));
}

TEST_F(WebSheetTest, TheSheetsProfileIsItsOwnAndOffTheRecord)
{
    // This is the channel that SetUp registered; it is looked up by name as the sheets would do
    // it.
    auto *channel = platform::channel<platform::WebViewChannel>(platform::names::kWebView);
    ASSERT_TRUE(channel && channel->isAvailable()) << (channel ? channel->unavailableReason().toStdString() : "none");
    auto *profile = qobject_cast<QQuickWebEngineProfile *>(channel->sheetProfile());
    ASSERT_TRUE(profile);
    // An off-the-record profile keeps cookies and cache in memory only, so a sign-in leaves
    // nothing on the disk.
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_NE(profile, QQuickWebEngineProfile::defaultProfile());
    EXPECT_EQ(channel->sheetProfile(), profile); // one for both sheets until the next wipe
    channel->clearSheetData();
    auto *next = qobject_cast<QQuickWebEngineProfile *>(channel->sheetProfile());
    ASSERT_TRUE(next);
    // The wipe replaces the profile instead of emptying it, so a pointer taken earlier must not be
    // kept across clearSheetData().
    EXPECT_NE(next, profile);
    EXPECT_TRUE(next->isOffTheRecord());
    const QVariantList scripts = channel->hostScripts({QStringLiteral("captchaDone")});
    // Two scripts are made for the single handler. The checks below place the second in the host's
    // own script world and the first in a different one, and neither runs in subframes.
    ASSERT_EQ(scripts.size(), 2);
    for (const QVariant &s : scripts)
        EXPECT_FALSE(s.toMap().value(QStringLiteral("runsOnSubFrames")).toBool());
    EXPECT_EQ(scripts[1].toMap().value(QStringLiteral("worldId")).toInt(), channel->hostWorld());
    EXPECT_NE(channel->hostWorld(), scripts[0].toMap().value(QStringLiteral("worldId")).toInt());
}

} // namespace
