// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "screens/auth/external/ExternalAuthTypes.h"
#include "screens/auth/external/LoopbackReceiver.h"
#include "services/api/authconfig/AuthConfig.h"
#include "services/api/info/ServerInfo.h"
#include "services/api/session/RsaKeyTrust.h"
#include "services/api/session/SignInError.h"
#include "services/realtime/OneShot.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

class LoginState;

/// The two key decisions as alerts.
QCoro::Task<RsaFirstConnectChoice> askFirstConnectByAlert(LoginState *state, QString fingerprint);
QCoro::Task<bool> askKeyChangedByAlert(LoginState *state, QString liveFp, QString savedFp);

/// How the login screen asks the two key decisions; the defaults are the alerts.
struct LoginPorts {
    std::function<QCoro::Task<RsaFirstConnectChoice>(LoginState *, QString fingerprint)> firstConnect =
        &askFirstConnectByAlert;
    std::function<QCoro::Task<bool>(LoginState *, QString liveFp, QString savedFp)> keyChanged = &askKeyChangedByAlert;
    /// Where the system-browser sign-in's receiver may listen, in order.
    QList<quint16> loopbackPorts = LoopbackReceiver::defaultPorts();
};

/// The server's external sign-in providers.
class SignInProviderModel : public RecordListModel<ExternalAuthProvider> {
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, HasIconRole };
    explicit SignInProviderModel(QObject *parent = nullptr);
};

/// State of the login screen: the two fields, the sign-in with its key checks and outcome
/// texts, the server's branding and registration switch, the external sign-in options and the
/// network status. Lives as long as the screen; every step that waited checks it still does.
class LoginState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    /// The field still holds the stored password: it is never revealed.
    Q_PROPERTY(bool passwordPrefilled READ passwordPrefilled NOTIFY changed)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool registerVisible READ registerVisible NOTIFY changed)
    Q_PROPERTY(bool hasInternet READ hasInternet NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
    Q_PROPERTY(bool showExternalSection READ showExternalSection NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *providers READ providers CONSTANT)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY changed)
    /// The channel picker's system-browser row: the platform can hand the result back by itself.
    Q_PROPERTY(bool loopbackSupported READ loopbackSupported NOTIFY changed)
    // The two key dialogs: their bodies come from the view, the fingerprints from here.
    Q_PROPERTY(QQmlComponent *firstConnectContent READ firstConnectContent WRITE setFirstConnectContent NOTIFY changed)
    Q_PROPERTY(QQmlComponent *keyChangedContent READ keyChangedContent WRITE setKeyChangedContent NOTIFY changed)
    Q_PROPERTY(QString promptLiveFingerprint READ promptLiveFingerprint NOTIFY changed)
    Q_PROPERTY(QString promptSavedFingerprint READ promptSavedFingerprint NOTIFY changed)
    /// The screen's labels by key in the window's language.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit LoginState(QObject *parent = nullptr);
    explicit LoginState(LoginPorts ports, QObject *parent = nullptr);
    ~LoginState() override;

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString username() const { return m_username; }
    void setUsername(const QString &text);
    [[nodiscard]] QString password() const { return m_password; }
    /// A change from the view; the first edit of a prefilled password drops the stored one.
    void setPassword(const QString &text);
    [[nodiscard]] bool passwordPrefilled() const { return m_passwordPrefilled; }
    [[nodiscard]] bool obscurePassword() const { return m_obscurePassword || m_passwordPrefilled; }
    void setObscurePassword(bool obscure);
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] std::optional<bool> allowRegister() const { return m_allowRegister; }
    [[nodiscard]] bool registerVisible() const { return m_allowRegister.value_or(true); }
    [[nodiscard]] bool hasInternet() const;
    [[nodiscard]] QString serverName() const;
    [[nodiscard]] QString logoUrl() const;
    [[nodiscard]] bool showExternalSection() const;
    [[nodiscard]] SignInProviderModel *providers() { return &m_providers; }
    [[nodiscard]] bool waitingForBrowser() const { return m_waitingForBrowser; }
    [[nodiscard]] bool loopbackSupported() const;
    [[nodiscard]] qint64 browserWaitGeneration() const { return m_browserWaitGeneration; }
    [[nodiscard]] const std::optional<QString> &pendingWaitState() const { return m_pendingWaitState; }
    [[nodiscard]] const std::optional<QString> &pendingWaitProvider() const { return m_pendingWaitProvider; }
    /// The receiver of the latest system-browser wait while it is open.
    [[nodiscard]] LoopbackReceiver *loopbackReceiver() const { return m_receiver; }
    [[nodiscard]] QQmlComponent *firstConnectContent() const { return m_firstConnectContent; }
    void setFirstConnectContent(QQmlComponent *c)
    {
        m_firstConnectContent = c;
        emit changed();
    }
    [[nodiscard]] QQmlComponent *keyChangedContent() const { return m_keyChangedContent; }
    void setKeyChangedContent(QQmlComponent *c)
    {
        m_keyChangedContent = c;
        emit changed();
    }
    [[nodiscard]] QString promptLiveFingerprint() const { return m_promptLive; }
    [[nodiscard]] QString promptSavedFingerprint() const { return m_promptSaved; }

    /// Opening: fills the fields, follows the network, starts the branding, options and info loads.
    Q_INVOKABLE void open();
    /// The first key stroke into a prefilled password field: the field starts empty.
    Q_INVOKABLE void beginPasswordEdit();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void reloadAuthOptions();
    Q_INVOKABLE void openRegister();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void startExternalSignIn(const QString &providerId = {});
    Q_INVOKABLE void cancelBrowserWait();
    /// The waiting row's "Enter ticket manually": the manual entry for the wait's state.
    Q_INVOKABLE void enterTicketDuringWait();

    // The external sign-in's sheets: the flow asks through a signal, the view answers here.
    /// The channel picker closed: a channel, or none (-1).
    Q_INVOKABLE void answerChannelPicker(int channel);
    /// The web page closed: with a non-empty ticket, or without one (an empty ticket).
    Q_INVOKABLE void answerWebPage(const QString &ticket, const QVariant &state);
    /// The manual ticket dialog closed: its text, or none (an empty text).
    Q_INVOKABLE void answerManualEntry(const QString &ticket);
    /// The manual dialog's "Open authorization page"; false when the page was not opened.
    Q_INVOKABLE bool openAuthorizationPage();
    /// One label in the window's language; views bind `texts.key`, which follows the language.
    [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] QVariantMap texts() const;

    QCoro::Task<void> runSubmit();
    QCoro::Task<void> runExternalSignIn(QString providerId);
    QCoro::Task<void> inAppFlow(QString baseUrl, AuthConfig config, QString providerId);
    QCoro::Task<void> systemBrowserFlow(QString baseUrl, QString providerId);
    QCoro::Task<void> manualFlow(QString baseUrl, QString providerId);
    QCoro::Task<void> manualTicketFlow(QString baseUrl, QString providerId, QString state);
    /// The authorization page in bridge mode in the system browser; false when not opened.
    bool openInSystemBrowser(const QString &baseUrl, const QString &providerId, const QString &state);
    /// The ticket of the in-app or manual flow, traded for a token that signs in.
    QCoro::Task<void> exchangeAndFinish(QString baseUrl, QString ticket);
    QCoro::Task<void> finishExternalLogin(QString baseUrl, QString externalToken);
    QCoro::Task<void> runReloadAuthOptions();
    QCoro::Task<bool> verifyBeforeLogin(QString baseUrl);
    QCoro::Task<bool> confirmChangedKey(RsaKeyCheckResult result);
    /// After a sign-in: a first contact that was not asked about before it (false: signed out).
    QCoro::Task<bool> promptFirstConnectKey();
    /// The first-connection prompt acted on; false for "Disconnect from Server".
    QCoro::Task<bool> askAboutFirstKey(RsaKeyCheckResult check);

    /// The message of a failed sign-in in the window's language.
    [[nodiscard]] static QString messageFor(SignInError error);
    /// The arguments the Register button hands to the registration screen.
    [[nodiscard]] QVariantMap registerExtra() const;
    void setConnectivity(const QList<int> &kinds);

signals:
    void changed();
    void textsChanged();
    /// The external sign-in asks the view to show a sheet; its answer comes back through answer*.
    void channelPickerRequested();
    void webPageRequested(const QUrl &url, const QStringList &allowedHosts, const QString &title);
    void manualEntryRequested(bool withOpenAction);

private:
    void checkConnectivity();
    void listenConnectivity();
    /// The external sign-in options and the server information, for one resolved base URL.
    QCoro::Task<void> loadServerFacts();
    QCoro::Task<void> loadServerInfo(QString baseUrl);
    void navigate(const QString &location, bool replace, const QVariant &extra = {});

    void syncProviders();
    void endBrowserWait();
    /// An address of the configuration that may be opened (http or https with a host); logs others.
    [[nodiscard]] static bool isOpenable(const std::optional<QUrl> &url, const char *what);
    bool launchExternally(const QUrl &url);
    std::optional<QUrl> authorizationUrl(const QString &providerId, const QString &state, const QString &baseUrl,
                                         const std::optional<QString> &redirect = {},
                                         const std::optional<QString> &challenge = {}) const;
    QCoro::Task<std::optional<ExternalAuthChannel>> pickChannel();
    QCoro::Task<std::optional<ExternalAuthTicket>> showWebPage(QUrl url, QStringList hosts, QString title);
    QCoro::Task<std::optional<QString>> enterTicket(bool withOpenAction);
    void showExternalMessage(const QString &key);

    LoginPorts m_ports;
    SignInProviderModel m_providers;
    QPointer<router::AppRouter> m_router;
    QString m_username;
    QString m_password;
    bool m_passwordPrefilled = false;
    bool m_obscurePassword = true;
    bool m_isLoading = false;
    bool m_waitingForBrowser = false;
    qint64 m_browserWaitGeneration = 0;
    std::optional<QString> m_pendingWaitState;
    std::optional<QString> m_pendingWaitBaseUrl;
    std::optional<QString> m_pendingWaitProvider;
    QPointer<LoopbackReceiver> m_receiver;
    // The open sheets' answers; the destructor answers them none so no flow stays suspended.
    std::optional<realtime::OneShot<std::optional<ExternalAuthChannel>>> m_channelAnswer;
    std::optional<realtime::OneShot<std::optional<ExternalAuthTicket>>> m_webPageAnswer;
    std::optional<realtime::OneShot<std::optional<QString>>> m_manualAnswer;
    struct ManualOpen {
        QString baseUrl;
        QString providerId;
        QString state;
    };
    std::optional<ManualOpen> m_manualOpen;
    QList<int> m_connectivity;
    std::optional<bool> m_allowRegister;
    bool m_opened = false;
    QPointer<QQmlComponent> m_firstConnectContent;
    QPointer<QQmlComponent> m_keyChangedContent;
    QString m_promptLive;
    QString m_promptSaved;
};

} // namespace pm
