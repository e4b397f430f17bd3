// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientAppState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/CallService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace pm::root {

namespace {
// Drives the start-up and the session changes of the root view. The constructor builds the router
// and connects the port's signals; afterFirstFrame() then begins the restore, the session services
// and the prompts. Later, onSessionChanged() compares the port's sign-in state with m_wasLoggedIn
// and starts or stops the services when it flips. Overlay values are computed from the port at
// each read, and `changed` tells the view to read them again. After dispose() sets m_disposed, the
// session and start-up handlers return without acting.
const LocalizedText kTexts[] = {
    {"expired", "Login session expired, please sign in again", "登录已过期，请重新登录", "登錄已過期，請重新登錄"},
    {"restoringTitle", "Connecting", "正在连接", "連中"},
    {"restoringText", "Restoring your saved session and verifying your login. Please wait.",
     "正在恢复已保存的会话并验证登录状态，请稍候。", "方復已存之會話，驗登入之態，暫候。"},
    {"failedTitle", "Unable to use saved session", "无法使用已保存会话", "無法用已存會話"},
    {"duplicate",
     "This account is already signed in on this server by another instance, so the saved session was not restored here.",
     "该账号已在另一实例中登录此服务器，本实例未恢复已保存的会话。", "此賬號已為它例所據，故本例不復存其舊會話。"},
    {"network", "Network connection failed. Please check your network and try again.", "网络连接失败，请检查网络后重试",
     "網絡連接失敗，請檢查網絡後重試"},
    {"other", "This session can't be used on the server. Check your network connection or login credentials.",
     "无法在服务器使用该会话，请检查网络连接或登录凭据", "服器不能用此會話，請察網絡之連與登入之憑。"},
    {"retry", "Retry", "重试", "重試"},
    {"repaired", "Local settings seem corrupted and have been reset.", "本地设置似乎损坏，已重置",
     "本地設置似已損，已復"},
};
// A function-local static is built on first use, so the entry point can set the hook without
// depending on the order of static initialisation. The hook belongs to the process, not to one
// ClientAppState.
std::function<void(QObject *)> &automaticUpdateCheckHook()
{
    static std::function<void(QObject *)> check;
    return check;
}
std::function<bool()> &updatesConfiguredHook()
{
    static std::function<bool()> configured;
    return configured;
}
} // namespace

void ClientAppState::setAutomaticUpdateCheck(std::function<void(QObject *context)> check)
{
    automaticUpdateCheckHook() = std::move(check);
}

void ClientAppState::setUpdatesConfigured(std::function<bool()> configured)
{
    updatesConfiguredHook() = std::move(configured);
}

bool ClientAppState::updatesConfigured()
{
    const std::function<bool()> &configured = updatesConfiguredHook();
    // The hook is tested before it is called, because calling an empty std::function throws.
    return configured && configured();
}

ClientAppState::ClientAppState(ClientAppFacts facts, SessionPort *session, SessionServicesPort *services,
                               Sources sources, QObject *parent)
    : QObject(parent), m_facts(facts), m_session(session), m_services(services), m_sources(std::move(sources))
{
    // Missing sources are filled in here, so later code calls them without a test. With the
    // default for updateSetupHandled, the automatic update check does not run.
    if (!m_sources.switches)
        m_sources.switches = [] { return router::FeatureSwitches{}; };
    if (!m_sources.updateSetupHandled)
        m_sources.updateSetupHandled = [] { return false; };
    QPointer<SessionPort> port(session);
    // The callback copies the switches, so the default above must already be in place. It holds
    // the port weakly; without a port, the router sees default session facts.
    m_router = std::make_unique<router::AppRouter>(facts.isFirstLaunch, facts.loggedIn,
                                                   [port, switches = m_sources.switches] {
                                                       router::RouteEnvironment env;
                                                       if (port)
                                                           env.session = port->routeFacts();
                                                       env.features = switches();
                                                       return env;
                                                   });
    // The starting value for onSessionChanged(): someone already signed in does not count as a new
    // sign-in. For that case afterFirstFrame() starts the services.
    m_wasLoggedIn = session && session->signedIn();
    if (session) {
        // Qt calls slots in the order they were connected, so an expiry is handled and the route
        // sent to the login page before the router's refresh, connected last, looks at its
        // redirects.
        connect(session, &SessionPort::sessionChanged, this, &ClientAppState::onSessionChanged);
        connect(session, &SessionPort::changed, this, &ClientAppState::onAuthNote);
        connect(session, &SessionPort::changed, this, &ClientAppState::changed);
        // The router re-evaluates its redirects on every session change.
        connect(session, &SessionPort::sessionChanged, m_router.get(), &router::AppRouter::refresh);
    }
    // Every change is a new build of the frame: the repaired-settings alert may be due now.
    connect(this, &ClientAppState::changed, this, &ClientAppState::checkRepairedAlert);
    // The user's answer on the update opt-in page lets this start's automatic check run.
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (m_firstFrameDone && key == settings::appUpdateSetupHandled.key)
            startAutomaticUpdateCheck();
    });
    // The overlay's texts follow the window's language while the window is open.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ClientAppState::changed);
    // An invite that starts ringing opens its call page.
    QPointer self(this);
    // CallService is a singleton that may keep this callback longer than the window lives, hence
    // the weak pointer and the test of m_disposed.
    CallService::instance().setOnIncomingCall([self](qint64 uid, bool) {
        if (self && !self->m_disposed)
            self->openCallRoute(uid);
    });
    CallService::instance().attachToSocket();
}

ClientAppState::~ClientAppState() { dispose(); }

QString ClientAppState::text(const QString &key) const { return lookupText(kTexts, key); }

QString ClientAppState::overlay() const
{
    // hasSavedUser is a fact from the start and is not updated, so a run that began without a
    // saved user shows no overlay, whatever status the port reports.
    if (!m_facts.hasSavedUser || !m_session)
        return {};
    switch (m_session->restoreStatus()) {
    case SessionPort::RestoreStatus::Restoring: return QStringLiteral("restoring");
    case SessionPort::RestoreStatus::Failed: return QStringLiteral("failed");
    default: return {};
    }
}

QString ClientAppState::overlayTitle() const
{
    const QString o = overlay();
    if (o == QLatin1String("restoring"))
        return text(QStringLiteral("restoringTitle"));
    if (o == QLatin1String("failed"))
        return text(QStringLiteral("failedTitle"));
    return {};
}

QString ClientAppState::overlayText() const
{
    const QString o = overlay();
    if (o == QLatin1String("restoring"))
        return text(QStringLiteral("restoringText"));
    if (o != QLatin1String("failed"))
        return {};
    // The overlay reads "failed" only while the port exists, so no null test is needed here.
    // Credentials, an expired token and an unnamed cause share the general text.
    switch (m_session->restoreFailure()) {
    case SessionPort::RestoreFailure::DuplicateSession: return text(QStringLiteral("duplicate"));
    case SessionPort::RestoreFailure::Network: return text(QStringLiteral("network"));
    default: return text(QStringLiteral("other"));
    }
}

bool ClientAppState::retryOffered() const
{
    // The overlay is tested first because it also proves that m_session is not null. A network
    // failure gives true; a duplicate session gives false, as the account is in use elsewhere.
    return overlay() == QLatin1String("failed")
        && m_session->restoreFailure() != SessionPort::RestoreFailure::DuplicateSession;
}

void ClientAppState::afterFirstFrame()
{
    if (m_disposed)
        return;
    // A notification that launched the program has no route on this desktop build.
    restoreSession();
    // This acts only if the user is signed in by now. A restore that is still waiting starts the
    // services later, through onSessionChanged().
    startSessionServices();
    checkRepairedAlert();
    // The update-setup prompt: only for someone who is or was signed in, and never over the first screens.
    const QString path = m_router->location().section(u'?', 0, 0);
    // The query was cut off above, so "/welcome?x=1" still counts as the welcome page.
    const bool onSetupScreen = path == QLatin1String("/updates/setup")
        || path == QLatin1String("/permissions/onboarding") || path == QLatin1String("/welcome");
    if (!m_sources.updateSetupHandled() && updatesConfigured() && m_session
        && (m_session->signedIn() || m_facts.hasSavedUser) && !onSetupScreen) {
        appLogger().info(QStringLiteral("Showing update preference setup."));
        m_router->push(QStringLiteral("/updates/setup"));
    }
    // From here on the settings listener may start the update check as well. The direct call below
    // serves users who had answered the opt-in page before this start.
    m_firstFrameDone = true;
    startAutomaticUpdateCheck();
}

void ClientAppState::startAutomaticUpdateCheck()
{
    // Once per program start, signed in or not, when the setting allows it and the user has said so.
    const std::function<void(QObject *)> check = automaticUpdateCheckHook();
    if (m_disposed || m_updateCheckStarted || !check || !m_sources.updateSetupHandled()
        || !SettingsStore::instance().get(settings::appUpdateAutoCheckEnabled))
        return;
    // Set only once all conditions hold, so a call turned away now can still succeed when the user
    // answers later. Setting it before the call keeps a nested attempt out.
    m_updateCheckStarted = true;
    check(this);
}

QCoro::Task<void> ClientAppState::restoreSession()
{
    if (m_restoreStarted || !m_facts.hasSavedUser || !m_session)
        co_return;
    // Set before the first co_await, so a second call during the key check returns at once.
    m_restoreStarted = true;
    // This object or the port can be destroyed during either co_await. The weak pointers live in
    // the coroutine frame and are tested before members are touched again.
    QPointer<ClientAppState> self(this);
    QPointer<SessionPort> session(m_session);
    const bool trusted = co_await session->verifyBeforeRestore();
    if (!self)
        co_return;
    if (!session || !trusted) {
        // A refused restore is settled too, or checkRepairedAlert() would wait for it without end.
        // The flag is set before `changed`, because that signal runs the check.
        m_restoreSettled = true;
        emit changed();
        co_return;
    }
    emit changed();
    const bool ok = co_await session->restoreSavedSession();
    if (!self)
        co_return;
    // The result is not needed: the overlay takes success or failure from the port's
    // restoreStatus().
    Q_UNUSED(ok);
    m_restoreSettled = true;
    emit changed();
}

void ClientAppState::startSessionServices()
{
    if (!m_session || !m_session->signedIn() || !m_services)
        return;
    // Each start hands on the context as it stands now, never one kept from an earlier session.
    const std::optional<SessionContext> context = m_session->sessionContext();
    if (!context) {
        appLogger().warning(
            QStringLiteral("ClientApp: signed in without a session context; session services not started"));
        return;
    }
    m_services->attachAll(*context);
}

void ClientAppState::onSessionChanged()
{
    if (m_disposed || !m_session)
        return;
    if (m_session->sessionExpired()) {
        // Cleared before the message and the navigation, so another session change does not
        // announce the same expiry again.
        m_session->clearSessionExpired();
        emit snackbarRequested(text(QStringLiteral("expired")));
        m_router->go(QStringLiteral("/login"));
    }
    const bool now = m_session->signedIn();
    emit changed();
    // sessionChanged does not always mean a sign-in or sign-out. True to true stops here, false to
    // true starts the services, and true to false goes on to the teardown.
    if (now == m_wasLoggedIn)
        return;
    m_wasLoggedIn = now;
    if (now) {
        startSessionServices();
        return;
    }
    // Nothing the account had open is left for the next one to find.
    m_router->endSession();
    if (m_services) {
        // The call ends, and its camera and microphone close, while the socket can still say so.
        CallService::instance().endForSignOut();
        m_services->detachAll();
    }
}

void ClientAppState::onAuthNote()
{
    if (m_disposed || !m_session)
        return;
    const QString note = m_session->serverNote();
    // An empty note re-arms the message. `changed` repeats for other reasons, so the sequence
    // note, note, empty, note shows two snackbars, not three.
    if (note.isEmpty()) {
        m_noteShown = false;
        return;
    }
    if (m_noteShown)
        return;
    m_noteShown = true;
    emit snackbarRequested(note);
}

void ClientAppState::openCallRoute(qint64 uid) { m_router->push(callRoutePath(uid)); }

void ClientAppState::overlayOk()
{
    if (!m_session)
        return;
    if (m_session->restoreStatus() == SessionPort::RestoreStatus::Failed)
        m_session->dismissRestoreFailure();
    m_router->go(QStringLiteral("/login"));
    // Lets the view drop the card, and lets a repaired-settings alert that was held back by it
    // appear.
    emit changed();
}

void ClientAppState::overlayRetry()
{
    if (!m_session || !retryOffered())
        return;
    // The coroutine gets only this weak pointer and nothing of ClientAppState, so a retry can
    // finish after this object is gone.
    QPointer<SessionPort> session(m_session);
    // The retry runs without the key check; its states drive the overlay.
    runDetached(
        [](QPointer<SessionPort> s) -> QCoro::Task<void> {
            if (s) {
                const bool ok = co_await s->restoreSavedSession();
                Q_UNUSED(ok);
            }
        }(session),
        QStringLiteral("ClientAppState.overlayRetry"));
    emit changed();
}

void ClientAppState::checkRepairedAlert()
{
    if (m_disposed || !m_facts.prefsRepaired || m_prefsAlertShown || !overlay().isEmpty())
        return;
    // A saved session still to be restored may yet end in the failure card: the alert waits for it.
    const bool restoreDue = m_facts.hasSavedUser && m_session && !m_restoreSettled;
    if (restoreDue)
        return;
    // Set before the call is queued, so several `changed` signals in one turn of the event loop
    // queue a single alert.
    m_prefsAlertShown = true;
    // After the frame being built: a queued call, not a timer.
    QMetaObject::invokeMethod(
        this, [this] { emit infoAlertRequested(text(QStringLiteral("repaired"))); }, Qt::QueuedConnection);
}

// May be called early and again by the destructor; the flag makes windowClosing() run once.
// m_services is a plain pointer, so the services must outlive this object or at least its first
// dispose().
void ClientAppState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    if (m_services)
        m_services->windowClosing();
}

} // namespace pm::root
