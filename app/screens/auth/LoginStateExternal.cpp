// SPDX-License-Identifier: GPL-3.0-or-later
// The login screen's external sign-in: the channel picker, the in-app page, the system browser
// with its loopback hand-back, the manual ticket entry, the exchange and the session.
#include "LoginState.h"

#include "SignInErrorTexts.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "external/ExternalSignInTexts.h"
#include "external/Pkce.h"
#include "platform/Channels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/PmApiClient.h"
#include "services/api/authconfig/AuthConfigService.h"
#include "services/api/session/ExternalLogin.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

namespace pm {

// The text is looked up when the message is shown, so it follows the language selected at that
// moment.
void LoginState::showExternalMessage(const QString &key)
{
    SnackbarService::instance().show(lookupText(externalSignInTexts(), key, L10n::instance().language()));
}

bool LoginState::loopbackSupported() const { return AuthConfigService::instance().supportsLoopback(); }

bool LoginState::isOpenable(const std::optional<QUrl> &url, const char *what)
{
    if (!url)
        return false;
    const QString scheme = url->scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url->host().isEmpty())
        return true;
    // The configuration names the address: anything but a web page is never handed on.
    appLogger().warning(QStringLiteral("ExternalAuth: refused to open a non-web address for the ") + QLatin1String(what)
                        + QStringLiteral(": ") + url->scheme());
    return false;
}

// False covers both a launcher that is missing or unavailable, which is logged here with the
// reason, and a launch the platform reported as failed. Callers decide what the user sees.
bool LoginState::launchExternally(const QUrl &url)
{
    auto *launcher = platform::channel<platform::UrlLauncherChannel>(platform::names::kUrlLauncher);
    if (!launcher || !launcher->isAvailable()) {
        appLogger().warning(QStringLiteral("ExternalAuth: no URL launcher"),
                            launcher ? launcher->unavailableReason() : QStringLiteral("not registered"));
        return false;
    }
    return launcher->launch(url, platform::LaunchMode::ExternalApplication);
}

// An empty provider id selects the general authorize address, any other id that provider's start
// address. Only systemBrowserFlow passes a redirect and a challenge; the in-app and manual flows
// leave both out.
std::optional<QUrl> LoginState::authorizationUrl(const QString &providerId, const QString &state,
                                                 const QString &baseUrl, const std::optional<QString> &redirect,
                                                 const std::optional<QString> &challenge) const
{
    const auto &config = AuthConfigService::instance();
    if (providerId.isEmpty())
        return config.buildAuthorizeUrl(state, baseUrl, redirect, challenge);
    return config.buildStartUrl(providerId, state, baseUrl, redirect, challenge);
}

// --- The sheets --------------------------------------------------------------------------------

QCoro::Task<std::optional<ExternalAuthChannel>> LoginState::pickChannel()
{
    if (m_channelAnswer)
        m_channelAnswer->complete(std::nullopt); // an older picker's flow ends
    const realtime::OneShot<std::optional<ExternalAuthChannel>> answer;
    // The stored copy and the local one stand for the same answer: answerChannelPicker completes
    // the member and the local copy wakes. It is stored before the signal goes out, so a view that
    // answers from within the signal handler still finds it.
    m_channelAnswer = answer;
    emit channelPickerRequested();
    const std::optional<ExternalAuthChannel> channel = co_await answer.wait();
    // After the wait only locals are used, because the screen may be gone by now. The caller
    // checks its own QPointer before it touches members.
    co_return channel;
}

// Turns the view's number into a channel. Anything outside the three accepted cases, such as -1,
// ends the flow as "none picked", and so does the system browser when loopback is not supported.
// The cast therefore only sees known values.
void LoginState::answerChannelPicker(int channel)
{
    if (!m_channelAnswer)
        return;
    std::optional<ExternalAuthChannel> picked;
    if (channel == int(ExternalAuthChannel::inApp) || channel == int(ExternalAuthChannel::manual)
        || (channel == int(ExternalAuthChannel::systemBrowser) && loopbackSupported()))
        picked = static_cast<ExternalAuthChannel>(channel);
    m_channelAnswer->complete(picked);
    // Clearing the slot makes a second answer for the same sheet a no-op.
    m_channelAnswer.reset();
}

// Works like pickChannel: an older page's flow ends with no ticket, then the new answer is stored
// and the view is asked.
QCoro::Task<std::optional<ExternalAuthTicket>> LoginState::showWebPage(QUrl url, QStringList hosts, QString title)
{
    if (m_webPageAnswer)
        m_webPageAnswer->complete(std::nullopt);
    const realtime::OneShot<std::optional<ExternalAuthTicket>> answer;
    m_webPageAnswer = answer;
    emit webPageRequested(url, hosts, title);
    const std::optional<ExternalAuthTicket> ticket = co_await answer.wait();
    co_return ticket;
}

void LoginState::answerWebPage(const QString &ticket, const QVariant &state)
{
    if (!m_webPageAnswer)
        return;
    std::optional<ExternalAuthTicket> result;
    if (!ticket.isEmpty()) {
        result = ExternalAuthTicket{ticket, std::nullopt};
        // Only a real string counts as a state. Calling toString() on an absent value would give
        // an empty string, which inAppFlow would then compare and reject as a mismatch.
        if (state.metaType().id() == QMetaType::QString)
            result->state = state.toString();
    }
    m_webPageAnswer->complete(result);
    m_webPageAnswer.reset();
}

QCoro::Task<std::optional<QString>> LoginState::enterTicket(bool withOpenAction)
{
    if (m_manualAnswer)
        m_manualAnswer->complete(std::nullopt);
    const realtime::OneShot<std::optional<QString>> answer;
    m_manualAnswer = answer;
    emit manualEntryRequested(withOpenAction);
    const std::optional<QString> text = co_await answer.wait();
    co_return text;
}

// Surrounding white space from pasting is removed: " abc " becomes "abc". Text of blanks only
// counts as no ticket, which ends the flow quietly.
void LoginState::answerManualEntry(const QString &ticket)
{
    if (!m_manualAnswer)
        return;
    const QString trimmed = ticket.trimmed();
    m_manualAnswer->complete(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    m_manualAnswer.reset();
}

bool LoginState::openAuthorizationPage()
{
    // Set only while manualTicketFlow waits for its text; outside that time there is no page to
    // open.
    if (!m_manualOpen)
        return false;
    return openInSystemBrowser(m_manualOpen->baseUrl, m_manualOpen->providerId, m_manualOpen->state);
}

// --- The flows ---------------------------------------------------------------------------------

void LoginState::startExternalSignIn(const QString &providerId)
{
    // The coroutine takes its argument by value, so the id lives on in its frame after this call
    // and its reference are gone.
    runDetached(runExternalSignIn(providerId), QStringLiteral("LoginState.startExternalSignIn"));
}

QCoro::Task<void> LoginState::runExternalSignIn(QString providerId)
{
    if (m_isLoading)
        co_return;
    // The QPointer turns null when the screen is destroyed. It must be tested after each co_await
    // before any member is used.
    QPointer self(this);
    // One server for the whole sign-in: the one selected now.
    QString base;
    std::optional<AuthConfig> config;
    try {
        base = co_await PmApiClient::instance().baseUrl();
        config = co_await AuthConfigService::instance().load(base, true);
    } catch (...) {
        appLogger().error(QStringLiteral("ExternalAuth: configuration not loaded"), currentFailureText());
        // A failed load and a configuration without methods end the same way below, with the
        // network message. The handler touches no member, since the screen check comes after it.
        config.reset();
    }
    if (!self)
        co_return;
    if (!config || config->methods.isEmpty()) {
        showExternalMessage(QStringLiteral("extNetwork"));
        co_return;
    }
    const std::optional<ExternalAuthChannel> channel = co_await pickChannel();
    if (!self || !channel)
        co_return;
    // The server key is checked after the channel is chosen and before any of the three flows
    // starts; a refusal ends the sign-in here.
    const bool ok = co_await verifyBeforeLogin(base);
    if (!self || !ok)
        co_return;
    switch (*channel) {
    case ExternalAuthChannel::systemBrowser: co_await systemBrowserFlow(base, providerId); break;
    case ExternalAuthChannel::manual: co_await manualFlow(base, providerId); break;
    case ExternalAuthChannel::inApp: co_await inAppFlow(base, *config, providerId); break;
    }
}

QCoro::Task<void> LoginState::inAppFlow(QString baseUrl, AuthConfig config, QString providerId)
{
    QPointer self(this);
    const QString state = newExternalAuthState();
    const std::optional<QUrl> url = authorizationUrl(providerId, state, baseUrl);
    if (!isOpenable(url, "in-app page")) {
        showExternalMessage(QStringLiteral("extNetwork"));
        co_return;
    }
    QString title = QStringLiteral("Pellmar Auth");
    QStringList hosts;
    if (!providerId.isEmpty()) {
        const AuthMethod *method = config.methodById(providerId);
        // The title falls back to the id when the provider is unknown or has no display name: id
        // "corp" without a name shows "corp".
        title = method && !method->displayName.isEmpty() ? method->displayName : providerId;
        hosts = AuthConfigService::instance().allowedHosts(providerId);
    }
    const std::optional<ExternalAuthTicket> result = co_await showWebPage(*url, hosts, title);
    if (!self || !result)
        co_return;
    if (result->state && *result->state != state) {
        showExternalMessage(QStringLiteral("extNetwork"));
        co_return;
    }
    co_await exchangeAndFinish(baseUrl, result->ticket);
}

// Clears the wait's fields only. The callers emit changed() themselves, and the receiver and the
// generation counter are left as they are.
void LoginState::endBrowserWait()
{
    m_waitingForBrowser = false;
    m_pendingWaitState.reset();
    m_pendingWaitBaseUrl.reset();
    m_pendingWaitProvider.reset();
}

QCoro::Task<void> LoginState::systemBrowserFlow(QString baseUrl, QString providerId)
{
    QPointer self(this);
    // A cancelled wait may still hold its receiver: it goes first, so cancels never use up the ports.
    if (m_receiver)
        m_receiver->close();
    const std::unique_ptr<LoopbackReceiver> receiver = LoopbackReceiver::bind(m_ports.loopbackPorts);
    if (!receiver) {
        showExternalMessage(QStringLiteral("extNoLoopback"));
        co_return;
    }
    // The coroutine frame owns the receiver and the member merely observes it, so the receiver
    // outlives the screen if the wait is still running when the screen closes.
    m_receiver = receiver.get();
    std::exception_ptr failure;
    try {
        // The state and the challenge travel in the address, while the verifier stays in this
        // frame until the ticket is exchanged. One set serves the whole flow.
        const PkceChallenge pkce = PkceChallenge::generate();
        const std::optional<QUrl> url = authorizationUrl(providerId, pkce.state, baseUrl, receiver->redirectUri(),
                                                         pkce.challenge);
        if (!isOpenable(url, "system browser")) {
            showExternalMessage(QStringLiteral("extNetwork"));
        } else if (!launchExternally(*url)) {
            if (self)
                showExternalMessage(QStringLiteral("extNetwork"));
        } else if (self) {
            // Marks this wait. If it gets number 1 and the user cancels, the counter moves to 2;
            // when the wait resumes, 1 no longer equals 2 and the ticket is ignored.
            const qint64 generation = ++m_browserWaitGeneration;
            m_waitingForBrowser = true;
            m_pendingWaitState = pkce.state;
            m_pendingWaitBaseUrl = baseUrl;
            m_pendingWaitProvider = providerId;
            emit changed();
            const std::optional<QString> ticket = co_await receiver->waitForTicket(pkce.state);
            // Cancelled, replaced by the manual entry, or the screen went: the hand-back is dropped.
            if (self && generation == m_browserWaitGeneration) {
                endBrowserWait();
                emit changed();
                if (ticket) {
                    const std::optional<QString> token = co_await AuthConfigService::instance().exchangeTicket(
                        *ticket, pkce.verifier);
                    if (self && token)
                        co_await finishExternalLogin(baseUrl, *token);
                    else if (self)
                        showExternalMessage(QStringLiteral("extExchangeFailed"));
                } else {
                    // Closed before the manual entry, which may stay open for long, so the port is
                    // not held meanwhile.
                    receiver->close();
                    // The same state is reused, so the manual entry continues this sign-in instead
                    // of starting another.
                    co_await manualTicketFlow(baseUrl, providerId, pkce.state);
                }
            }
        }
    } catch (...) {
        // The failure is kept rather than handled here, so that the receiver is closed first on
        // both the normal and the failing path.
        failure = std::current_exception();
    }
    receiver->close();
    if (failure) {
        appLogger().error(QStringLiteral("ExternalAuth browser flow failed"), describeFailure(failure));
        if (self) {
            m_isLoading = false;
            emit changed();
            showExternalMessage(QStringLiteral("extNetwork"));
        }
    }
}

QCoro::Task<void> LoginState::manualFlow(QString baseUrl, QString providerId)
{
    co_await manualTicketFlow(std::move(baseUrl), std::move(providerId), newExternalAuthState());
}

void LoginState::enterTicketDuringWait()
{
    if (!m_waitingForBrowser || !m_pendingWaitState || !m_pendingWaitBaseUrl)
        return;
    // The values are copied into the coroutine's parameters. That matters because manualTicketFlow
    // ends the wait and thereby clears the very members they come from.
    runDetached(manualTicketFlow(*m_pendingWaitBaseUrl, m_pendingWaitProvider.value_or(QString()), *m_pendingWaitState),
                QStringLiteral("LoginState.enterTicketDuringWait"));
}

void LoginState::cancelBrowserWait()
{
    // The receiver stays until its wait ends; the flow then drops what it got.
    ++m_browserWaitGeneration;
    endBrowserWait();
    emit changed();
}

// Shared end of three paths: the manual channel, a browser wait that ended without a ticket, and
// the user switching to manual entry during a wait.
QCoro::Task<void> LoginState::manualTicketFlow(QString baseUrl, QString providerId, QString state)
{
    QPointer self(this);
    ++m_browserWaitGeneration; // a running browser wait drops its hand-back
    if (m_waitingForBrowser) {
        endBrowserWait();
        emit changed();
    }
    // Must be set before the sheet is requested, because its open action reads these values
    // through openAuthorizationPage.
    m_manualOpen = ManualOpen{baseUrl, providerId, state};
    const std::optional<QString> ticket = co_await enterTicket(true);
    if (!self)
        co_return;
    m_manualOpen.reset();
    if (!ticket || ticket->isEmpty())
        co_return;
    co_await exchangeAndFinish(baseUrl, *ticket);
}

QCoro::Task<void> LoginState::exchangeAndFinish(QString baseUrl, QString ticket)
{
    QPointer self(this);
    // While this is set, runExternalSignIn ignores further starts. It stays set through a
    // successful exchange and is cleared in finishExternalLogin.
    m_isLoading = true;
    emit changed();
    const std::optional<QString> token = co_await AuthConfigService::instance().exchangeTicket(ticket);
    if (!self)
        co_return;
    if (!token) {
        m_isLoading = false;
        emit changed();
        showExternalMessage(QStringLiteral("extExchangeFailed"));
        co_return;
    }
    co_await finishExternalLogin(baseUrl, *token);
}

bool LoginState::openInSystemBrowser(const QString &baseUrl, const QString &providerId, const QString &state)
{
    // Bridge mode: the platform's page shows the ticket for copying.
    const std::optional<QUrl> url = authorizationUrl(providerId, state, baseUrl);
    if (!isOpenable(url, "authorization page"))
        return false;
    return launchExternally(*url);
}

QCoro::Task<void> LoginState::finishExternalLogin(QString baseUrl, QString externalToken)
{
    QPointer self(this);
    const std::optional<SignInError> code = co_await loginWithExternalSession(baseUrl, externalToken);
    if (!self)
        co_return;
    m_isLoading = false;
    emit changed();
    // A returned code means the sign-in failed; no value means the session is established.
    if (code) {
        SnackbarService::instance().show(externalSignInErrorText(*code, L10n::instance().language()));
        co_return;
    }
    // Runs after the session exists. A refusal means the user was signed out again, so the screen
    // stays instead of moving on to the start page.
    const bool proceed = co_await promptFirstConnectKey();
    if (!self || !proceed)
        co_return;
    navigate(QStringLiteral("/"), true);
}

} // namespace pm
