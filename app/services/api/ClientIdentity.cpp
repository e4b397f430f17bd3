// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientIdentity.h"

#include "PmApiClient.h"

#include <QMutex>
#include <QNetworkRequest>
#include <QUrl>

namespace pm {

namespace {

QString osName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QMutex &versionLock()
{
    static QMutex lock;
    return lock;
}

QString &currentVersion()
{
    static QString version = PmApiClient::kFallbackVersion;
    return version;
}

QByteArray hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace

QString ClientIdentity::userAgentFor(const QString &version)
{
    return QStringLiteral("Pellmar-Client/") + version + QStringLiteral(" (official, ") + PmApiClient::kHttpStackLabel
        + QStringLiteral(", ") + osName() + QLatin1Char(')');
}

QByteArray ClientIdentity::userAgent()
{
    QMutexLocker locked(&versionLock());
    return userAgentFor(currentVersion()).toUtf8();
}

void ClientIdentity::setVersion(const QString &version)
{
    QMutexLocker locked(&versionLock());
    currentVersion() = version;
}

namespace {
// Set on the clients made for the server; a property, so a client needs no field for it.
constexpr char kCarriesIdentity[] = "pmCarriesClientIdentity";
} // namespace

std::unique_ptr<HttpClient> ClientIdentity::serverClient(HttpTimeouts timeouts)
{
    auto client = std::make_unique<HttpClient>(AppHttpOverrides::current(), QSslConfiguration::defaultConfiguration(),
                                               timeouts);
    client->setProperty(kCarriesIdentity, true);
    return client;
}

bool ClientIdentity::carriedBy(const HttpClient &client) { return client.property(kCarriesIdentity).toBool(); }

void ClientIdentity::applyOverride(QNetworkRequest &request, const QUrl &url,
                                   const std::optional<AppHttpOverrides> &overrides)
{
    QUrl wire = url;
    if (overrides) {
        const ConnectTarget target = overrides->targetFor(url);
        if (target.redirected) {
            wire.setHost(target.host);
            wire.setPort(target.port);
            // The server and its certificate still answer for the URL's own host.
            request.setRawHeader("Host", hostHeader(url));
            request.setPeerVerifyName(url.host());
        }
    }
    request.setUrl(wire);
}

} // namespace pm
