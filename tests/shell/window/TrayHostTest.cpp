// SPDX-License-Identifier: GPL-3.0-or-later
// The tray on a real X display (the test session's Xvfb), first without a tray host, then with trayer.
#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Service.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/window/TrayService.h"
#include "shell/window/WindowFocusNotifier.h"
#include "views/common/DisplaySession.h"

#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

using namespace pm;

namespace {

// Before the application object exists: the xcb platform on the session's display.
const bool kOnDisplay = test::useTestDisplay("xcb", false);

// Owns the trayer process, so that a test that ends early on a failed ASSERT still has it stopped
// in TearDown.
class TrayHostTest : public test::AppTest {
protected:
    void TearDown() override
    {
        // Asks the process to end, and kills it if it is still there after three seconds. The last
        // wait lets a killed process finish before the QProcess member is destroyed.
        if (trayer.state() != QProcess::NotRunning) {
            trayer.terminate();
            if (!trayer.waitForFinished(3000))
                trayer.kill();
            trayer.waitForFinished(3000);
        }
        AppTest::TearDown();
    }
    platform::WindowManagerChannel &wm()
    {
        return *platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    }
    // Reads the stored preference through the channel, not the service's own state, so it shows
    // what a later start would find.
    template <typename T>
    QVariant pref(const prefs::Pref<T> &key)
    {
        return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences)
            ->value(key.key.toString());
    }
    // Settings are loaded before the tray service starts, and the window is shown last. It is a
    // helper because the test needs it again after the services are destroyed. A failed ASSERT
    // leaves only this function, not the calling test.
    void startServices()
    {
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        ASSERT_TRUE(test::awaitVoid(TrayService::instance().init()));
        ASSERT_TRUE(test::awaitVoid(TrayService::instance().setupTray()));
        ASSERT_TRUE(test::awaitVoid(TrayService::instance().showWindow()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    }
    QProcess trayer;
};

} // namespace

// Both halves share one test because their order matters: the first needs a display without a tray
// host, and trayer is started only after it.
TEST_F(TrayHostTest, ClosingHidesToTheTrayOnlyWhileAHostShowsIt)
{
    ASSERT_TRUE(kOnDisplay) << "needs the test session's X display (PM_TEST_DISPLAY): run ./test.sh";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    // No tray host: a close ends the program even with closeToTray on.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    startServices();
    // Ready and available are separate: setup succeeds without a host, but only a host makes the
    // tray available, and the close decision follows the latter.
    EXPECT_TRUE(TrayService::instance().trayReady());
    EXPECT_FALSE(TrayService::instance().trayAvailable());
    emit wm().closeRequested();
    processEvents();
    EXPECT_TRUE(TrayService::instance().isQuitting());
    EXPECT_FALSE(pref(prefs::wasInTray).toBool());

    // With trayer serving the tray: the same close hides the window to the tray.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    ASSERT_FALSE(program.isEmpty()) << "trayer is missing (scripts/packages.txt)";
    trayer.start(program,
                 {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                  QStringLiteral("--width"), QStringLiteral("10")});
    // A started process has not necessarily taken over the tray yet, hence the separate wait for
    // Qt to report it.
    ASSERT_TRUE(trayer.waitForStarted(5000));
    ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
        << "trayer did not take the tray";

    // The first half left the service quitting, a state it does not leave, so the second half
    // needs fresh instances. References to the old services must not be used past this point.
    ServiceRegistry::destroyAllForTests();
    startServices();
    // The service may notice the host later than Qt's own query does; closing before that would
    // end the program instead of hiding.
    ASSERT_TRUE(test::waitUntil([] { return TrayService::instance().trayAvailable(); }, 5000));
    emit wm().closeRequested();
    processEvents();
    EXPECT_FALSE(TrayService::instance().isQuitting());
    EXPECT_TRUE(pref(prefs::wasInTray).toBool());
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_FALSE(WindowFocusNotifier::instance().value());

    // The tray's "Open Pellmar" brings it back.
    emit platform::channel<platform::TrayChannel>(platform::names::kTray)->menuItemTriggered(QStringLiteral("show"));
    ASSERT_TRUE(test::waitUntil([&] { return mainWindow().isVisible(); }));
    EXPECT_FALSE(pref(prefs::wasInTray).toBool());
}
