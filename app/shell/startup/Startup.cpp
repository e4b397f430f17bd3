// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"
#include "PrefsRepair.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/WindowChannels.h"
#include "services/api/session/SignInHandOver.h"
#include "services/settings/PrefsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/startup/ClientApp.h"

#include <QGuiApplication>
#include <QQuickView>

#include <stdexcept>
#include <vector>

namespace pm {

namespace {

QPointer<ClientApp> g_clientApp;

platform::PreferencesChannel &openPreferences()
{
    auto *p = platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    if (!p || !p->isAvailable())
        throw std::runtime_error("the preferences store is not available");
    return *p;
}

platform::WindowManagerChannel &windowManager()
{
    auto *w = platform::PlatformRegistry::instance().get<platform::WindowManagerChannel>(
        platform::names::kWindowManager);
    if (!w || !w->isAvailable())
        throw std::runtime_error("the window manager is not available");
    return *w;
}

// Step 9: every load runs at once; the step waits for all of them and then fails with the
// first failure in list order.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks)
{
    std::vector<std::exception_ptr> errors(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        try {
            co_await tasks[i];
        } catch (...) {
            errors[i] = std::current_exception();
        }
    }
    for (const auto &e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace

WindowOptions buildWindowOptions(std::optional<double> width, std::optional<double> height, std::optional<double> x,
                                 std::optional<double> y, bool maximized, double opacity)
{
    WindowOptions o;
    if (width && height) {
        o.size = QSizeF(*width < WindowOptions::kMinWidth ? WindowOptions::kDefaultWidth : *width,
                        *height < WindowOptions::kMinHeight ? WindowOptions::kDefaultHeight : *height);
    }
    o.centered = !x || !y;
    if (x && y)
        o.position = QPointF(*x, *y);
    o.maximized = maximized;
    o.opacity = opacity;
    return o;
}

WindowOptions readWindowOptions(const platform::PreferencesChannel &prefs, double opacity)
{
    return buildWindowOptions(prefs::get(prefs, prefs::windowWidth), prefs::get(prefs, prefs::windowHeight),
                              prefs::get(prefs, prefs::windowX), prefs::get(prefs, prefs::windowY),
                              prefs::get(prefs, prefs::windowMaximized).value_or(false), opacity);
}

QCoro::Task<void> showWhenReady(platform::WindowManagerChannel &window, WindowOptions options, StartupHooks &hooks)
{
    QPointer<platform::WindowManagerChannel> wm(&window);
    // Ready to show: prepare the window before anything is visible.
    window.setTitleBarHidden(options.titleBarHidden);
    if (window.isFullScreen())
        window.setFullScreen(false);
    if (window.isMaximized())
        window.unmaximize();
    if (window.isMinimized())
        window.restore();
    window.setSize(options.size);
    if (options.centered)
        window.center();
    window.setBackgroundColor(options.backgroundColor);
    window.setSkipTaskbar(options.skipTaskbar);

    // Window-ready steps.
    if (options.position)
        window.setPosition(*options.position);
    window.setMinimumSize(options.minimumSize);
    window.setOpacity(options.opacity);
    co_await hooks.setupTray();
    if (!wm)
        co_return;
    wm->setPreventClose(true);
    if (options.maximized) {
        try {
            wm->maximize();
        } catch (const std::exception &e) {
            appLogger().debug(QStringLiteral("Could not restore maximized window state: ")
                              + QString::fromUtf8(e.what()));
        }
    }
    // Left in the tray, the window stays hidden only while the tray really shows its icon:
    // without one nothing could bring it back.
    const bool leftInTray = hooks.wasLeftInTray();
    const bool stayInTray = leftInTray && hooks.trayIconVisible();
    if (leftInTray && !stayInTray) {
        appLogger().info(QStringLiteral("Window was left in the tray, but no tray icon is visible; showing it"));
        hooks.forgetLeftInTray();
    }
    if (!stayInTray) {
        wm->show(true);
        wm->focus();
        hooks.setWindowFocused(true);
    } else if (wm->isVisible()) {
        // The window manager shows a window as it maximises it; left in the tray it stays hidden.
        wm->hide();
    }
}

void reportUnhandledAsyncError(std::exception_ptr error)
{
    appLogger().error(QStringLiteral("Unhandled async error"), describeFailure(error),
                      QStringLiteral("(no stack trace is kept for C++ exceptions)"));
}

QCoro::Task<void> guardedRun(std::function<QCoro::Task<void>()> body)
{
    try {
        co_await body();
    } catch (...) {
        reportUnhandledAsyncError(std::current_exception());
    }
}

void startDetached(QCoro::Task<void> &&task)
{
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (...) {
            reportUnhandledAsyncError(std::current_exception());
        }
    }(std::move(task));
}

ClientApp *startupClientApp() { return g_clientApp.data(); }

QCoro::Task<void> runStartup(QQuickView &view, StartupHooks &hooks)
{
    QPointer<QQuickView> viewGuard(&view);
    // 1. The toolkit's bindings.
    if (!QGuiApplication::instance())
        throw std::runtime_error("runStartup: no application object");

    // 2. Error view and error hooks.
    hooks.installErrorHandlers(view);

    // 3. Media player library.
    co_await hooks.initMediaPlayer();

    // 4. On-screen keyboard layouts.
    hooks.registerKeyboardLayouts(view);

    // 5. Preferences and the single-instance check.
    platform::PreferencesChannel &prefs = openPreferences();
    // The settings store is loaded at step 7; this one setting is needed before.
    if (prefs::getEarly(prefs, settings::allowMultipleInstances)) {
        appLogger().info(QStringLiteral("Multiple instances enabled; skipping single-instance enforcement."));
    } else {
        const bool primary = co_await hooks.probeOrListen();
        if (!primary) {
            appLogger().info(QStringLiteral("Exiting secondary Pellmar instance."));
            hooks.exitProcess(0);
            co_return;
        }
    }

    // 6. Repair of a damaged preferences file and of an off-screen window position.
    const PrefsRepairResult repair = co_await hooks.checkPrefsIntegrity();

    // 7. Settings store.
    co_await hooks.loadSettings();

    // 8. Security notices.
    co_await hooks.loadSecurityNotices();

    // 9. Together: font, app lock, IP-override seed, focus tracker.
    {
        std::vector<QCoro::Task<void>> loads;
        if (const auto family = hooks.chosenFontFamily())
            loads.push_back(hooks.loadFontFamily(*family));
        loads.push_back(hooks.loadAppLockState());
        loads.push_back(hooks.seedIpOverride());
        loads.push_back(hooks.initWindowFocusNotifier());
        co_await awaitAll(std::move(loads));
    }

    // 10 and 11.
    co_await hooks.applyIpOverride();
    co_await hooks.loadFeatureFlags();

    // 12. Not awaited.
    startDetached(hooks.startFileCacheLimit());

    // 13 to 15.
    co_await hooks.initWindowManager();
    co_await hooks.initTray();
    hooks.connectShowWindow();

    // 16 and 17: window options, then shown by the window manager while the start-up goes on.
    const WindowOptions options = readWindowOptions(prefs, SettingsStore::instance().get(settings::windowOpacity));
    startDetached(showWhenReady(windowManager(), options, hooks));

    // 18 to 20.
    // A sign-in handed over by the launcher goes straight to the sign-in screen: the launcher chose
    // the server and the account. With a session standing already it is not needed.
    const bool isFirstLaunch = prefs::get(prefs, prefs::isFirstLaunch).value_or(true) && !signInHandedOver();
    const SavedSessionFacts session = co_await hooks.initAuthState();
    const bool hasSavedUser = session.hasSavedUid;
    const bool loggedIn = session.hasSavedUid && session.hasSecret;
    if (loggedIn)
        (void)takeSignInHandOver();

    // 21 and 22.
    appLogger().info(QStringLiteral("Pellmar Client started!"));
    if (!viewGuard)
        co_return;
    auto *app = new ClientApp(isFirstLaunch, loggedIn, hasSavedUser, repair.repaired, viewGuard.data());
    g_clientApp = app;
    hooks.mountRootView(*viewGuard, app);
}

} // namespace pm
