// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineUrlPolicy.h"

#include "ImageProvider.h"
#include "core/Log.h"

#include <QNetworkRequest>
#include <QUrl>

namespace pm {

namespace {

bool isLocal(const QString &scheme)
{
    return scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

bool isWeb(const QString &scheme) { return scheme == QLatin1String("http") || scheme == QLatin1String("https"); }

QString shown(const QUrl &url) { return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery); }

} // namespace

QUrl EngineUrlPolicy::intercept(const QUrl &url, DataType type)
{
    const QString scheme = url.scheme();
    if (isLocal(scheme))
        return url;
    if (type == UrlString) {
        // Pictures: the providers' own addresses (the pipeline's among them) and inline bytes.
        if (scheme == QLatin1String("image") || scheme == QLatin1String("data"))
            return url;
        // A web picture goes through the pipeline, never straight from the engine.
        if (isWeb(scheme))
            return media::ImageProvider::networkSource(url.toString(QUrl::FullyEncoded));
        appLogger().warning(QStringLiteral("EngineUrlPolicy: refused to load ") + shown(url));
        return {};
    }
    appLogger().warning(QStringLiteral("EngineUrlPolicy: refused to load code from ") + shown(url));
    return {};
}

EngineUrlPolicy &EngineUrlPolicy::shared()
{
    static EngineUrlPolicy policy;
    return policy;
}

QNetworkReply *EngineNetworkAccess::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    if (isLocal(request.url().scheme()) || request.url().scheme() == QLatin1String("data"))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    appLogger().warning(QStringLiteral("EngineUrlPolicy: refused to fetch ") + shown(request.url()));
    // A scheme no manager serves: the reply fails at once with nothing sent.
    return QNetworkAccessManager::createRequest(op, QNetworkRequest(QUrl(QStringLiteral("refused:"))), nullptr);
}

QNetworkAccessManager *EngineNetworkAccessFactory::create(QObject *parent) { return new EngineNetworkAccess(parent); }

EngineNetworkAccessFactory &EngineNetworkAccessFactory::shared()
{
    static EngineNetworkAccessFactory factory;
    return factory;
}

} // namespace pm
