// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApiTestState.h"

#include "DebugTexts.h"

#include "core/Detached.h"
#include "core/JsonType.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>
#include <QUrl>

namespace pm {

ApiResultSectionModel::ApiResultSectionModel(QObject *parent)
    : RecordListModel<ApiResultSection>(
        {
            {KeyRole, "key", [](const ApiResultSection &s) { return QVariant(s.key); }},
            {TitleRole, "title", [](const ApiResultSection &s) { return QVariant(s.title); }},
            {TextRole, "text", [](const ApiResultSection &s) { return QVariant(s.text); }},
        },
        [](const ApiResultSection &s) { return s.key; }, parent)
{}

QList<ApiResultSection> apiResultSections(const DebugRequestResult &result)
{
    QList<ApiResultSection> out;
    const auto add = [&](const char *key, const char *title, const QString &text) {
        if (!text.isEmpty())
            out.append({QString::fromLatin1(key), debugText(title), text});
    };
    add("url", "requestUrl", maskDebugSecrets(result.url));
    const char *bodyTitle = result.method == PmDebugRequestMethod::get ? "queryParameters"
        : result.encrypted                                             ? "encodedBody"
                                                                       : "requestPayload";
    add("body", bodyTitle, prettyJson(maskDebugSecrets(result.requestBody)));
    if (result.decryptedResponse)
        add("decrypted", "decrypted", prettyJson(maskDebugSecrets(*result.decryptedResponse)));
    if (result.rawResponse)
        add("raw", "raw", prettyJson(maskDebugSecrets(*result.rawResponse)));
    if (result.error)
        add("error", "error", maskDebugSecrets(*result.error));
    return out;
}

ApiTestState::ApiTestState(QObject *parent) : QObject(parent), m_sections(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit formChanged();
        emit resultChanged();
        if (m_result)
            m_sections.setRows(apiResultSections(*m_result));
    });
    connect(&AuthState::instance(), &AuthState::changed, this, &ApiTestState::formChanged);
}

QVariantMap ApiTestState::texts() const { return debugTexts(); }

void ApiTestState::setEndpoint(const QString &text)
{
    if (text == m_endpoint)
        return;
    m_endpoint = text;
    emit formChanged();
}

void ApiTestState::setBody(const QString &text)
{
    if (text == m_body)
        return;
    m_body = text;
    emit formChanged();
}

void ApiTestState::setMethodIndex(int index)
{
    const PmDebugRequestMethod method = index == 0 ? PmDebugRequestMethod::get : PmDebugRequestMethod::post;
    if (m_sending || method == m_method)
        return;
    m_method = method;
    emit formChanged();
}

void ApiTestState::setIncludeCredentials(bool on)
{
    if (on == m_includeCredentials || (on && !credentialsAvailable()))
        return;
    m_includeCredentials = on;
    emit formChanged();
}

void ApiTestState::setAttachJwt(bool on)
{
    if (on == m_attachJwt)
        return;
    m_attachJwt = on;
    emit formChanged();
}

void ApiTestState::setEncryptBody(bool on)
{
    if (on == m_encryptBody)
        return;
    m_encryptBody = on;
    emit formChanged();
}

bool ApiTestState::credentialsAvailable()
{
    const AuthState &auth = AuthState::instance();
    return auth.uid().has_value() && auth.password().has_value();
}

bool ApiTestState::tokenSession()
{
    const AuthState &auth = AuthState::instance();
    return auth.mode() == PmAuthMode::jwt && auth.token().has_value();
}

QString ApiTestState::credentialsDescription() const
{
    return debugText(credentialsAvailable() ? "credentialsOn" : "credentialsMissing");
}

QString ApiTestState::tokenDescription() const { return debugText(tokenSwitchEnabled() ? "tokenOn" : "tokenOff"); }

QString ApiTestState::encryptDescription() const
{
    return debugText(m_method == PmDebugRequestMethod::post ? "encryptPost" : "encryptGet");
}

QString ApiTestState::parametersLabel() const
{
    return debugText(m_method == PmDebugRequestMethod::get ? "queryParameters" : "requestBody");
}

QString ApiTestState::parametersHint() const
{
    return debugText(m_method == PmDebugRequestMethod::get ? "hintGet" : "hintPost");
}

QString ApiTestState::statusLine() const
{
    if (!m_result)
        return {};
    return debugText("status") + QStringLiteral(": ")
        + (m_result->status ? QStringLiteral("HTTP ") + QString::number(*m_result->status) : debugText("unavailable"));
}

void ApiTestState::send() { runDetached(sendNow(), QStringLiteral("ApiTestPage.send")); }

QCoro::Task<void> ApiTestState::sendNow()
{
    if (m_sending)
        co_return;
    QPointer<ApiTestState> self(this);
    SnackbarService &snack = SnackbarService::instance();
    const QString endpoint = m_endpoint.trimmed();
    if (endpoint.isEmpty()) {
        snack.show(debugText("noEndpoint"), SnackbarService::Info);
        co_return;
    }
    if (endpointProblem(endpoint)) {
        snack.show(debugText("badEndpoint"), SnackbarService::Info);
        co_return;
    }
    if (m_includeCredentials && !credentialsAvailable()) {
        snack.show(debugText("noCredentials"), SnackbarService::Info);
        co_return;
    }
    std::optional<Json> parameters = parseJsonObject(m_body);
    if (!parameters) {
        snack.show(debugText("badBody"), SnackbarService::Info);
        co_return;
    }
    const bool post = m_method == PmDebugRequestMethod::post;
    // Credentials never travel in a URL, and unsealed only over HTTPS.
    if (m_includeCredentials && !post) {
        snack.show(debugText("credentialsInUrl"), SnackbarService::Info);
        co_return;
    }
    m_sending = true;
    emit sendingChanged();
    if (m_includeCredentials && post && !m_encryptBody) {
        QString base;
        try {
            base = co_await PmApiClient::instance().baseUrl();
        } catch (const std::exception &) {
            // No base: debugRequest reports it as the result's error.
        }
        if (!self)
            co_return;
        if (!base.isEmpty() && QUrl(base).scheme() != QLatin1String("https")) {
            m_sending = false;
            emit sendingChanged();
            snack.show(debugText("credentialsInClear"), SnackbarService::Info);
            co_return;
        }
    }
    const AuthState &auth = AuthState::instance();
    std::optional<QString> password;
    std::optional<qint64> uid;
    if (m_includeCredentials) {
        password = auth.password();
        uid = auth.uid();
    }
    const bool attach = m_includeCredentials && tokenSession() && m_attachJwt;
    DebugRequestResult result = co_await PmApiClient::instance().debugRequest(
        m_method, endpoint, std::move(*parameters), post && m_encryptBody, password, uid, attach);
    if (!self)
        co_return;
    m_sending = false;
    m_result = std::move(result);
    m_sections.setRows(apiResultSections(*m_result));
    emit sendingChanged();
    emit resultChanged();
}

} // namespace pm
