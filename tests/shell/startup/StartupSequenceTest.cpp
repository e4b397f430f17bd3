// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/startup/Startup.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/WindowChannels.h"
#include "services/settings/SettingsStore.h"
#include "shell/startup/ClientApp.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

// GoogleTest finds this printer by argument-dependent lookup, so it stands in the global namespace
// with QString and not in the anonymous one below. It makes failed comparisons show readable text
// instead of a list of characters.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using pm::test::awaitVoid;
using pm::test::waitUntil;

namespace {

// The timer lives in the coroutine's frame, so it survives the suspension and is destroyed when
// the wait ends. The event loop has to run for it to fire.
QCoro::Task<void> waitMs(int ms)
{
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
}

/// Records every step; the four loads of the parallel step finish after different delays.
class RecordingHooks : public StartupHooks {
public:
    QStringList steps;
    bool probeAnswer = true;
    QString failingLoad; // a load that throws once its delay has passed
    SavedSessionFacts session;
    bool leftInTray = false;
    bool trayVisible = true;
    QPointer<ClientApp> mounted;

    void installErrorHandlers(QQuickView &) override { steps << "installErrorHandlers"; }
    QCoro::Task<void> initMediaPlayer() override
    {
        steps << "initMediaPlayer";
        co_await waitMs(5);
    }
    void registerKeyboardLayouts(QQuickView &) override { steps << "registerKeyboardLayouts"; }
    QCoro::Task<bool> probeOrListen() override
    {
        steps << "probeOrListen";
        co_await waitMs(5);
        co_return probeAnswer;
    }
    // Records the code and returns, so the process goes on and a test can see whether runStartup
    // stops by itself afterwards.
    void exitProcess(int code) override { steps << QStringLiteral("exitProcess(%1)").arg(code); }
    QCoro::Task<PrefsRepairResult> checkPrefsIntegrity() override
    {
        steps << "checkPrefsIntegrity";
        // The real check runs here, not a canned answer, so a test can damage the file on disk and
        // follow the result into the mounted app.
        co_return co_await pm::checkPrefsIntegrity(true);
    }
    QCoro::Task<void> loadSettings() override
    {
        steps << "loadSettings";
        co_await SettingsStore::instance().ensureLoaded();
    }
    QCoro::Task<void> loadSecurityNotices() override
    {
        steps << "loadSecurityNotices";
        co_return;
    }
    std::optional<QString> chosenFontFamily() override
    {
        steps << "chosenFontFamily";
        return QStringLiteral("Noto Sans SC");
    }
    // The name is taken by value because the coroutine uses it after suspending, when a caller's
    // temporary would be gone. "end" is recorded before the throw, so a failing load still counts
    // as finished.
    QCoro::Task<void> load(QString name, int ms)
    {
        steps << "begin " + name;
        co_await waitMs(ms);
        steps << "end " + name;
        if (name == failingLoad)
            throw std::runtime_error(name.toStdString() + " broke");
    }
    // QCoro tasks start running when they are called, so "begin" is recorded at the call. The
    // different delays fix the finish order: focus (5 ms), appLock (10), ipSeed (20), font (30).
    QCoro::Task<void> loadFontFamily(QString) override { return load(QStringLiteral("font"), 30); }
    QCoro::Task<void> loadAppLockState() override { return load(QStringLiteral("appLock"), 10); }
    QCoro::Task<void> seedIpOverride() override { return load(QStringLiteral("ipSeed"), 20); }
    QCoro::Task<void> initWindowFocusNotifier() override { return load(QStringLiteral("focus"), 5); }
    QCoro::Task<void> applyIpOverride() override
    {
        steps << "applyIpOverride";
        co_return;
    }
    QCoro::Task<void> loadFeatureFlags() override
    {
        steps << "loadFeatureFlags";
        co_return;
    }
    QCoro::Task<void> startFileCacheLimit() override
    {
        steps << "startFileCacheLimit";
        co_await waitMs(50); // nobody waits for this
        steps << "fileCacheLimitDone";
    }
    QCoro::Task<void> initWindowManager() override
    {
        steps << "initWindowManager";
        co_return;
    }
    QCoro::Task<void> initTray() override
    {
        steps << "initTray";
        co_return;
    }
    void connectShowWindow() override { steps << "connectShowWindow"; }
    QCoro::Task<void> setupTray() override
    {
        steps << "setupTray";
        co_await waitMs(20); // the window-ready steps go on after the root view is mounted
        steps << "setupTrayDone";
    }
    bool wasLeftInTray() override
    {
        steps << "wasLeftInTray";
        return leftInTray;
    }
    bool trayIconVisible() override
    {
        steps << "trayIconVisible";
        return trayVisible;
    }
    void forgetLeftInTray() override { steps << "forgetLeftInTray"; }
    // arg() formats the bool as a number, which is why the tests look for "setWindowFocused(1)".
    void setWindowFocused(bool focused) override { steps << QStringLiteral("setWindowFocused(%1)").arg(focused); }
    QCoro::Task<SavedSessionFacts> initAuthState() override
    {
        steps << "initAuthState";
        co_return session;
    }
    void mountRootView(QQuickView &, ClientApp *app) override
    {
        steps << "mountRootView";
        mounted = app;
    }
};

class StartupSequenceTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        appLogger().clearRecent();
    }
    static platform::PreferencesChannel &prefs()
    {
        return *platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    static platform::WindowManagerChannel &wm()
    {
        return *platform::PlatformRegistry::instance().get<platform::WindowManagerChannel>(
            platform::names::kWindowManager);
    }
    // An exception from runStartup is logged by guardedRun and does not reach this helper, so a
    // failed start passes here as well. Coroutines that outlast the awaited part still use the
    // hooks and have to end before the hooks are replaced or destroyed.
    void run()
    {
        ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), hooks); }), 10000));
        // The unawaited work finishes too, so no test leaves a coroutine suspended behind.
        const QStringList &s = hooks.steps;
        // A start-up that stopped early did not begin these steps, so each is waited for only if
        // it was recorded. Without that condition the tests for a second copy and a failed load
        // would time out here.
        ASSERT_TRUE(waitUntil([&] {
            return (!s.contains("startFileCacheLimit") || s.contains("fileCacheLimitDone"))
                && (!s.contains("setupTray") || s.contains("setupTrayDone"));
        }));
        AppTest::processEvents();
    }
    static int logged(LogLevel level, const QString &text)
    {
        const auto entries = appLogger().recent();
        return static_cast<int>(std::count_if(
            entries.begin(), entries.end(), [&](const LogEntry &e) { return e.level == level && e.message == text; }));
    }
    // A step that was not recorded gives -1, which sorts before all recorded ones, so an order
    // check means something only for steps known to be present.
    static qsizetype at(const QStringList &steps, const char *name) { return steps.indexOf(QString::fromLatin1(name)); }
    RecordingHooks hooks;
};

TEST_F(StartupSequenceTest, StepsRunInTheirFixedOrderWithTheFourLoadsJoined)
{
    run();
    const QStringList &s = hooks.steps;
    // The awaited steps, in order (the two unawaited ones run alongside).
    QStringList awaited = s;
    // These entries come from work that runs beside the main line, so their place depends on
    // timers. The "begin" and "end" entries are dropped as well and get their own checks below,
    // for which s keeps the full list.
    for (const char *side : {"startFileCacheLimit", "fileCacheLimitDone", "setupTray", "setupTrayDone", "wasLeftInTray",
                             "setWindowFocused(1)"})
        awaited.removeAll(QString::fromLatin1(side));
    awaited.erase(std::remove_if(awaited.begin(), awaited.end(),
                                 [](const QString &x) { return x.startsWith("begin ") || x.startsWith("end "); }),
                  awaited.end());
    // An extra, missing or swapped step fails this comparison. trayIconVisible and
    // forgetLeftInTray are not filtered out above, so a call to either, recorded although the
    // window was not left in the tray, would show up here.
    EXPECT_EQ(awaited,
              (QStringList{"installErrorHandlers", "initMediaPlayer", "registerKeyboardLayouts", "probeOrListen",
                           "checkPrefsIntegrity", "loadSettings", "loadSecurityNotices", "chosenFontFamily",
                           "applyIpOverride", "loadFeatureFlags", "initWindowManager", "initTray", "connectShowWindow",
                           "initAuthState", "mountRootView"}));

    // The four loads start together, and the start-up waits for the slowest before going on.
    const qsizetype apply = at(s, "applyIpOverride");
    // Start values for a running maximum and minimum, which the first real index replaces. Eight
    // steps come before the loads, so the begins take 8 to 11 and the ends 12 to 15, giving 11 and
    // 12. Loads run one after another would put a begin after the first end.
    qsizetype lastBegin = -1, firstEnd = s.size();
    for (const char *name : {"font", "appLock", "ipSeed", "focus"}) {
        const qsizetype b = s.indexOf(QStringLiteral("begin ") + QLatin1String(name));
        const qsizetype e = s.indexOf(QStringLiteral("end ") + QLatin1String(name));
        ASSERT_GE(b, 0) << name;
        ASSERT_GT(e, b) << name;
        EXPECT_LT(e, apply) << name;
        lastBegin = std::max(lastBegin, b);
        firstEnd = std::min(firstEnd, e);
    }
    EXPECT_LT(lastBegin, firstEnd);                         // interleaved, not one after another
    EXPECT_EQ(s.at(apply - 1), QStringLiteral("end font")); // the slowest (30 ms) is the last one awaited

    // The file-cache limit starts after the feature flags and before the window manager.
    EXPECT_GT(at(s, "startFileCacheLimit"), at(s, "loadFeatureFlags"));
    EXPECT_LT(at(s, "startFileCacheLimit"), at(s, "initWindowManager"));
    // The window-ready steps start after the show action is connected and finish after the mount.
    EXPECT_GT(at(s, "setupTray"), at(s, "connectShowWindow"));
    EXPECT_LT(at(s, "setupTray"), at(s, "initAuthState"));
    // run() waits for the tray setup to end but not for the steps that follow it, so those need a
    // wait of their own.
    ASSERT_TRUE(waitUntil([&] { return s.contains("setWindowFocused(1)") && s.contains("fileCacheLimitDone"); }));
    EXPECT_GT(at(s, "setupTrayDone"), at(s, "mountRootView"));
    EXPECT_GT(at(s, "wasLeftInTray"), at(s, "setupTrayDone"));

    EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Pellmar Client started!")), 1);
    EXPECT_EQ(logged(LogLevel::Error, QStringLiteral("Unhandled async error")), 0);
    ASSERT_TRUE(hooks.mounted);
    EXPECT_EQ(startupClientApp(), hooks.mounted.data());
}

TEST_F(StartupSequenceTest, FailedLoadStopsTheStartUpAfterAllFourFinished)
{
    // appLock fails after 10 ms, while ipSeed and font still have about 10 and 20 ms to go. Their
    // "end" entries show that the join lets them finish before the error travels on, so no load is
    // left running behind a stopped start-up.
    hooks.failingLoad = QStringLiteral("appLock");
    run();
    const QStringList &s = hooks.steps;
    for (const char *name : {"font", "appLock", "ipSeed", "focus"})
        EXPECT_TRUE(s.contains(QStringLiteral("end ") + QLatin1String(name))) << name;
    EXPECT_FALSE(s.contains("applyIpOverride"));
    EXPECT_FALSE(s.contains("mountRootView"));
    EXPECT_EQ(logged(LogLevel::Error, QStringLiteral("Unhandled async error")), 1);
    const auto entries = appLogger().recent();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [](const LogEntry &e) { return e.message == QLatin1String("Unhandled async error"); });
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->error, QStringLiteral("appLock broke"));
    EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Pellmar Client started!")), 0);
}

TEST_F(StartupSequenceTest, SecondCopyLogsAndExitsWithZeroBeforeTouchingAnything)
{
    hooks.probeAnswer = false;
    run();
    // The steps before the probe are cut off, and what remains must be exactly the probe and the
    // exit. The preferences check, the settings and the window steps must not follow, even though
    // the recorded exit returns to its caller.
    EXPECT_EQ(hooks.steps.mid(hooks.steps.indexOf("probeOrListen")), (QStringList{"probeOrListen", "exitProcess(0)"}));
    EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Exiting secondary Pellmar instance.")), 1);
}

TEST_F(StartupSequenceTest, MultipleInstancesAllowedSkipsTheProbe)
{
    // The probe comes before the loadSettings step, so the start-up has to know this setting ahead
    // of that step.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("allowMultipleInstances"), true)));
    run();
    EXPECT_FALSE(hooks.steps.contains("probeOrListen"));
    EXPECT_TRUE(hooks.steps.contains("mountRootView"));
    EXPECT_EQ(
        logged(LogLevel::Info, QStringLiteral("Multiple instances enabled; skipping single-instance enforcement.")), 1);
}

TEST_F(StartupSequenceTest, FirstRouteFollowsTheFourFacts)
{
    struct Case {
        const char *name;
        std::optional<bool> firstLaunch;
        SavedSessionFacts session;
        bool loggedIn, hasSavedUser;
        const char *route;
    };
    // The first-launch key decides first: absent or true, it leads to "/welcome" even with a full
    // session. After that a uid together with its secret gives "/", while a uid alone counts as a
    // saved user but still leads to "/login".
    const Case cases[] = {
        {"no key: welcome whatever is saved", std::nullopt, {true, true}, true, true, "/welcome"},
        {"first launch", true, {false, false}, false, false, "/welcome"},
        {"session", false, {true, true}, true, true, "/"},
        {"uid without secret", false, {true, false}, false, true, "/login"},
        {"nothing saved", false, {false, false}, false, false, "/login"},
    };
    for (const Case &c : cases) {
        prefs().clear();
        if (c.firstLaunch)
            prefs().setValue(QStringLiteral("isFirstLaunch"), *c.firstLaunch);
        // Each row gets a fresh recorder, because old steps would satisfy the waits in run() and
        // an old app could pass for the new one. It can be replaced here because run() has waited
        // for the unawaited steps that use it.
        hooks = RecordingHooks();
        hooks.session = c.session;
        run();
        ASSERT_TRUE(hooks.mounted) << c.name;
        EXPECT_EQ(hooks.mounted->loggedIn(), c.loggedIn) << c.name;
        EXPECT_EQ(hooks.mounted->hasSavedUser(), c.hasSavedUser) << c.name;
        EXPECT_EQ(hooks.mounted->firstRoute(), QString::fromLatin1(c.route)) << c.name;
        EXPECT_FALSE(hooks.mounted->prefsRepaired()) << c.name;
    }
}

TEST_F(StartupSequenceTest, RepairedPreferencesReachTheRootView)
{
    QFile f(prefs().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[\"not an object\"]");
    // Closing flushes the text, so the start-up reads it in full. The JSON itself is valid; its
    // array root is what makes it count as damaged.
    f.close();
    run();
    ASSERT_TRUE(hooks.mounted);
    EXPECT_TRUE(hooks.mounted->prefsRepaired());
    // The reset file has no isFirstLaunch key, and an absent key counts as a first launch.
    EXPECT_TRUE(hooks.mounted->isFirstLaunch());
}

TEST(WindowOptions, SavedGeometryFilteredAxisByAxis)
{
    struct Case {
        const char *name;
        std::optional<double> w, h, x, y;
        QSizeF size;
        bool centered;
    };
    // Width and height are checked separately against a minimum of 400 × 700, with 1280 × 800 as
    // the fallback: 300 × 900 gives 1280 × 900, 900 × 699 gives 900 × 800, and exactly 400 × 700
    // is kept. If one side is absent both fall back, so 1000 without a height gives 1280 × 800. A
    // position needs both coordinates; otherwise the window is centered.
    const Case cases[] = {
        {"nothing saved", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {1280, 800}, true},
        {"width too small", 300, 900, 10, 10, {1280, 900}, false},
        {"height too small", 900, 699, 10, 10, {900, 800}, false},
        {"exact minimum", 400, 700, 10, 10, {400, 700}, false},
        {"size without position", 1000, 900, std::nullopt, std::nullopt, {1000, 900}, true},
        {"one side absent", 1000, std::nullopt, 10, 10, {1280, 800}, false},
        {"only x", 1000, 900, 10, std::nullopt, {1000, 900}, true},
    };
    for (const Case &c : cases) {
        const WindowOptions o = buildWindowOptions(c.w, c.h, c.x, c.y, false, 1.0);
        EXPECT_EQ(o.size, c.size) << c.name;
        EXPECT_EQ(o.centered, c.centered) << c.name;
        EXPECT_EQ(o.position.has_value(), !c.centered) << c.name;
    }
    const WindowOptions o = buildWindowOptions(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, 0.6);
    EXPECT_EQ(o.backgroundColor, QColor(0, 0, 0, 0));
    EXPECT_EQ(o.backgroundColor.alpha(), 0);
    EXPECT_FALSE(o.skipTaskbar);
    EXPECT_TRUE(o.titleBarHidden);
    EXPECT_EQ(o.minimumSize, QSizeF(400, 700));
    EXPECT_TRUE(o.maximized);
    EXPECT_DOUBLE_EQ(o.opacity, 0.6);
}

TEST_F(StartupSequenceTest, WindowOpensWithSavedGeometryOpacityAndCloseHandedToTheProgram)
{
    // This is below the minimum of 400, so the width falls back to 1280 while the saved height of
    // 900 stays, which gives the 1280 × 900 expected below.
    prefs().setValue(QStringLiteral("window_width"), 300.0);
    prefs().setValue(QStringLiteral("window_height"), 900.0);
    prefs().setValue(QStringLiteral("window_x"), 40.0);
    prefs().setValue(QStringLiteral("window_y"), 30.0);
    prefs().setValue(QStringLiteral("windowOpacity"), 0.5);
    run();
    ASSERT_TRUE(waitUntil([&] { return hooks.steps.contains("setWindowFocused(1)"); }));
    EXPECT_TRUE(wm().isVisible());
    EXPECT_EQ(mainWindow().size(), QSize(1280, 900));
    EXPECT_EQ(wm().frame().topLeft(), QPointF(40, 30));
    EXPECT_EQ(wm().minimumSize(), QSizeF(400, 700));
    EXPECT_DOUBLE_EQ(wm().opacity(), 0.5);
    EXPECT_TRUE(wm().isPreventClose());
    EXPECT_FALSE(wm().isMaximized());
}

TEST_F(StartupSequenceTest, WindowLeftInTrayIsPreparedButStaysHidden)
{
    prefs().setValue(QStringLiteral("window_maximized"), true);
    hooks.leftInTray = true;
    run();
    ASSERT_TRUE(waitUntil([&] { return hooks.steps.contains("wasLeftInTray"); }));
    // Gives the steps after the tray question a chance to run, so that a window shown by them
    // would be noticed by the checks below.
    AppTest::processEvents();
    EXPECT_FALSE(wm().isVisible());
    EXPECT_TRUE(wm().isMaximized());
    EXPECT_EQ(wm().minimumSize(), QSizeF(400, 700));
    EXPECT_FALSE(hooks.steps.contains("setWindowFocused(1)"));
}

TEST_F(StartupSequenceTest, WindowLeftInTrayIsShownWhenNoTrayIconIsVisible)
{
    hooks.leftInTray = true;
    // With no icon to click, a hidden window could not be brought back from the tray, so this
    // answer outweighs leftInTray.
    hooks.trayVisible = false;
    run();
    ASSERT_TRUE(waitUntil([&] { return hooks.steps.contains("setWindowFocused(1)"); }));
    EXPECT_TRUE(wm().isVisible());
    EXPECT_LT(at(hooks.steps, "setupTrayDone"), at(hooks.steps, "trayIconVisible")) << "asked once the tray is set up";
    EXPECT_TRUE(hooks.steps.contains("forgetLeftInTray")) << "the next start does not hide it again";
    EXPECT_EQ(
        logged(LogLevel::Info, QStringLiteral("Window was left in the tray, but no tray icon is visible; showing it")),
        1);
}

} // namespace
