// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/startup/PrefsRepair.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QQuickView;

namespace pm {

class ClientApp;

/// What AuthState.init found of the saved session.
struct SavedSessionFacts {
    bool hasSavedUid = false;
    /// A saved password or an access token goes with the uid.
    bool hasSecret = false;
};

/// The services the start-up reaches, one virtual per step that needs one, in start-up order.
/// DefaultStartupHooks is the program's wiring: each method there is the one place where a
/// real service is plugged in. Tests record the order with stand-ins of their own.
class StartupHooks {
public:
    virtual ~StartupHooks() = default;

    // 2: the toolkit's error reporting (framework errors, platform errors, failed views).
    virtual void installErrorHandlers(QQuickView &view) = 0;
    // 3: libmpv.
    virtual QCoro::Task<void> initMediaPlayer() = 0;
    // 4: the on-screen keyboard's language layouts.
    virtual void registerKeyboardLayouts(QQuickView &view) = 0;
    // 5: single instance.
    virtual QCoro::Task<bool> probeOrListen() = 0;
    virtual void exitProcess(int code) = 0;
    // 6 and 7.
    virtual QCoro::Task<PrefsRepairResult> checkPrefsIntegrity() = 0;
    virtual QCoro::Task<void> loadSettings() = 0;
    // 8: security notices (dismissed flags).
    virtual QCoro::Task<void> loadSecurityNotices() = 0;
    // 9, run together: font, app lock, IP-override seed, window focus tracker.
    /// The family to make available before the first frame, or none for the platform's font.
    virtual std::optional<QString> chosenFontFamily() = 0;
    virtual QCoro::Task<void> loadFontFamily(QString family) = 0;
    virtual QCoro::Task<void> loadAppLockState() = 0;
    virtual QCoro::Task<void> seedIpOverride() = 0;
    virtual QCoro::Task<void> initWindowFocusNotifier() = 0;
    // 10 to 12.
    virtual QCoro::Task<void> applyIpOverride() = 0;
    virtual QCoro::Task<void> loadFeatureFlags() = 0;
    /// Not awaited: enforce the file cache's size limit now and then every 300 s.
    virtual QCoro::Task<void> startFileCacheLimit() = 0;
    // 13 to 15: window manager, tray, and the single-instance hand-over's show action.
    virtual QCoro::Task<void> initWindowManager() = 0;
    virtual QCoro::Task<void> initTray() = 0;
    virtual void connectShowWindow() = 0;
    // Window-ready steps (17).
    virtual QCoro::Task<void> setupTray() = 0;
    virtual bool wasLeftInTray() = 0;
    /// A tray icon is set up and a tray host really shows it.
    virtual bool trayIconVisible() = 0;
    /// The window comes out of the tray at this start: it is no longer left there.
    virtual void forgetLeftInTray() = 0;
    virtual void setWindowFocused(bool focused) = 0;
    // 19: the saved session fields.
    virtual QCoro::Task<SavedSessionFacts> initAuthState() = 0;
    // 22: the root view with the four start-up facts.
    virtual void mountRootView(QQuickView &view, ClientApp *app) = 0;
};

/// The program's wiring. Services that later work builds are stand-ins that run in their
/// place and log "<service> not built yet".
class DefaultStartupHooks : public StartupHooks {
public:
    void installErrorHandlers(QQuickView &view) override;
    QCoro::Task<void> initMediaPlayer() override;
    void registerKeyboardLayouts(QQuickView &view) override;
    QCoro::Task<bool> probeOrListen() override;
    void exitProcess(int code) override;
    QCoro::Task<PrefsRepairResult> checkPrefsIntegrity() override;
    QCoro::Task<void> loadSettings() override;
    QCoro::Task<void> loadSecurityNotices() override;
    std::optional<QString> chosenFontFamily() override;
    QCoro::Task<void> loadFontFamily(QString family) override;
    QCoro::Task<void> loadAppLockState() override;
    QCoro::Task<void> seedIpOverride() override;
    QCoro::Task<void> initWindowFocusNotifier() override;
    QCoro::Task<void> applyIpOverride() override;
    QCoro::Task<void> loadFeatureFlags() override;
    QCoro::Task<void> startFileCacheLimit() override;
    QCoro::Task<void> initWindowManager() override;
    QCoro::Task<void> initTray() override;
    void connectShowWindow() override;
    QCoro::Task<void> setupTray() override;
    bool wasLeftInTray() override;
    bool trayIconVisible() override;
    void forgetLeftInTray() override;
    void setWindowFocused(bool focused) override;
    QCoro::Task<SavedSessionFacts> initAuthState() override;
    void mountRootView(QQuickView &view, ClientApp *app) override;
};

/// Step 6 of the program: the preferences repair, then the server named by `--server` is saved.
QCoro::Task<PrefsRepairResult> checkPrefsThenSelectServer(QStringList arguments);

/// Runs the media player's initialisation; a failure is logged and the start-up goes on (false).
bool initMediaPlayerOrGoOn(const std::function<void()> &initialize);

/// Font family for the start-up from the appearance settings: none for "System Default",
/// the custom name for "__custom__" (none when it is empty), else the stored family.
std::optional<QString> fontFamilyFromSettings(const QString &fontFamily, const QString &customFontName);

} // namespace pm
