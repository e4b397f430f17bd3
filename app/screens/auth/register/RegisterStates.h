// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RegistrationCalls.h"
#include "services/api/info/ServerInfo.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

namespace registration {
/// The first failing check of each field as its message key, empty when it passes.
[[nodiscard]] QString usernameProblem(const QString &username);
[[nodiscard]] QString passwordProblem(const QString &password);
[[nodiscard]] QString confirmProblem(const QString &confirm, const QString &password);
/// The e-mail checks, in order; their texts are English in every language.
[[nodiscard]] QString emailProblem(const QString &email);
/// Six digits after trimming: "" passes, else the message key.
[[nodiscard]] QString codeProblem(const QString &code);
/// true when the server's captcha is the web one: any provider but "" and exactly "image".
[[nodiscard]] bool usesWebCaptcha(bool captchaEnabled, const std::optional<ServerInfo> &info);
/// A PNG data address for the challenge's picture; empty when it is no decodable image.
[[nodiscard]] QString imageAddress(const QString &base64);
/// The registration's texts by key in the window's language.
[[nodiscard]] QString text(const QString &key);
[[nodiscard]] QVariantMap texts();
} // namespace registration

/// The registration's texts for views without a state of their own (the success page).
class RegisterTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit RegisterTexts(QObject *parent = nullptr);
    [[nodiscard]] QVariantMap texts() const { return registration::texts(); }
signals:
    void textsChanged();
};

/// The step that sends the registration tells the first page that the captcha was refused.
class RegistrationNotices : public QObject {
    Q_OBJECT
public:
    static RegistrationNotices &instance();
signals:
    void captchaRejected();
};

/// "/register": user name, password, confirmation and the captcha.
class RegisterState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString username MEMBER m_username NOTIFY changed)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY changed)
    Q_PROPERTY(QString confirm MEMBER m_confirm NOTIFY changed)
    Q_PROPERTY(QString captchaCode MEMBER m_captchaCode NOTIFY changed)
    Q_PROPERTY(bool loadingServerInfo READ loadingServerInfo NOTIFY changed)
    Q_PROPERTY(bool requiresEmail READ requiresEmail NOTIFY changed)
    Q_PROPERTY(bool captchaEnabled READ captchaEnabled NOTIFY changed)
    Q_PROPERTY(bool usesWebCaptcha READ usesWebCaptcha NOTIFY changed)
    Q_PROPERTY(bool hasChallenge READ hasChallenge NOTIFY changed)
    Q_PROPERTY(QString captchaImage READ captchaImage NOTIFY changed)
    Q_PROPERTY(bool loadingCaptcha READ loadingCaptcha NOTIFY changed)
    Q_PROPERTY(QString captchaToken READ captchaToken NOTIFY changed)
    /// The message under each field after a submit: username, password, confirm, captcha.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit RegisterState(QObject *parent = nullptr);
    ~RegisterState() override;

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] bool loadingServerInfo() const { return m_loadingServerInfo; }
    [[nodiscard]] bool requiresEmail() const { return m_requiresEmail; }
    [[nodiscard]] bool captchaEnabled() const { return m_captchaEnabled; }
    [[nodiscard]] bool usesWebCaptcha() const;
    [[nodiscard]] bool hasChallenge() const { return m_challenge.has_value(); }
    [[nodiscard]] const std::optional<CaptchaChallenge> &challenge() const { return m_challenge; }
    [[nodiscard]] QString captchaImage() const { return m_captchaImage; }
    [[nodiscard]] bool loadingCaptcha() const { return m_loadingCaptcha; }
    [[nodiscard]] QString captchaToken() const { return m_captchaToken.value_or(QString()); }
    [[nodiscard]] QVariantMap errors() const { return m_errors; }
    [[nodiscard]] QVariantMap texts() const { return registration::texts(); }

    /// Opening with the route's arguments: fills the fields, then loads the server information.
    Q_INVOKABLE void open(const QVariantMap &args);
    Q_INVOKABLE void loadCaptcha();
    /// Runs every check; the first failing field's key, or "" when the next page opened.
    Q_INVOKABLE QString submit();
    Q_INVOKABLE void openCaptchaPage();
    /// The web captcha page closed: its token, or "" without one.
    Q_INVOKABLE void captchaPageClosed(const QString &token);
    Q_INVOKABLE void back();

    QCoro::Task<void> loadServerInfo();
    QCoro::Task<void> runLoadCaptcha();
    /// The data the next page is opened with.
    [[nodiscard]] QVariantMap step2Data() const;

signals:
    void changed();
    void textsChanged();
    void captchaPageRequested(const QUrl &url);
    /// A transient message of the page itself ("Please enter the captcha").
    void pageMessage(const QString &text);

private:
    void onCaptchaRejected();

    QPointer<router::AppRouter> m_router;
    QString m_username;
    QString m_password;
    QString m_confirm;
    QString m_captchaCode;
    std::optional<ServerInfo> m_serverInfo;
    bool m_loadingServerInfo = true;
    bool m_requiresEmail = false;
    bool m_captchaEnabled = false;
    std::optional<CaptchaChallenge> m_challenge;
    QString m_captchaImage;
    bool m_loadingCaptcha = false;
    std::optional<QString> m_captchaToken;
    QVariantMap m_errors;
    std::optional<QString> m_baseUrl;
};

/// "/register/step2": the e-mail (or a confirmation) and the registration request.
class RegisterStep2State : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(bool requiresEmail READ requiresEmail NOTIFY changed)
    /// The user name chosen on the first page, shown for confirmation.
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit RegisterStep2State(QObject *parent = nullptr);
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString email() const { return m_email; }
    /// A change from the view: checked from the first change on.
    void setEmail(const QString &email);
    [[nodiscard]] QString emailError() const { return m_emailError; }
    [[nodiscard]] bool requiresEmail() const { return m_args.value(QStringLiteral("requiresEmail")).toBool(); }
    [[nodiscard]] QString username() const { return m_args.value(QStringLiteral("username")).toString(); }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] QVariantMap texts() const { return registration::texts(); }

    Q_INVOKABLE void open(const QVariantMap &args);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();
    QCoro::Task<void> runSubmit();

signals:
    void changed();
    void textsChanged();

private:
    QPointer<router::AppRouter> m_router;
    QVariantMap m_args;
    QString m_email;
    QString m_emailError;
    bool m_touched = false;
    bool m_submitting = false;
};

/// "/register/step3": the activation code.
class RegisterStep3State : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY changed)
    Q_PROPERTY(QString codeError READ codeError NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit RegisterStep3State(QObject *parent = nullptr);
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString codeError() const { return m_codeError; }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] QVariantMap texts() const { return registration::texts(); }

    Q_INVOKABLE void open(const QVariantMap &args);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();
    QCoro::Task<void> runSubmit();

signals:
    void changed();
    void textsChanged();

private:
    QPointer<router::AppRouter> m_router;
    qint64 m_uid = 0;
    QString m_code;
    QString m_codeError;
    bool m_submitting = false;
};

} // namespace pm
