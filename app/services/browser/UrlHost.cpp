// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlHost.h"

#include <QRegularExpression>

namespace pm::browser {

QString normalizeHost(const QString &host)
{
    QString h = host.trimmed().toLower();
    if (h.endsWith(QLatin1Char('.'))) // the root label: "evil.test." is evil.test (".." stays apart)
        h.chop(1);
    if (h.isEmpty())
        return {};
    if (h.contains(QLatin1Char(':'))) // an IPv6 address, which has no IDNA form
        return h;
    const QByteArray ace = QUrl::toAce(h);
    return QString::fromLatin1(ace).toLower();
}

QString hostOf(const QUrl &url) { return url.isValid() ? normalizeHost(url.host()) : QString(); }

QString loggableUrl(const QUrl &url)
{
    return url.toString(QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString loggableUrl(const QString &url)
{
    const QUrl parsed(url);
    if (parsed.isValid())
        return loggableUrl(parsed);
    // Unparsable: cut at the first query or fragment mark by hand.
    const qsizetype cut = url.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return cut < 0 ? url : url.left(cut);
}

} // namespace pm::browser
