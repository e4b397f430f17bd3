// SPDX-License-Identifier: GPL-3.0-or-later
// The API test page's request, built with the client's own URL rules, credentials and envelope.
#include "DebugRequest.h"

#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <QStringDecoder>

namespace pm {

namespace {

/// The body by the charset its content type names; UTF-8 when it names none or one unknown.
QString replyText(const HttpResponse &response)
{
    const QByteArray type = response.header("Content-Type");
    const qsizetype at = type.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray name = type.mid(at + 8).trimmed();
        name = name.left(name.indexOf(';') < 0 ? name.size() : name.indexOf(';')).trimmed();
        if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
            name = name.mid(1, name.size() - 2);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

QCoro::Task<DebugRequestResult> PmApiClient::debugRequest(PmDebugRequestMethod method, QString endpoint,
                                                          Json parameters, bool encrypt,
                                                          std::optional<QString> password, std::optional<qint64> uid,
                                                          bool attachToken)
{
    DebugRequestResult result;
    result.method = method;
    const bool post = method == PmDebugRequestMethod::post;
    result.encrypted = post && encrypt;
    try {
        if (std::optional<QString> problem = endpointProblem(endpoint))
            throw Refusal("the endpoint must be a path on the signed-in server (" + problem->toStdString() + ")");
        const QString base = co_await baseUrl();
        const QUrl baseParsed(base);
        const auto sameServer = [&](const QUrl &url) {
            return url.isValid() && url.scheme() == baseParsed.scheme() && url.host() == baseParsed.host()
                && url.port() == baseParsed.port();
        };
        const bool carriesCredentials = password.has_value() || uid.has_value() || attachToken;
        if (carriesCredentials && !post)
            throw Refusal("credentials are never sent in a URL: use POST");
        if (carriesCredentials && post && !encrypt && baseParsed.scheme() != QLatin1String("https"))
            throw Refusal("credentials travel unencrypted only over HTTPS: turn on encryption");

        const QString agent = debugUserAgent(co_await appVersion());
        const Json body = withCredentials(parameters, password, uid, !attachToken, std::nullopt);
        HttpHeaders json{{QByteArray("Content-Type"), QByteArray("application/json")}};
        if (post && encrypt) {
            EncryptedRequest request = co_await buildEncryptedRequest(endpoint.trimmed(), parameters, password, uid,
                                                                      !attachToken);
            if (!sameServer(QUrl(request.url)))
                throw Refusal("the endpoint leaves the signed-in server");
            const HttpResponse response = co_await this->post(request.url, request.body, json, agent);
            result.url = request.url;
            result.requestBody = QString::fromUtf8(request.body);
            result.status = response.status;
            result.rawResponse = replyText(response);
            if (response.status == 200) {
                try {
                    result.decryptedResponse = decryptResponse(response.body, request.aesKey);
                } catch (const std::exception &e) {
                    result.error = QStringLiteral("Failed to decrypt response: ") + QString::fromUtf8(e.what());
                }
            }
        } else if (post) {
            const QUrl url = buildUrl(base, endpoint.trimmed());
            if (!sameServer(url))
                throw Refusal("the endpoint leaves the signed-in server");
            const QByteArray text = json::dump(body);
            const HttpResponse response = co_await this->post(url.toString(QUrl::FullyEncoded), text, json, agent);
            result.url = url.toString(QUrl::FullyEncoded);
            result.requestBody = QString::fromUtf8(text);
            result.status = response.status;
            result.rawResponse = replyText(response);
        } else {
            const QUrl url = buildUrl(base, endpoint.trimmed(), body);
            if (!sameServer(url))
                throw Refusal("the endpoint leaves the signed-in server");
            const HttpResponse response = co_await get(url.toString(QUrl::FullyEncoded), agent, 15'000);
            result.url = url.toString(QUrl::FullyEncoded);
            result.requestBody = body.empty() ? QString() : json::dumpString(body);
            result.status = response.status;
            result.rawResponse = replyText(response);
        }
        co_return result;
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("debugRequest ") + maskDebugSecrets(endpoint) + QStringLiteral(" failed"),
                          QString::fromUtf8(e.what()));
        DebugRequestResult failed;
        failed.method = method;
        failed.encrypted = post && encrypt;
        failed.error = QString::fromUtf8(e.what());
        co_return failed;
    }
}

} // namespace pm
