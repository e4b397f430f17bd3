// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a user sees it when a saved session could not be used, and with an alert open:
// rendered in full on the test display, saved under <build>/screenshots.
#include "../../views/common/DisplaySession.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "ScriptedSession.h"
#include "TestApp.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/root/ClientAppState.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace pm;
using namespace pm::root;

namespace {
// Draws the real root view over a scripted session, saves pictures of it and measures the dimming
// of the title bar from their pixels. The display is chosen here during static initialisation,
// before a test body can create a window. Both tests load the view, wait for a named item to
// become visible and then call shoot(), which returns the path of the saved file. In the first
// test the order matters: the login picture is taken between the failure card and the alert, and
// serves as the undimmed measure for the alert.
const bool kFullRendering = test::useTestDisplay("offscreen", true);
}

class RootViewScreenshotTest : public test::AppTest {
protected:
    test::ScriptedSession session;
    test::RecordingServices services;

    // The name becomes part of the file name, so "login" is saved as root-login.png. The checks
    // are EXPECT because a fatal ASSERT cannot be used in a function that returns a value; after a
    // failure the path is still returned.
    QString shoot(const char *name, test::QmlHarness &h)
    {
        const QString dir = test::buildDir() + QStringLiteral("/screenshots");
        EXPECT_TRUE(QDir().mkpath(dir));
        EXPECT_TRUE(h.waitSettled()) << name;
        const QString path = QStringLiteral("%1/root-%2.png").arg(dir, QLatin1String(name));
        EXPECT_FALSE(h.grab(path).isEmpty()) << path.toStdString();
        return path;
    }
};

TEST_F(RootViewScreenshotTest, SessionFailureAndAnAlertInTheAppTheme)
{
    if (!kFullRendering)
        std::cerr << "note: rendered without PM_TEST_DISPLAY (software renderer)\n";
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    session.restoreSucceeds = false;
    ClientAppState state({false, true, true, false}, &session, &services,
                         ClientAppState::Sources{{}, [] { return true; }});
    // Declared after the state, so it is destroyed first and the view never holds a state that is
    // gone.
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    h.view().resize(900, 640);
    ASSERT_TRUE(h.loadUrl(QUrl(QStringLiteral("qrc:/Pellmar/shell/root/RootView.qml")),
                          {{QStringLiteral("appState"), QVariant::fromValue(&state)}}))
        << h.errors().toStdString();
    // Ends the scripted restore, which the loaded view set off itself, as a failure.
    advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("sessionFailedCard")) != nullptr; }));
    const QImage failed(shoot("session-failed", h));
    // The barrier dims the title bar strip as well as the page.
    const QColor titleBar = failed.pixelColor(failed.width() / 4, 10);
    EXPECT_LT(titleBar.lightness(), 140) << "the title bar is not dimmed";

    h.click(h.findVisible(QStringLiteral("sessionOverlayOk")));
    // The overlay has to be gone before the next picture, or the login page would be measured
    // while still dimmed.
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("sessionOverlay")) == nullptr; }));
    const QImage plain(shoot("login", h));
    // The result is not awaited, because the alert has to stay open for its picture.
    auto alert = AlertService::instance().showPellmarAlert(
        AlertOptions{QStringLiteral("The saved server key does not match the key the server sent."),
                     PellmarAlertTone::Error,
                     QStringLiteral("Server key changed"),
                     {},
                     nullptr,
                     {AlertAction{QStringLiteral("Cancel"), false}, AlertAction{QStringLiteral("Trust"), true, true}},
                     false,
                     false});
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("alertCard")) != nullptr; }));
    const QImage withAlert(shoot("alert", h));
    // Compares the same spot in two pictures instead of using a fixed limit, so the check does not
    // depend on how light the theme is.
    EXPECT_LT(withAlert.pixelColor(withAlert.width() / 4, 10).lightness(),
              plain.pixelColor(plain.width() / 4, 10).lightness())
        << "the alert leaves the title bar undimmed";
}

TEST_F(RootViewScreenshotTest, SignedInShellWithItsRailIcons)
{
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    // With no saved user and a session already signed in, the shell comes up without a restore.
    session.savedUser = false;
    session.isSignedIn = true;
    ClientAppState state({false, true, false, false}, &session, &services,
                         ClientAppState::Sources{{}, [] { return true; }});
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    h.view().resize(1000, 700);
    ASSERT_TRUE(h.loadUrl(QUrl(QStringLiteral("qrc:/Pellmar/shell/root/RootView.qml")),
                          {{QStringLiteral("appState"), QVariant::fromValue(&state)}}))
        << h.errors().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) != nullptr; }));
    // No pixels are judged here; the test rests on the shell being visible and on the checks
    // inside shoot().
    shoot("shell", h);
}
