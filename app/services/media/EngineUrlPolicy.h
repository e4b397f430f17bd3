// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QNetworkAccessManager>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlNetworkAccessManagerFactory>

namespace pm {

/// What a QML engine may load. Views, scripts and modules come from the build (qrc, files);
/// pictures come from files, the build, the engine's image providers or, for a web address,
/// through the image pipeline ("image://pmimage/net/..."), which fetches it with the program's
/// network identity and keeps it in the file cache. Anything else is refused.
class EngineUrlPolicy : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl &url, DataType type) override;
    /// The one policy every engine shares (engines do not own their interceptors).
    [[nodiscard]] static EngineUrlPolicy &shared();
};

/// The engine's own network access: it fetches nothing. What the interceptor does not see (a
/// picture named in rich text) would reach the network here, with none of the pipeline's rules;
/// every such request fails at once.
class EngineNetworkAccess : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};

class EngineNetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override;
    /// The one factory every engine shares (engines do not own their factory).
    [[nodiscard]] static EngineNetworkAccessFactory &shared();
};

} // namespace pm
