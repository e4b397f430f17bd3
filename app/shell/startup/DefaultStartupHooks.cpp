// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up wiring. Each stand-in below is the one place where its real
// service is plugged in once it exists.
#include "shell/startup/StartupHooks.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/WindowChannels.h"
#include "services/api/IpOverride.h"
#include "services/api/ServerArgument.h"
#include "services/api/applock/AppLockService.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/info/SecurityNotice.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/settings/PrefsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheService.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/instance/SingleInstanceServer.h"
#include "shell/root/AuthSessionPort.h"
#include "shell/root/ClientAppState.h"
#include "shell/root/ServiceWiring.h"
#include "shell/root/SessionServices.h"
#include "shell/startup/ClientApp.h"
#include "shell/startup/Startup.h"
#include "shell/startup/StartupServices.h"
#include "shell/theme/FontCatalog.h"
#include "shell/window/TrayService.h"
#include "shell/window/WindowFocusNotifier.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

#include <stdexcept>

namespace pm {

namespace {

// Folds two failures into one null: no channel registered under the name, and a channel that is
// registered but reports itself unavailable. Callers therefore need a single null test.
platform::WindowManagerChannel *windowManager()
{
    auto *w = platform::PlatformRegistry::instance().get<platform::WindowManagerChannel>(
        platform::names::kWindowManager);
    return (w && w->isAvailable()) ? w : nullptr;
}

const QString kRootViewUrl = QStringLiteral("qrc:/Pellmar/shell/root/RootView.qml");

// Hands the app theme to the window, where every popup takes its style from. Made before the root
// view, so each popup finds it when it is made; it lives as long as the window's engine.
void themeWindowPopups(QQuickView &view)
{
    // The component lives on the stack and is gone when this function returns; the object it
    // creates is independent of it and stays.
    QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/Pellmar/shell/root/WindowTheme.qml")));
    // The cast fixes the type stored in the variant to QQuickWindow*, since QVariant::fromValue
    // records the static type of its argument. Passed as an initial property, the window is set
    // before the object's creation completes.
    QObject *binder = component.createWithInitialProperties(
        {{QStringLiteral("window"), QVariant::fromValue(static_cast<QQuickWindow *>(&view))}});
    // A failed theme is logged and not fatal: mountRootView carries on and loads the root view
    // without it.
    if (!binder) {
        appLogger().error(QStringLiteral("ClientApp: window theme failed to load"), component.errorString());
        return;
    }
    // The caller owns what createWithInitialProperties returns, so without a parent nothing here
    // would ever delete the binder.
    binder->setParent(view.engine());
}

// What the router and the root view read: the server's switches and the update set-up flag; the
// shell reads its own sources from the live services.
root::ClientAppState::Sources rootSources()
{
    root::ClientAppState::Sources sources;
    // A callable rather than a copied value: the flags are read at each call, so a later change in
    // FeatureFlags shows up the next time the switches are asked for.
    sources.switches = [] {
        const auto &f = FeatureFlags::instance().features();
        router::FeatureSwitches s;
        s.forum = f.forum;
        s.announcement = f.announcement;
        s.privateChat = f.privateChat;
        s.groupChat = f.groupChat;
        return s;
    };
    sources.updateSetupHandled = [] { return SettingsStore::instance().get(settings::appUpdateSetupHandled); };
    return sources;
}

} // namespace

// Turns the two stored settings into a family to load, where nullopt means keeping the platform's
// font. For example, "__custom__" with the custom name "MyFont" gives "MyFont", "__custom__" with
// an empty name gives nullopt, and any other non-empty text is returned unchanged. The two special
// values are compared exactly, so "system default" in lower case counts as a family name.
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

// The object is made on the first call and lives until the process ends, so the reference can be
// kept.
StartupHooks &defaultStartupHooks()
{
    static DefaultStartupHooks hooks;
    return hooks;
}

// The pm:: prefix is needed: inside the class the member hides the free function of the same name,
// and an unqualified call would find the member instead.
void DefaultStartupHooks::installErrorHandlers(QQuickView &view) { pm::installErrorHandlers(view); }

// Reports failure as false instead of throwing, but only for exceptions derived from
// std::exception; anything else passes through to the caller. An empty function also ends as
// false, because calling it throws std::bad_function_call.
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
    if (initMediaPlayerOrGoOn([] { MediaPlayerLibrary::instance().prepare(); }))
        appLogger().info(QStringLiteral("Media player library prepared; it loads at the first playback"));
    co_return;
}

void DefaultStartupHooks::registerKeyboardLayouts(QQuickView &)
{
    // Nothing of the keyboard loads here: the window loads it when a text field first wants it.
    KeyboardLayoutRegistry::instance().registerLayouts();
}

QCoro::Task<bool> DefaultStartupHooks::probeOrListen() { return SingleInstanceServer::instance().probeOrListen(); }

// Returns to its caller: exit only tells the event loop to stop, so code after this call still
// runs.
void DefaultStartupHooks::exitProcess(int code) { QCoreApplication::exit(code); }

// The list is taken by value so that it lives in the coroutine's frame. The caller passes a
// temporary, and a reference to it would dangle once the check suspends.
QCoro::Task<PrefsRepairResult> checkPrefsThenSelectServer(QStringList arguments)
{
    const PrefsRepairResult result = co_await pm::checkPrefsIntegrity(true);
    // The server named on the command line is saved only now: a write before the repair had looked
    // at the file would have replaced a damaged one, session and all, without a copy.
    applyServerArgument(arguments);
    // The result describes the repair alone; applying the server argument does not alter it. If
    // the check throws, the argument is not applied.
    co_return result;
}

QCoro::Task<PrefsRepairResult> DefaultStartupHooks::checkPrefsIntegrity()
{
    return checkPrefsThenSelectServer(QCoreApplication::arguments());
}

QCoro::Task<void> DefaultStartupHooks::loadSettings() { return SettingsStore::instance().ensureLoaded(); }

QCoro::Task<void> DefaultStartupHooks::loadSecurityNotices()
{
    // The API client reaches the banner and the notices from its first request on.
    root::wireConnectionNotices();
    co_await SecurityNotice::instance().loadDismissals();
}

std::optional<QString> DefaultStartupHooks::chosenFontFamily()
{
    const SettingsStore &s = SettingsStore::instance();
    return fontFamilyFromSettings(s.get(settings::fontFamily), s.get(settings::customFontName));
}

QCoro::Task<void> DefaultStartupHooks::loadFontFamily(QString family)
{
    // A font that does not load leaves the platform's: the catalog logs it, start-up goes on.
    try {
        (void)fontcatalog::loadFontFamily(family);
    } catch (const std::exception &e) {
        // Caught here because an exception leaving a coroutine is rethrown to whoever awaits its
        // task.
        appLogger().error(QStringLiteral("Failed to load system font: ") + family, QString::fromUtf8(e.what()));
    }
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::loadAppLockState()
{
    AppLockService::instance().load();
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::seedIpOverride()
{
    // The seed never stops the start-up.
    try {
        IpOverrideStore::instance().seedDomains();
    } catch (const std::exception &e) {
        appLogger().debug(QStringLiteral("IP override seed skipped"), QString::fromUtf8(e.what()));
    }
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::initWindowFocusNotifier()
{
    co_await WindowFocusNotifier::instance().initialize();
}

// Unlike the seeding step, this one has no catch, so an exception from apply() reaches the
// awaiting caller.
QCoro::Task<void> DefaultStartupHooks::applyIpOverride()
{
    IpOverrideStore::instance().apply();
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::loadFeatureFlags()
{
    FeatureFlags::instance().loadCached();
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::startFileCacheLimit()
{
    co_await FileCacheService::instance().startLimitTimer();
}

QCoro::Task<void> DefaultStartupHooks::initWindowManager()
{
    // Only checks that the channel is there. The exception is stored in the task and surfaces at
    // the co_await, not at the call itself.
    if (!windowManager())
        throw std::runtime_error("the window manager is not available");
    co_return;
}

QCoro::Task<void> DefaultStartupHooks::initTray() { co_await TrayService::instance().init(); }

void DefaultStartupHooks::connectShowWindow() { root::wireShowWindow(); }

QCoro::Task<void> DefaultStartupHooks::setupTray() { co_await TrayService::instance().setupTray(); }

bool DefaultStartupHooks::wasLeftInTray()
{
    auto *prefs = platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(
        platform::names::kPreferences);
    // A missing channel and a value that was never stored both read as false; the null test comes
    // first so that the channel is not dereferenced.
    return prefs && prefs::get(*prefs, prefs::wasInTray).value_or(false);
}

bool DefaultStartupHooks::trayIconVisible() { return TrayService::instance().trayAvailable(); }

void DefaultStartupHooks::forgetLeftInTray() { TrayService::instance().forgetWasInTray(); }

void DefaultStartupHooks::setWindowFocused(bool focused) { WindowFocusNotifier::instance().setValue(focused); }

QCoro::Task<SavedSessionFacts> DefaultStartupHooks::initAuthState()
{
    // Both wirings run before init() starts, so they are in place for whatever it sets off.
    root::wireSession();
    root::wireChatData();
    auto &auth = AuthState::instance();
    co_await auth.init();
    SavedSessionFacts facts;
    // Presence alone counts here, even for an empty uid, whereas the secret below must also be
    // non-empty.
    facts.hasSavedUid = auth.savedUid().has_value();
    // Either secret is enough: an empty password with the token "abc" gives true, an empty
    // password with no token gives false. Only the yes or no leaves this function.
    facts.hasSecret = (auth.savedPassword() && !auth.savedPassword()->isEmpty())
        || (auth.token() && !auth.token()->isEmpty());
    co_return facts;
}

void DefaultStartupHooks::mountRootView(QQuickView &view, ClientApp *app)
{
    const AppLocalizations &l10n = windowLocalizations(SettingsStore::instance().get(settings::language),
                                                       QLocale::system().uiLanguages());
    // Set before the root view loads, so its first texts are already looked up in the chosen
    // language.
    L10n::instance().setActive(&l10n);

    auto *session = new root::AuthSessionPort(&view);
    // The four start-up values are copied out of the ClientApp; the pointer itself is not passed
    // on.
    auto *state = new root::ClientAppState(
        root::ClientAppFacts{app->isFirstLaunch(), app->loggedIn(), app->hasSavedUser(), app->prefsRepaired()}, session,
        &root::sessionServices(), rootSources(), &view);
    // Both signals are connected before setSource, so a message requested while the root view
    // loads is not lost.
    QObject::connect(state, &root::ClientAppState::snackbarRequested, state,
                     [](const QString &text) { SnackbarService::instance().show(text); });
    QObject::connect(state, &root::ClientAppState::infoAlertRequested, state, [](const QString &text) {
        // The text goes in as a by-value parameter, not a capture. The closure is a temporary that
        // is destroyed while the coroutine still waits for the alert, and its captures would go
        // with it; parameters are kept in the coroutine's frame.
        runDetached(
            [](QString message) -> QCoro::Task<void> {
                const QVariant answer = co_await AlertService::instance().showInfoAlert(message);
                Q_UNUSED(answer);
            }(text),
            QStringLiteral("AlertService.showInfoAlert"));
    });
    root::wireNotifications(*state->router());
    themeWindowPopups(view);
    // Must come before setSource, which creates the root object and applies these properties while
    // doing so.
    view.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(state)}});
    view.setSource(QUrl(kRootViewUrl));
    // The qrc source is local and loads within setSource, so the status is already settled here.
    if (view.status() == QQuickView::Error) {
        for (const auto &e : view.errors())
            appLogger().error(QStringLiteral("ClientApp: root view failed to load"), e.toString());
        // Clears appState so that the fallback page is not handed a property meant for the root
        // view.
        view.setInitialProperties({});
        view.setSource(QUrl(renderFailedViewUrl()));
        return;
    }
    // The root object exists only after a successful load, hence the last place; on the failure
    // path the port gets no dialog context.
    session->setDialogContext(view.rootObject());
}

} // namespace pm
