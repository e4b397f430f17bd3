// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"
#include "AwaitTask.h"
#include "MainAppWindow.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/GeneratedPluginRegistrant.h"

#include <QApplication>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace pm;

// Covers the program from start to closed window: awake() on a MainAppWindow fills the registry
// and brings up the content, an AppDelegate keeps the process alive and shows hidden windows
// again, and the client binary answers its print-only options. registerPlugins() returns false so
// that the fixture leaves registration to the tests, which call awake() on a window of their own.
// The option test needs no fixture, since it runs the binary as a separate process.
class RunnerTest : public test::AppTest {
protected:
    bool registerPlugins() const override { return false; }
};

TEST_F(RunnerTest, RegistersTheTwentyEightKindsInOrder)
{
    runner::MainAppWindow window;
    window.awake(platform::PlatformRegistry::instance());
    const QStringList keys = platform::PlatformRegistry::instance().pluginKeys();
    // The fixed number guards what the next comparison cannot: a plug-in missing from both lists
    // would still leave them equal. Adding a plug-in means changing this count, and the channel
    // count below if it brings a channel.
    EXPECT_EQ(keys.size(), 28);
    EXPECT_EQ(keys, runner::generatedPluginKeys());
    EXPECT_EQ(keys.first(), QStringLiteral("ConnectivityPlugin"));
    EXPECT_EQ(keys.last(), QStringLiteral("WindowManagerPlugin"));
    // The two native-library carriers register no channel.
    EXPECT_EQ(platform::PlatformRegistry::instance().channelNames().size(), 26);
    EXPECT_NE(platform::PlatformRegistry::instance().channel(platform::names::kWindowManager), nullptr);
}

TEST_F(RunnerTest, UnavailableKindsSaySoInsteadOfPretending)
{
    runner::MainAppWindow window;
    window.awake(platform::PlatformRegistry::instance());
    // Walks the names that are registered, so a new channel is covered without being listed here.
    // Available channels are passed over; the rule binds only the others.
    for (const QString &name : platform::PlatformRegistry::instance().channelNames()) {
        auto *ch = platform::PlatformRegistry::instance().channel(name);
        ASSERT_NE(ch, nullptr);
        if (!ch->isAvailable()) {
            EXPECT_FALSE(ch->unavailableReason().isEmpty()) << name.toStdString();
        }
    }
}

TEST_F(RunnerTest, WindowKeepsItsOwnFrameAgainstTheContent)
{
    runner::MainAppWindow window;
    window.awake(platform::PlatformRegistry::instance());
    // Let the app's entry run and mount its content.
    ASSERT_TRUE(test::waitUntil([&] { return window.rootObject() != nullptr; }));
    // The frame leads and the content follows: the window stays at its initial size whatever the
    // root item would like, and the root item takes the window's size.
    EXPECT_EQ(window.size(), runner::MainAppWindow::kInitialFrame.size());
    EXPECT_EQ(window.rootObject()->size(), QSizeF(window.size()));
}

TEST_F(RunnerTest, ClosingTheOnlyWindowLeavesTheProcessRunning)
{
    // Qt quits on the last closed window by default, so the delegate has to exist before the
    // window is closed.
    runner::AppDelegate delegate(*qApp);
    runner::MainAppWindow window;
    window.awake(platform::PlatformRegistry::instance());
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    window.close();
    // Lets events posted by the close run before the state is read.
    processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_EQ(quitting.count(), 0);
}

TEST_F(RunnerTest, ReopenWithVisibleWindowChangesNothing)
{
    runner::AppDelegate delegate(*qApp);
    QQuickView a;
    a.show();
    QQuickView hidden;
    // The flag says that a window is visible already, so the call returns true and leaves the
    // hidden window as it is.
    EXPECT_TRUE(delegate.shouldHandleReopen(true));
    EXPECT_FALSE(hidden.isVisible());
}

TEST_F(RunnerTest, ReopenShowsHiddenWindowsAndLastBecomesActive)
{
    runner::AppDelegate delegate(*qApp);
    QQuickView first;
    QQuickView second;
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    first.hide();
    second.hide();
    // A precondition for the call below: with a window still visible the flag would be true, and
    // nothing would be shown again.
    ASSERT_FALSE(runner::AppDelegate::hasVisibleWindows());

    EXPECT_TRUE(delegate.shouldHandleReopen(runner::AppDelegate::hasVisibleWindows()));
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    const auto windows = QGuiApplication::topLevelWindows();
    // The expected window is taken from Qt's own list instead of assuming that it is the second
    // one. Other top-level windows in the process are passed over.
    QWindow *lastListed = nullptr;
    for (QWindow *w : windows)
        if (w == &first || w == &second)
            lastListed = w;
    ASSERT_NE(lastListed, nullptr);
    // Focus is granted by the window system some time after the request, hence the wait of up to
    // two seconds.
    EXPECT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == lastListed; }, 2000));
}

// Asked of the program itself: they answer and quit before the toolkit needs a display.
TEST(RunnerOptions, HelpAndVersionPrintAndQuitWithoutADisplay)
{
    struct Case {
        const char *option;
        QStringList expected;
    };
    const Case cases[] = {
        {"--version", {QStringLiteral("pellmar_client %1\n").arg(QStringLiteral(PM_VERSION))}},
        {"--help",
         {QStringLiteral("--home <dir>"), QStringLiteral("--server <url>"), QStringLiteral("--server-name <name>")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display named and xcb forced, a client that set up its GUI before answering
        // would fail to start and miss the exit code of 0.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // would fail to start
        client.setProcessEnvironment(env);
        // The option under test has to win over what follows it: --unknown must not turn the
        // answer into a usage error.
        client.start(QStringLiteral(PM_CLIENT_BINARY),
                     {QString::fromLatin1(c.option), QStringLiteral("-platform"), QStringLiteral("xcb"),
                      QStringLiteral("--unknown")});
        ASSERT_TRUE(client.waitForFinished(30000));
        // exitCode() means something only after a normal exit, so a crash is ruled out first.
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(client.readAllStandardOutput());
        for (const QString &part : c.expected)
            EXPECT_TRUE(out.contains(part)) << out.toStdString();
    }
}
