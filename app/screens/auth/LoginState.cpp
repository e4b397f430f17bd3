// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoginState.h"

#include "SignInErrorTexts.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "external/ExternalSignInTexts.h"
#include "external/ProviderIcon.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/PmApiClient.h"
#include "services/api/authconfig/AuthConfigService.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/api/session/ServerKeyTexts.h"
#include "services/api/session/SignInHandOver.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/PrefsKeys.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QHash>

namespace pm {

namespace {

// The screen's labels and the key dialogs' texts.
const LocalizedText kLabels[] = {
    {"settings", "Settings", "设置", "設置"},
    {"username", "Username", "用户名", "名號"},
    {"password", "Password", "密码", "密碼"},
    {"login", "Login", "登录", "登入"},
    {"register", "Register", "注册", "註冊"},
    {"forgot", "Forgot password?", "忘记密码？", "忘密碼乎？"},
    {"showPassword", "Show password", "显示密码", "顯密碼"},
    {"hidePassword", "Hide password", "隐藏密码", "隱密碼"},
    {"externalSignIn", "Sign in with Pellmar Auth", "使用 Pellmar Auth 登录", "以 Pellmar Auth 登入"},
    {"manualTicket", "Enter ticket manually", "手动输入票据", "手輸票據"},
    {"waitingBrowser", "Waiting for the browser to hand the ticket back…", "正在等待浏览器交回票据…",
     "候瀏覽器交還票據…"},
    {"cancel", "Cancel", "取消", "罷"},
    {"or", "or", "或", "或"},
    {"networkStatus", "Network Status", "网络状态", "網絡之狀"},
    {"connected", "Connected to Internet", "已连接到互联网", "已連互聯網"},
    {"disconnected", "Disconnected from Internet", "未连接到互联网", "未連互聯網"},
    {"connectedNote", "You are connected to the internet and can connect to Pellmar servers on the public network",
     "你已连接到互联网，可以连接公网上的 Pellmar 服务器", "汝已連互聯網，可連公網之 Pellmar 伺服器"},
    {"disconnectedNote", "You are disconnected from the internet and can only connect to local network servers",
     "你未连接到互联网，只能连接局域网内的服务器", "汝未連互聯網，唯可連局域之伺服器"},
};

// The key prompts' texts are the session's own (its dialogs say the same).
QString label(const QString &key) { return lookupText({kLabels, serverKeyTexts(), externalSignInTexts()}, key); }

platform::ConnectivityChannel *connectivityChannel()
{
    return platform::channel<platform::ConnectivityChannel>(platform::names::kConnectivity);
}

} // namespace

// --- The key dialogs as alerts -----------------------------------------------------------------

QCoro::Task<RsaFirstConnectChoice> askFirstConnectByAlert(LoginState *state, QString fingerprint)
{
    AlertOptions o;
    o.tone = PellmarAlertTone::Info;
    o.title = label(QStringLiteral("firstConnectTitle"));
    o.content = state ? state->firstConnectContent() : nullptr;
    if (!o.content)
        o.message = label(QStringLiteral("keySha")) + QStringLiteral(":\n") + fingerprint + QStringLiteral("\n\n")
            + label(QStringLiteral("firstConnectNote"));
    o.actions = {AlertAction{label(QStringLiteral("disconnect")), QStringLiteral("disconnect")},
                 AlertAction{label(QStringLiteral("dontSave")), QStringLiteral("dontSave")},
                 AlertAction{label(QStringLiteral("saveKey")), QStringLiteral("save"), true}};
    const QVariant value = co_await AlertService::instance().showPellmarAlert(o);
    const QString choice = value.toString();
    if (choice == QLatin1String("save"))
        co_return RsaFirstConnectChoice::save;
    if (choice == QLatin1String("disconnect"))
        co_return RsaFirstConnectChoice::disconnect;
    if (choice == QLatin1String("dontSave"))
        co_return RsaFirstConnectChoice::dontSave;
    co_return RsaFirstConnectChoice::askLater; // closed without a button: nothing decided
}

QCoro::Task<bool> askKeyChangedByAlert(LoginState *state, QString liveFp, QString savedFp)
{
    AlertOptions o;
    o.tone = PellmarAlertTone::Error;
    o.title = label(QStringLiteral("keyChangedTitle"));
    o.content = state ? state->keyChangedContent() : nullptr;
    if (!o.content)
        o.message = label(QStringLiteral("newKeySha")) + QStringLiteral(":\n") + liveFp + QStringLiteral("\n")
            + label(QStringLiteral("oldKeySha")) + QStringLiteral(":\n") + savedFp + QStringLiteral("\n\n")
            + label(QStringLiteral("keyChangedNote"));
    o.actions = {AlertAction{label(QStringLiteral("replaceKey")), true, false, true},
                 AlertAction{label(QStringLiteral("disconnect")), false, true}};
    const QVariant value = co_await AlertService::instance().showPellmarAlert(o);
    co_return value.metaType().id() == QMetaType::Bool &&value.toBool();
}

SignInProviderModel::SignInProviderModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "id", [](const ExternalAuthProvider &p) { return QVariant(p.id); }},
         {NameRole, "name", [](const ExternalAuthProvider &p) { return QVariant(p.name); }},
         {HasIconRole, "hasIcon",
          [](const ExternalAuthProvider &p) { return QVariant(provider_icon::hasIcon(p.id)); }}},
        [](const ExternalAuthProvider &p) { return p.id; }, parent)
{}

LoginState::LoginState(QObject *parent) : LoginState(LoginPorts{}, parent) {}

LoginState::LoginState(LoginPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_providers(this),
      m_connectivity({int(platform::ConnectionKind::None)})
{
    connect(&ServerBrandingService::instance(), &ServerBrandingService::changed, this, &LoginState::changed);
    connect(&AuthConfigService::instance(), &AuthConfigService::changed, this, &LoginState::syncProviders);
    connect(&AuthConfigService::instance(), &AuthConfigService::changed, this, &LoginState::changed);
    connect(&L10n::instance(), &L10n::languageChanged, this, &LoginState::textsChanged);
    syncProviders();
}

LoginState::~LoginState()
{
    // Suspended flows resume with none and find the screen gone.
    if (m_channelAnswer)
        m_channelAnswer->complete(std::nullopt);
    if (m_webPageAnswer)
        m_webPageAnswer->complete(std::nullopt);
    if (m_manualAnswer)
        m_manualAnswer->complete(std::nullopt);
    if (m_receiver)
        m_receiver->close();
}

void LoginState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit changed();
}

void LoginState::setUsername(const QString &text)
{
    if (m_username == text)
        return;
    m_username = text;
    emit changed();
}

void LoginState::setPassword(const QString &text)
{
    if (m_password == text && !m_passwordPrefilled)
        return;
    if (m_passwordPrefilled) {
        // Whatever the edit kept of the stored password goes: the field then holds only what
        // the user typed, and only that may ever be revealed.
        m_passwordPrefilled = false;
        m_password = text.startsWith(m_password) ? text.mid(m_password.size()) : QString();
        m_obscurePassword = true;
    } else {
        m_password = text;
    }
    emit changed();
}

void LoginState::beginPasswordEdit()
{
    if (!m_passwordPrefilled)
        return;
    m_passwordPrefilled = false;
    m_password.clear();
    m_obscurePassword = true;
    emit changed();
}

void LoginState::setObscurePassword(bool obscure)
{
    if (!obscure && m_passwordPrefilled)
        return; // the stored password is never shown
    if (m_obscurePassword == obscure)
        return;
    m_obscurePassword = obscure;
    emit changed();
}

bool LoginState::hasInternet() const
{
    using K = platform::ConnectionKind;
    // "Other" is an online link whose medium the platform does not name; a VPN or Bluetooth
    // entry alone is no internet.
    for (int k : m_connectivity) {
        if (k == int(K::Mobile) || k == int(K::Wifi) || k == int(K::Ethernet) || k == int(K::Other))
            return true;
    }
    return false;
}

QString LoginState::serverName() const
{
    const auto &name = ServerBrandingService::instance().serverName();
    return name && !name->isEmpty() ? *name : QStringLiteral("Pellmar");
}

QString LoginState::logoUrl() const { return ServerBrandingService::instance().logoUrl().value_or(QString()); }

bool LoginState::showExternalSection() const
{
    const auto &c = AuthConfigService::instance();
    return c.hasMethods() || c.hasAuthBase();
}

void LoginState::syncProviders() { m_providers.setRows(AuthConfigService::instance().providers()); }

QString LoginState::text(const QString &key) const { return label(key); }

QVariantMap LoginState::texts() const
{
    return L10n::instance().texts({kLabels, serverKeyTexts(), externalSignInTexts()});
}

QString LoginState::messageFor(SignInError error) { return signInErrorText(error, L10n::instance().language()); }

QVariantMap LoginState::registerExtra() const
{
    QVariantMap extra;
    extra.insert(QStringLiteral("username"), m_username.trimmed().isEmpty() ? QVariant() : QVariant(m_username));
    // A stored password is not handed on: only what the user typed.
    const bool typed = !m_passwordPrefilled && !m_password.trimmed().isEmpty();
    extra.insert(QStringLiteral("password"), typed ? QVariant(m_password) : QVariant());
    return extra;
}

// --- Opening -----------------------------------------------------------------------------------

void LoginState::open()
{
    if (m_opened)
        return;
    m_opened = true;
    auto &auth = AuthState::instance();
    if (auth.savedUsername())
        m_username = *auth.savedUsername();
    else if (auth.profile())
        m_username = auth.profile()->username;
    else if (auto *p = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
             p && p->isAvailable())
        m_username = prefs::get(*p, prefs::lastSignInName).value_or(QString());
    if (auth.savedPassword() && !auth.savedPassword()->isEmpty()) {
        m_password = *auth.savedPassword();
        m_passwordPrefilled = true;
    }
    // The launcher that started this window named the account: it signs in as if typed and sent,
    // key checks and all.
    std::optional<HandedOverSignIn> handedOver = takeSignInHandOver();
    if (handedOver) {
        m_username = handedOver->username;
        m_password = std::exchange(handedOver->password, QString());
        m_passwordPrefilled = false;
    }
    emit changed();
    checkConnectivity();
    listenConnectivity();
    runDetached(ServerBrandingService::instance().refresh(), QStringLiteral("ServerBrandingService.refresh"));
    runDetached(loadServerFacts(), QStringLiteral("LoginState.loadServerFacts"));
    if (handedOver)
        submit();
}

QCoro::Task<void> LoginState::loadServerFacts()
{
    QPointer self(this);
    // The options and the information come from the same server: the one selected now.
    const QString base = co_await PmApiClient::instance().baseUrl();
    if (!self)
        co_return;
    runDetached(AuthConfigService::instance().load(base, false), QStringLiteral("AuthConfigService.load"));
    co_await loadServerInfo(base);
}

void LoginState::setConnectivity(const QList<int> &kinds)
{
    m_connectivity = kinds;
    emit changed();
}

void LoginState::checkConnectivity()
{
    auto *monitor = connectivityChannel();
    const auto current = monitor && monitor->isAvailable() ? monitor->current() : std::nullopt;
    if (!current) {
        appLogger().error(QStringLiteral("Failed to check connectivity"),
                          monitor ? monitor->unavailableReason() : QStringLiteral("no connectivity monitor"));
        return;
    }
    QList<int> kinds;
    for (auto k : *current)
        kinds.append(int(k));
    setConnectivity(kinds);
}

void LoginState::listenConnectivity()
{
    auto *monitor = connectivityChannel();
    if (!monitor)
        return;
    // The connection ends with this object, which is the screen's life.
    connect(monitor, &platform::ConnectivityChannel::changed, this,
            [this](const QList<platform::ConnectionKind> &list) {
                QList<int> kinds;
                for (auto k : list)
                    kinds.append(int(k));
                setConnectivity(kinds);
            });
}

QCoro::Task<void> LoginState::loadServerInfo(QString baseUrl)
{
    QPointer self(this);
    const std::optional<ServerInfo> info = co_await api::fetchServerInfo(baseUrl);
    if (!self || !info)
        co_return;
    m_allowRegister = info->allow_register;
    emit changed();
}

void LoginState::reloadAuthOptions()
{
    runDetached(runReloadAuthOptions(), QStringLiteral("LoginState.reloadAuthOptions"));
}

QCoro::Task<void> LoginState::runReloadAuthOptions()
{
    QPointer self(this);
    const QString base = co_await PmApiClient::instance().baseUrl();
    if (!self)
        co_return;
    try {
        (void)co_await AuthConfigService::instance().load(base, true);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("LoginState.reloadAuthOptions: options not loaded"),
                            QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    co_await loadServerInfo(base);
}

// --- Navigation ----------------------------------------------------------------------------------

void LoginState::navigate(const QString &location, bool replace, const QVariant &extra)
{
    if (!m_router) {
        appLogger().warning(QStringLiteral("LoginState: no router to open ") + location);
        return;
    }
    if (replace)
        m_router->go(location, extra);
    else
        m_router->push(location, extra);
}

void LoginState::openRegister() { navigate(QStringLiteral("/register"), false, registerExtra()); }
void LoginState::openForgotPassword() { navigate(QStringLiteral("/forgot-password"), false); }
void LoginState::openSettings() { navigate(QStringLiteral("/settings"), false); }

// --- Sign-in -------------------------------------------------------------------------------------

void LoginState::submit() { runDetached(runSubmit(), QStringLiteral("LoginState.submit")); }

QCoro::Task<void> LoginState::runSubmit()
{
    if (m_isLoading)
        co_return;
    QPointer self(this);
    const QString username = m_username.trimmed();
    const QString password = m_password; // as typed: blanks are part of it
    if (username.isEmpty() || password.isEmpty()) {
        SnackbarService::instance().show(messageFor(SignInError::emptyFields));
        co_return;
    }
    m_isLoading = true;
    emit changed();

    // One server for the whole sign-in: the one selected now.
    QString base;
    std::exception_ptr unresolved;
    try {
        base = co_await PmApiClient::instance().baseUrl();
    } catch (...) {
        unresolved = std::current_exception();
    }
    if (!self)
        co_return;
    if (unresolved) {
        appLogger().error(QStringLiteral("AuthState.login failed"), describeFailure(unresolved));
        m_isLoading = false;
        emit changed();
        SnackbarService::instance().show(messageFor(SignInError::server));
        co_return;
    }

    const bool ok = co_await verifyBeforeLogin(base);
    if (!self)
        co_return;
    if (!ok) {
        m_isLoading = false; // the user refused the changed key: no message
        emit changed();
        co_return;
    }

    // A key the sign-in itself meets first (the check above got no answer) is asked about too.
    FirstKeyConfirm confirm = [self](RsaKeyCheckResult first) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const bool keep = co_await self->askAboutFirstKey(std::move(first));
        co_return keep;
    };
    const std::optional<SignInError> error = co_await passwordLogin(base, username, password, confirm);
    if (!self)
        co_return;
    m_isLoading = false;
    emit changed();
    if (error == SignInError::keyDeclined)
        co_return; // "Disconnect from Server": nothing was sent, nothing to say
    if (error) {
        SnackbarService::instance().show(messageFor(*error));
        co_return;
    }
    // No password manager hook on this platform: the autofill context has nothing to save into.
    appLogger().debug(QStringLiteral("LoginState: no autofill service on this platform"));
    if (AuthState::instance().jwtDowngraded())
        SnackbarService::instance().show(jwtDowngradedText(L10n::instance().language()));
    const bool proceed = co_await promptFirstConnectKey();
    if (!self || !proceed)
        co_return;
    navigate(QStringLiteral("/"), true);
}

QCoro::Task<bool> LoginState::verifyBeforeLogin(QString baseUrl)
{
    QPointer self(this);
    try {
        auto &trust = RsaKeyTrustService::instance();
        const std::optional<QString> pem = co_await trust.fetchRsaPublicKeyPem(baseUrl);
        const RsaKeyCheckResult result = trust.check(authorityOf(baseUrl), pem);
        result.log();
        if (!self)
            co_return false;
        if (result.kind() == RsaKeyCheckKind::changed) {
            const bool accepted = co_await confirmChangedKey(result);
            co_return accepted;
        }
        // A first contact is asked about now, before the password is sealed with that key.
        if (result.kind() == RsaKeyCheckKind::firstTime) {
            const bool keep = co_await askAboutFirstKey(result);
            co_return keep;
        }
        co_return true;
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("RSA key verification before login failed"), QString::fromUtf8(e.what()));
    }
    co_return true;
}

QCoro::Task<bool> LoginState::confirmChangedKey(RsaKeyCheckResult result)
{
    QPointer self(this);
    m_promptLive = result.liveFingerprint().value_or(QString());
    m_promptSaved = result.savedFingerprint().value_or(QString());
    emit changed();
    const bool accepted = co_await m_ports.keyChanged(this, m_promptLive, m_promptSaved);
    if (!self || !accepted)
        co_return false;
    co_await RsaKeyStore::instance().saveKey(result.livePem().value_or(QString()), result.authority());
    co_return true;
}

QCoro::Task<bool> LoginState::askAboutFirstKey(RsaKeyCheckResult check)
{
    if (!check.wantsFirstConnectPrompt())
        co_return true;
    QPointer self(this);
    m_promptLive = check.liveFingerprint().value_or(QString());
    m_promptSaved.clear();
    emit changed();
    const RsaFirstConnectChoice choice = co_await m_ports.firstConnect(this, m_promptLive);
    if (!self)
        co_return false;
    switch (choice) {
    case RsaFirstConnectChoice::disconnect: co_return false;
    // The decision belongs to the server that was checked, whichever is selected by now.
    case RsaFirstConnectChoice::dontSave: co_await RsaKeyStore::instance().dismiss(check.authority()); break;
    case RsaFirstConnectChoice::save:
        co_await RsaKeyStore::instance().saveKey(check.livePem().value_or(QString()), check.authority());
        break;
    case RsaFirstConnectChoice::askLater: break;
    }
    co_return true;
}

QCoro::Task<bool> LoginState::promptFirstConnectKey()
{
    QPointer self(this);
    // Only a first contact that could not be asked about before the sign-in is left here.
    const std::optional<RsaKeyCheckResult> check = RsaKeyTrustService::instance().takePendingFirstKey();
    if (!check || !check->wantsFirstConnectPrompt())
        co_return true;
    const bool keep = co_await askAboutFirstKey(*check);
    if (!self)
        co_return false;
    if (!keep) {
        co_await AuthState::instance().logout();
        co_return false;
    }
    co_return true;
}

} // namespace pm
