// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineUrlPolicy.h"

#include "core/Log.h"

#include <QUrl>

namespace pm {

QUrl EngineUrlPolicy::intercept(const QUrl &url, DataType type)
{
    if (type == UrlString)
        return url;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc") || scheme.isEmpty())
        return url;
    appLogger().warning(QStringLiteral("EngineUrlPolicy: refused to load code from ")
                        + url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return {};
}

EngineUrlPolicy &EngineUrlPolicy::shared()
{
    static EngineUrlPolicy policy;
    return policy;
}

} // namespace pm
