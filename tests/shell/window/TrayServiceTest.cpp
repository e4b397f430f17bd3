// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/window/TrayService.h"
#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/applock/AppLockService.h"
#include "services/l10n/AppLocalizations.h"
#include "services/settings/PrefsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/window/WindowFocusNotifier.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm;
using platform::TrayChannel;

namespace {

// Channel signals are emitted by hand in place of clicks on the tray or the close button, and
// results are read from the window, the service and the stored preferences.
class TrayServiceTest : public test::AppTest {
protected:
    // The language is pinned to English so that menu labels are predictable and the later switch
    // to Chinese is a real change. Settings are loaded first because set() and the tray service
    // build on them.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("language"), "en")));
        mainWindow().setGeometry(100, 120, 900, 720);
        mainWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    }
    // Fetched anew at each call, which keeps it valid after destroyAllForTests() has replaced the
    // service; do not keep the reference across a restart.
    TrayService &tray() { return TrayService::instance(); }
    platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    TrayChannel &trayChannel() { return *platform::channel<TrayChannel>(platform::names::kTray); }
    platform::WindowManagerChannel &wm()
    {
        return *platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    }
    template <typename T>
    QVariant pref(const prefs::Pref<T> &key)
    {
        return prefs().value(key.key.toString());
    }
    // Kept out of SetUp because some tests must change a setting first, and the restart test has
    // to run it a second time.
    void start()
    {
        ASSERT_TRUE(test::awaitVoid(tray().init()));
        ASSERT_TRUE(test::awaitVoid(tray().setupTray()));
    }
    // A task that yields no result counts as failed, just like one that returns false. The events
    // processed afterwards let listeners react before the caller checks them.
    void setSetting(const char *key, const QVariant &value)
    {
        ASSERT_TRUE(
            test::awaitTask(SettingsStore::instance().setVariant(QString::fromLatin1(key), value)).value_or(false));
        processEvents();
    }
};

} // namespace

TEST_F(TrayServiceTest, SavesTheFrameOnWindowEventsButNotWhileMinimised)
{
    start();
    // Saves explicitly, so the first comparison does not depend on a window event having arrived.
    ASSERT_TRUE(test::awaitVoid(tray().saveWindowState()));
    // The frame, window decorations included.
    const QRect frame = mainWindow().frameGeometry();
    EXPECT_EQ(pref(prefs::windowX).toDouble(), frame.x());
    EXPECT_EQ(pref(prefs::windowY).toDouble(), frame.y());
    EXPECT_EQ(pref(prefs::windowWidth).toDouble(), frame.width());
    EXPECT_EQ(pref(prefs::windowHeight).toDouble(), frame.height());
    EXPECT_FALSE(pref(prefs::windowMaximized).toBool());
    // What is saved restores the same frame, decorations and all.
    wm().setSize(QSizeF(pref(prefs::windowWidth).toDouble(), pref(prefs::windowHeight).toDouble()));
    processEvents();
    // Saving and restoring must use the same measure. If the saved frame size were applied to the
    // content area, the window would grow by its decorations on every restart.
    EXPECT_EQ(mainWindow().frameGeometry().size(), frame.size());

    // A resize is saved by itself.
    mainWindow().resize(1000, 760);
    // Compared with the current frame instead of the literal 1000, because the frame also counts
    // the decorations.
    ASSERT_TRUE(
        test::waitUntil([&] { return pref(prefs::windowWidth).toDouble() == mainWindow().frameGeometry().width(); }));
    // Not waited for separately: once the width is stored, the height must be too.
    EXPECT_EQ(pref(prefs::windowHeight).toDouble(), mainWindow().frameGeometry().height());
    const double savedWidth = pref(prefs::windowWidth).toDouble();

    // Minimised: nothing is written, whatever the frame says.
    wm().minimize();
    processEvents();
    ASSERT_TRUE(wm().isMinimized());
    // A width of 500 differs clearly from the one saved after the resize to 1000, so a write that
    // slips through would show.
    mainWindow().resize(500, 700);
    processEvents();
    // Calling the save directly shows that the minimised check holds for this path too, not only
    // for saves caused by window events.
    ASSERT_TRUE(test::awaitVoid(tray().saveWindowState()));
    EXPECT_EQ(pref(prefs::windowWidth).toDouble(), savedWidth);
}

TEST_F(TrayServiceTest, CloseWithoutATrayHostEndsTheProgramInsteadOfHiding)
{
    start();
    ASSERT_TRUE(tray().trayReady());
    ASSERT_FALSE(trayChannel().isHostPresent()); // the offscreen platform has no tray
    EXPECT_FALSE(tray().trayAvailable());
    emit wm().closeRequested();
    processEvents();
    // The window disappears both when quitting and when hiding to the tray, so visibility alone
    // cannot tell them apart; this flag and wasInTray do.
    EXPECT_TRUE(tray().isQuitting());
    EXPECT_FALSE(pref(prefs::wasInTray).toBool());
    EXPECT_FALSE(tray().wasInTray());
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_EQ(pref(prefs::windowWidth).toDouble(), mainWindow().frameGeometry().width())
        << "geometry saved before closing";
}

TEST_F(TrayServiceTest, CloseWithCloseToTrayOffEndsTheProgram)
{
    // Set before start(), so the tray service already begins with the option off.
    setSetting("closeToTray", false);
    start();
    emit wm().closeRequested();
    processEvents();
    EXPECT_TRUE(tray().isQuitting());
    EXPECT_FALSE(pref(prefs::wasInTray).toBool());
    EXPECT_EQ(pref(prefs::windowHeight).toDouble(), mainWindow().frameGeometry().height());
}

TEST_F(TrayServiceTest, HiddenInTheTrayAcrossARestartUntilOpened)
{
    start();
    // Calling hideToTray() directly hides the window even though the offscreen platform has no
    // tray host; the host check belongs to the handling of a close request.
    ASSERT_TRUE(test::awaitVoid(tray().hideToTray()));
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_TRUE(pref(prefs::wasInTray).toBool());
    EXPECT_FALSE(WindowFocusNotifier::instance().value());

    // The next start reads it back.
    ServiceRegistry::destroyAllForTests();
    // The settings store was destroyed along with the other services and must be loaded again
    // before start(). The wasInTray flag survives because it is kept in the preferences.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    start();
    EXPECT_TRUE(tray().wasInTray());

    // The main window is not one of the destroyed services, so it is still hidden here and the new
    // tray service has to bring it back.
    emit trayChannel().menuItemTriggered(QStringLiteral("show"));
    processEvents();
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_FALSE(pref(prefs::wasInTray).toBool());
    EXPECT_FALSE(tray().wasInTray());
    EXPECT_TRUE(WindowFocusNotifier::instance().value());

    // Primary clicks on the icon show it too; "hide" hides it again.
    emit trayChannel().menuItemTriggered(QStringLiteral("hide"));
    processEvents();
    EXPECT_FALSE(mainWindow().isVisible());
    emit trayChannel().iconPressed();
    processEvents();
    EXPECT_TRUE(mainWindow().isVisible());
}

TEST_F(TrayServiceTest, QuitFromTheTrayWhileHiddenShowsTheWindowNextTime)
{
    start();
    ASSERT_TRUE(test::awaitVoid(tray().hideToTray()));
    emit trayChannel().menuItemTriggered(QStringLiteral("quit"));
    processEvents();
    EXPECT_TRUE(tray().isQuitting());
    // Hiding had set this flag; quitting must clear it, or the next start would take the program
    // to be still in the tray.
    EXPECT_FALSE(pref(prefs::wasInTray).toBool());
    // Quitting is one-way: a later close request does not save or hide again.
    prefs().setValue(prefs::windowWidth.key.toString(), 1.0);
    // The stored width was just replaced by 1.0, a value this window never has, so any further
    // save would overwrite it and be noticed.
    emit wm().closeRequested();
    // A second quit() must still complete, and must not save either.
    ASSERT_TRUE(test::awaitVoid(tray().quit()));
    EXPECT_EQ(pref(prefs::windowWidth).toDouble(), 1.0);
}

TEST_F(TrayServiceTest, MenuAndTooltipFollowTheLanguageOnly)
{
    // The labels are listed in menu order, and the empty one is the separator at index 3.
    const struct {
        const AppLocalizations &l;
        QStringList labels;
        QString tip;
    } cases[] = {
        {AppLocalizationsEn::instance(), {"Open Pellmar", "Hide Window", "Lock", "", "Quit"}, "Pellmar Client"},
        {AppLocalizationsZh::instance(), {"打开 Pellmar", "隐藏窗口", "锁定", "", "退出"}, "Pellmar 客户端"},
        {AppLocalizationsOch::instance(), {"啟 Pellmar", "隱窗", "鎖", "", "退"}, "Pellmar 客戶端"},
    };
    for (const auto &c : cases) {
        QStringList labels;
        // menuFor() and toolTipFor() are static and take the language as an argument, so this part
        // runs before the service is started.
        for (const TrayChannel::MenuItem &item : TrayService::menuFor(c.l))
            labels << item.label;
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(TrayService::toolTipFor(c.l), c.tip);
    }
    const QList<TrayChannel::MenuItem> menu = TrayService::menuFor(AppLocalizationsEn::instance());
    // An empty label alone does not prove a separator, so the flag is checked as well. Keys such
    // as "quit" are what menuItemTriggered carries, so they must not be translated.
    EXPECT_TRUE(menu.at(3).separator);
    EXPECT_EQ(menu.at(4).key, QStringLiteral("quit"));

    start();
    EXPECT_EQ(tray().lastMenuLanguage(), QStringLiteral("en"));
    EXPECT_EQ(trayChannel().toolTip(), QStringLiteral("Pellmar Client"));
    // Only the difference from this count matters, not how many builds the start itself takes.
    const int builds = tray().menuBuildCount();
    setSetting("cardOpacity", 0.5);
    EXPECT_EQ(tray().menuBuildCount(), builds) << "another setting leaves the menu alone";
    setSetting("language", "zh");
    // Exactly one more build: a language change must neither be missed nor rebuild the menu twice.
    EXPECT_EQ(tray().menuBuildCount(), builds + 1);
    EXPECT_EQ(tray().lastMenuLanguage(), QStringLiteral("zh"));
    EXPECT_EQ(trayChannel().menu().first().label, QStringLiteral("打开 Pellmar"));
    EXPECT_EQ(trayChannel().toolTip(), QStringLiteral("Pellmar 客户端"));
}

TEST_F(TrayServiceTest, LockLocksTheAppOnlyWithAMasterPassword)
{
    start();
    AppLockService &lock = AppLockService::instance();
    // Without a master password there is nothing to lock.
    emit trayChannel().menuItemTriggered(QStringLiteral("lock"));
    // Read right after the signal without processing events, so the menu entry has to act within
    // the emit itself.
    EXPECT_FALSE(lock.locked());

    ASSERT_TRUE(test::awaitVoid(lock.setPassword(QStringLiteral("master-pw")), 30000));
    // Setting a password must not lock by itself; otherwise the check after the menu click would
    // prove nothing.
    ASSERT_FALSE(lock.locked());
    emit trayChannel().menuItemTriggered(QStringLiteral("lock"));
    EXPECT_TRUE(lock.locked());
    EXPECT_TRUE(mainWindow().isVisible()) << "locking leaves the window where it is";
}

TEST_F(TrayServiceTest, FocusNotifierFollowsTheWindow)
{
    WindowFocusNotifier &focus = WindowFocusNotifier::instance();
    // Before initialize() the notifier assumes focus; the call below replaces that with the
    // window's real state.
    EXPECT_TRUE(focus.value());
    mainWindow().hide();
    processEvents();
    ASSERT_TRUE(test::awaitVoid(focus.initialize()));
    EXPECT_FALSE(focus.value()) << "not visible, so not focused";
    // Once initialised, the value follows this signal alone: it turns true although the window is
    // still hidden.
    emit wm().focusChanged(true);
    EXPECT_TRUE(focus.value());
    emit wm().focusChanged(false);
    EXPECT_FALSE(focus.value());
    // Runs once.
    ASSERT_TRUE(test::awaitVoid(focus.initialize()));
    EXPECT_FALSE(focus.value());
}

// Registers no platform plugins, so the services find no channels and have to take their failure
// paths.
class NoPlatformTrayTest : public test::AppTest {
protected:
    bool registerPlugins() const override { return false; }
};

TEST_F(NoPlatformTrayTest, FailuresAreLoggedAndNothingIsThrown)
{
    // Drops earlier entries, so the messages found below come from the calls in this test.
    Logger::instance().clearRecent();
    // A true result means that the task completed; the failure itself shows only in the log.
    EXPECT_TRUE(test::awaitVoid(WindowFocusNotifier::instance().initialize()));
    EXPECT_TRUE(test::awaitVoid(TrayService::instance().setupTray()));
    EXPECT_FALSE(TrayService::instance().trayReady());
    EXPECT_TRUE(test::awaitVoid(TrayService::instance().showWindow()));
    EXPECT_TRUE(test::awaitVoid(TrayService::instance().hideToTray()));
    QStringList messages;
    // Messages are compared as whole strings, so rewording one in the services breaks this test.
    // Their order does not matter.
    for (const LogEntry &e : Logger::instance().recent())
        messages << e.message;
    EXPECT_TRUE(messages.contains(QStringLiteral("Failed to initialize system tray")))
        << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Failed to show window")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Failed to hide window")));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("Failed to read initial window focus state: window manager not available")));
}
