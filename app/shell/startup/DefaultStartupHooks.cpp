// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up wiring. Each stand-in below is the one place where its real
// service is plugged in once it exists.
#include "shell/startup/StartupHooks.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/WindowChannels.h"
#include "shell/instance/SingleInstanceServer.h"
#include "shell/l10n/AppLocalizations.h"
#include "shell/l10n/L10n.h"
#include "shell/settings/SettingsStore.h"
#include "shell/startup/ClientApp.h"
#include "shell/startup/Startup.h"
#include "shell/startup/StartupServices.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QQuickView>

#include <stdexcept>

namespace pm {

namespace {

void notBuiltYet(const QString &service, const QString &what = {})
{
    appLogger().info(service + QStringLiteral(" not built yet") + (what.isEmpty() ? QString() : QStringLiteral("; ") + what));
}

platform::WindowManagerChannel *windowManager()
{
    auto *w = platform::PlatformRegistry::instance().get<platform::WindowManagerChannel>(platform::names::kWindowManager);
    return (w && w->isAvailable()) ? w : nullptr;
}

const QString kPlaceholderUrl = QStringLiteral("qrc:/Pellmar/shell/startup/StartupPlaceholderPage.qml");

} // namespace

std::optional<QString> fontFamilyFromSettings(const QString &fontFamily, const QString &customFontName)
{
    if (fontFamily == QLatin1String("System Default"))
        return std::nullopt;
    if (fontFamily == QLatin1String("__custom__"))
        return customFontName.isEmpty() ? std::nullopt : std::optional<QString>(customFontName);
    if (fontFamily.isEmpty())
        return std::nullopt;
    return fontFamily;
}

StartupHooks &defaultStartupHooks()
{
    static DefaultStartupHooks hooks;
    return hooks;
}

void DefaultStartupHooks::installErrorHandlers(QQuickView &view) { pm::installErrorHandlers(view); }

bool initMediaPlayerOrGoOn(const std::function<void()> &initialize)
{
    // Without a working player the client still starts; playback stays unavailable.
    try {
        initialize();
        return true;
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("Media player initialisation failed; continuing without playback"),
                          QString::fromUtf8(e.what()));
    }
    return false;
}

QCoro::Task<void> DefaultStartupHooks::initMediaPlayer()
{
    if (initMediaPlayerOrGoOn([] { MediaPlayerLibrary::instance().initialize(); }))
        appLogger().info(QStringLiteral("Media player library ready (libmpv client API %1)")
                             .arg(MediaPlayerLibrary::instance().version()));
    co_return;
}

void DefaultStartupHooks::registerKeyboardLayouts(QQuickView &view)
{
    KeyboardLayoutRegistry::instance().registerLayouts(*view.engine());
}

QCoro::Task<bool> DefaultStartupHooks::probeOrListen() { return SingleInstanceServer::instance().probeOrListen(); }

void DefaultStartupHooks::exitProcess(int code) { QCoreApplication::exit(code); }

QCoro::Task<PrefsRepairResult> DefaultStartupHooks::checkPrefsIntegrity() { return pm::checkPrefsIntegrity(true); }

QCoro::Task<void> DefaultStartupHooks::loadSettings() { return SettingsStore::instance().ensureLoaded(); }

QCoro::Task<void> DefaultStartupHooks::loadSecurityNotices()
{
    notBuiltYet(QStringLiteral("Security notices"), QStringLiteral("dismissed flags not loaded"));
    co_return;
}

std::optional<QString> DefaultStartupHooks::chosenFontFamily()
{
    const SettingsStore &s = SettingsStore::instance();
    return fontFamilyFromSettings(s.get(settings::fontFamily), s.get(settings::customFontName));
}

QCoro::Task<void> DefaultStartupHooks::loadFontFamily(QString family)
{
    notBuiltYet(QStringLiteral("loadFontFamily"), QStringLiteral("installed fonts serve \"%1\"").arg(family));
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::loadAppLockState()
{
    notBuiltYet(QStringLiteral("AppLockService"), QStringLiteral("app lock state not read"));
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::seedIpOverride()
{
    notBuiltYet(QStringLiteral("IP override"), QStringLiteral("seed not loaded"));
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::initWindowFocusNotifier()
{
    notBuiltYet(QStringLiteral("WindowFocusNotifier"), QStringLiteral("focus is not tracked"));
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::applyIpOverride()
{
    notBuiltYet(QStringLiteral("IP override"), QStringLiteral("nothing applied to the API client"));
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::loadFeatureFlags()
{
    notBuiltYet(QStringLiteral("FeatureFlags"), QStringLiteral("no cached switches loaded"));
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::startFileCacheLimit()
{
    notBuiltYet(QStringLiteral("FileCacheService"), QStringLiteral("no size limit enforced"));
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::initWindowManager()
{
    if (!windowManager())
        throw std::runtime_error("the window manager is not available");
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::initTray()
{
    notBuiltYet(QStringLiteral("TrayService"), QStringLiteral("no tray icon"));
    co_return;
}

void DefaultStartupHooks::connectShowWindow()
{
    // Stands in for TrayService.showWindow: the runner's reopen path brings the window back.
    SingleInstanceServer::instance().setShowAction([] {
        auto *wm = windowManager();
        if (!wm)
            return;
        wm->reopen();
        wm->show(true);
        wm->focus();
        appLogger().info(QStringLiteral("TrayService not built yet; window brought to the front through the window manager"));
    });
}

QCoro::Task<void> DefaultStartupHooks::setupTray()
{
    notBuiltYet(QStringLiteral("TrayService.setupTray"), QStringLiteral("no tray menu; closing the window hides it"));
    // With close requests handed to the program, something must answer them: until the tray
    // exists the window just hides (the program keeps running; starting it again shows it).
    auto *wm = windowManager();
    if (wm && !wm->property("pmCloseHides").toBool()) {
        wm->setProperty("pmCloseHides", true);
        QObject::connect(wm, &platform::WindowManagerChannel::closeRequested, wm, [wm] {
            appLogger().info(QStringLiteral("TrayService not built yet; close request hides the window"));
            wm->hide();
        });
    }
    co_return;
}

bool DefaultStartupHooks::wasLeftInTray()
{
    auto *prefs = platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    const QVariant v = prefs ? prefs->value(QStringLiteral("was_in_tray")) : QVariant();
    return v.metaType().id() == QMetaType::Bool && v.toBool();
}

void DefaultStartupHooks::setWindowFocused(bool focused)
{
    notBuiltYet(QStringLiteral("WindowFocusNotifier"), QStringLiteral("focus %1 not recorded").arg(focused ? "true" : "false"));
}

QCoro::Task<SavedSessionFacts> DefaultStartupHooks::initAuthState()
{
    notBuiltYet(QStringLiteral("AuthState"), QStringLiteral("no saved session read"));
    co_return SavedSessionFacts{};
}

void DefaultStartupHooks::mountRootView(QQuickView &view, ClientApp *app)
{
    L10n::instance().setActive(&windowLocalizations(SettingsStore::instance().get(settings::language),
                                                    QLocale::system().uiLanguages()));
    view.setInitialProperties({{QStringLiteral("clientApp"), QVariant::fromValue(app)}});
    view.setSource(QUrl(kPlaceholderUrl));
    if (view.status() == QQuickView::Error) {
        view.setInitialProperties({});
        view.setSource(QUrl(renderFailedViewUrl()));
    }
    notBuiltYet(QStringLiteral("Root view"), QStringLiteral("placeholder page shown for ") + app->firstRoute());
}

} // namespace pm
