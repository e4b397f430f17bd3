// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserPageRules.h"

#include "UrlHost.h"

#include <QStringList>

namespace pm::browser {

std::optional<QColor> parseThemeColor(const QString &text)
{
    QString digits = text;
    digits.remove(u'#');
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    if (digits.size() != 8)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!isxdigit(c.unicode()) || c.unicode() > 127)
            return std::nullopt; // toUInt would take a sign or blanks
    }
    bool ok = false;
    const uint argb = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

std::optional<QString> intentFallbackUrl(const QString &intent)
{
    static const QString key = QStringLiteral("S.browser_fallback_url=");
    const qsizetype at = intent.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + key.size();
    const qsizetype end = intent.indexOf(u';', from);
    const QString value = intent.mid(from, end < 0 ? -1 : end - from);
    if (value.isEmpty())
        return std::nullopt;
    // A malformed escape gives nothing rather than a guess at what was meant.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != u'%')
            continue;
        if (i + 2 >= value.size() || !isxdigit(value.at(i + 1).unicode()) || !isxdigit(value.at(i + 2).unicode())
            || value.at(i + 1).unicode() > 127 || value.at(i + 2).unicode() > 127)
            return std::nullopt;
        i += 2;
    }
    return QUrl::fromPercentEncoding(value.toUtf8());
}

bool isWebScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isRefusedScheme(const QString &scheme)
{
    static const QStringList refused = {QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("data"),
                                        QStringLiteral("blob")};
    return refused.contains(scheme.toLower());
}

NavigationDecision decideNavigation(const QUrl &url, bool userClickedLink)
{
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme))
        return {NavigationVerdict::Allow, {}};
    const QString address = url.toString();
    if (scheme == QLatin1String("intent")) {
        if (const std::optional<QString> fallback = intentFallbackUrl(address)) {
            // Only a web fallback loads: an intent must not smuggle in file: or script addresses.
            if (isWebScheme(QUrl(*fallback).scheme()) && QUrl(*fallback).isValid())
                return {NavigationVerdict::LoadFallback, *fallback};
        }
    }
    // about:blank and the engine's own pages stay with the engine.
    if (scheme == QLatin1String("about"))
        return {NavigationVerdict::Allow, {}};
    if (address.isEmpty() || scheme.isEmpty() || isRefusedScheme(scheme) || !userClickedLink)
        return {NavigationVerdict::Refuse, {}};
    return {NavigationVerdict::AskExternal, address};
}

QString normalizeBrowserUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1String("://")) || trimmed.startsWith(QLatin1String("about:")))
        return trimmed;
    return QStringLiteral("http://") + trimmed;
}

QString displayUrl(const QString &url)
{
    if (url.isEmpty() || url == QLatin1String("about:blank"))
        return {};
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url;
    QString path = parsed.path();
    if (path == QLatin1String("/"))
        path.clear();
    else if (path.endsWith(u'/'))
        path.chop(1);
    return parsed.scheme() + QStringLiteral("://") + parsed.host() + path;
}

QString imageFileName(const QUrl &url)
{
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    QString name = segments.isEmpty() ? QString() : segments.last();
    // A decoded segment may still hold separators: only its final component counts.
    name = name.section(u'/', -1).section(u'\\', -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("image.png");
    if (!name.contains(u'.'))
        name += QStringLiteral(".png");
    return name;
}

QString sanitizeUserAgent(const QString &agent)
{
    QString clean;
    clean.reserve(std::min(agent.size(), kMaxUserAgentLength));
    for (const QChar c : agent) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        clean.append(c);
        if (clean.size() == kMaxUserAgentLength)
            break;
    }
    return clean;
}

QString brandedUserAgent(const QString &engineDefault, const QString &version)
{
    QString agent = engineDefault;
    agent.replace(QLatin1String("; wv)"), QLatin1String(")"));
    return agent + QStringLiteral(" Pellmar/") + version;
}

bool cookieDomainMatchesHost(const QString &cookieDomain, const QString &host)
{
    QString domain = cookieDomain.trimmed().toLower();
    if (domain.startsWith(u'.'))
        domain.remove(0, 1);
    const QString base = normalizeHost(host);
    if (domain.isEmpty() || base.isEmpty())
        return false;
    return domain == base || domain.endsWith(u'.' + base);
}

QString themeColorReadScript()
{
    return QStringLiteral("(function () { var m = document.querySelector('meta[name=\"theme-color\"]');"
                          " return m && m.content ? String(m.content) : null; })()");
}

QString darkSchemeScript()
{
    return QStringLiteral(
        "(function () { if (document.querySelector('meta[name=\"color-scheme\"]') || !document.head) return;"
        " var m = document.createElement('meta'); m.name = 'color-scheme'; m.content = 'dark';"
        " document.head.appendChild(m); })()");
}

std::optional<qint64> clearDataCutoff(int rangeIndex, qint64 nowMs)
{
    constexpr qint64 hour = 60LL * 60 * 1000;
    switch (rangeIndex) {
    case 0: return nowMs - hour;
    case 1: return nowMs - 24 * hour;
    case 2: return nowMs - 7 * 24 * hour;
    default: return std::nullopt;
    }
}

} // namespace pm::browser
