// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaAddressRule.h"

namespace pm {

namespace {

int effectivePort(const QUrl &url)
{
    if (url.port() >= 0)
        return url.port();
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

} // namespace

bool MediaAddressRule::sameOrigin(const QUrl &url, const QUrl &serverBase)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !serverBase.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    // User information in the address could make one origin read as another to other parsers.
    if (!url.userInfo().isEmpty() || url.host().isEmpty())
        return false;
    return scheme == serverBase.scheme().toLower() && url.host().compare(serverBase.host(), Qt::CaseInsensitive) == 0
        && effectivePort(url) == effectivePort(serverBase);
}

bool MediaAddressRule::allows(const QUrl &url) const { return m_serverBase && sameOrigin(url, QUrl(*m_serverBase)); }

} // namespace pm
