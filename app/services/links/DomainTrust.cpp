// SPDX-License-Identifier: GPL-3.0-or-later
#include "DomainTrust.h"

#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/browser/UrlHost.h"
#include "services/settings/SettingsStore.h"

#include <QJSEngine>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace pm {

namespace {

// Decides whether an address may be reached without asking, and keeps count of the links a user
// confirmed. isTrustedUri sorts out the scheme and hands the host to isTrustedHost, which tries
// the server's own host and then the patterns. The server host is cached in m_serverHost, while
// patterns and counts are read from the settings for each question. A coroutine that sets a member
// or emits changed after a wait first looks at its copy of m_alive.
const char *const kBuiltIn[] = {
    // The product's own domains and the other private ones.
    "pellmar.chat/*", "*.pellmar.chat/*", "pellmar.app/*", "*.pellmar.app/*", "pellmar.dev/*", "*.pellmar.dev/*",
    "pellmar.net/*", "*.pellmar.net/*", "*.pmchat.cn/*", "*.pellmar.org/*",
    // Public sites: code hosting and its raw files, an online judge, a video site and its short
    // links, two search engines.
    "github.com/*", "*.github.com/*", "*.githubusercontent.com/*", "codeforces.com/*", "codeforces.net/*",
    "codeforces.ml/*", "bilibili.com/*", "*.bilibili.com/*", "b23.tv/*", "*.bing.com/*", "*.baidu.com/*"};

// Reads a stored count leniently: a fraction is cut toward zero (2.9 gives 2), a number beyond int
// is held at the limit (5000000000 gives 2147483647), and a value of another type gives 0.
int countOf(const Json &value)
{
    if (const std::optional<qint64> exact = json::exactInteger(value))
        return int(std::clamp<qint64>(*exact, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // NaN has to be caught and the range clamped before the cast, because converting a double
        // that does not fit into int is undefined.
        if (std::isnan(d))
            return 0;
        return int(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    return 0; // not a number
}

} // namespace

DomainTrust *DomainTrust::create(QQmlEngine *, QJSEngine *)
{
    DomainTrust *trust = &instance();
    // The instance is shared with C++ code, so the QML engine must not take ownership and delete
    // it.
    QJSEngine::setObjectOwnership(trust, QJSEngine::CppOwnership);
    return trust;
}

QStringList DomainTrust::builtInPatterns()
{
    QStringList patterns;
    for (const char *p : kBuiltIn)
        patterns.append(QString::fromLatin1(p));
    return patterns;
}

bool DomainTrust::matchesPattern(const QString &host, const QString &pattern)
{
    QString p = pattern.trimmed();
    const qsizetype slash = p.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        p.truncate(slash);
    p = p.toLower();
    if (p.isEmpty() || host.isEmpty())
        return false;
    if (!p.startsWith(QLatin1String("*."))) {
        const QString exact = browser::normalizeHost(p);
        return !exact.isEmpty() && host == exact;
    }
    const QString base = browser::normalizeHost(p.mid(2));
    if (base.isEmpty() || !base.contains(QLatin1Char('.')))
        return false; // "*." alone, or over a whole top-level domain
    // The dot in front of the base keeps the match on label borders: "api.github.com" ends in
    // ".github.com", "notgithub.com" does not.
    return host == base || host.endsWith(QLatin1Char('.') + base);
}

QStringList DomainTrust::trustedDomainPatterns() const
{
    const QString stored = SettingsStore::instance().get(settings::trustedDomains);
    if (stored.trimmed().isEmpty())
        return builtInPatterns();
    // Only separators: nothing is trusted by pattern, and the built-in list does not come back.
    return splitPatterns(stored);
}

QStringList DomainTrust::splitPatterns(const QString &text)
{
    // A Windows line end splits twice and leaves an empty piece between the two, which the loop
    // drops.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n,]"));
    QStringList patterns;
    for (const QString &piece : text.split(separators)) {
        const QString p = piece.trimmed();
        if (!p.isEmpty())
            patterns.append(p);
    }
    return patterns;
}

QCoro::Task<bool> DomainTrust::isTrustedUri(QUrl uri)
{
    // "/files/a.png" has neither scheme nor host and passes. "//other.test/a" is relative too but
    // names a host, so it goes on and fails the scheme test, as does an empty address, which QUrl
    // calls invalid.
    if (uri.isRelative() && uri.host().isEmpty() && uri.isValid())
        co_return true; // a path on the server
    const QString scheme = uri.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        co_return false;
    const QString host = browser::hostOf(uri);
    if (host.isEmpty())
        co_return false; // "https:///evil.test" still reaches a host in a browser
    const bool trusted = co_await isTrustedHost(host);
    co_return trusted;
}

QCoro::Task<bool> DomainTrust::isTrustedHost(QString host)
{
    const QString normalized = browser::normalizeHost(host);
    if (normalized.isEmpty())
        co_return false;
    // Asked before the patterns, so the server in use stays trusted even when the user's list does
    // not name it. When no host is known, the patterns alone decide.
    const std::optional<QString> server = co_await serverHost();
    if (server && *server == normalized)
        co_return true;
    for (const QString &pattern : trustedDomainPatterns()) {
        if (matchesPattern(normalized, pattern))
            co_return true;
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> DomainTrust::serverHost()
{
    if (m_serverHost)
        co_return std::optional<QString>(*m_serverHost);
    const std::optional<QString> computed = co_await computeServerHost();
    co_return computed;
}

QCoro::Task<std::optional<QString>> DomainTrust::computeServerHost()
{
    // The copy lives in the coroutine's own frame, so the flag can still be read after the object
    // is destroyed; m_alive itself could not.
    auto alive = m_alive;
    QString base;
    try {
        if (m_baseUrlSource)
            base = co_await m_baseUrlSource();
        else
            base = co_await PmApiClient::instance().baseUrl();
    } catch (const std::exception &e) {
        // A failed lookup becomes "no host" instead of an exception, so a trust check goes on with
        // the patterns.
        appLogger().debug(QStringLiteral("DomainTrust.serverHost: no base URL"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // Must come after the wait and before m_serverHost is written.
    if (!*alive)
        co_return std::nullopt;
    const QString host = browser::hostOf(QUrl(base));
    if (host.isEmpty())
        co_return std::nullopt; // not cached: the next check tries again
    m_serverHost = host;
    co_return std::optional<QString>(host);
}

QCoro::Task<void> DomainTrust::refreshServerHost()
{
    auto alive = m_alive;
    // Cleared before the new lookup: if that fails, the previous server's host is no longer
    // trusted through the cache. The signal follows in either case.
    m_serverHost.reset();
    (void)co_await computeServerHost();
    if (*alive)
        emit changed();
}

QCoro::Task<void> DomainTrust::resetTrustedDomains()
{
    auto alive = m_alive;
    co_await SettingsStore::instance().remove(settings::trustedDomains.key.toString());
    if (*alive)
        emit changed();
}

bool DomainTrust::imageBlockEnabled() const
{
    return SettingsStore::instance().get(settings::domainTrustImageBlockEnabled);
}

bool DomainTrust::linkWarningEnabled() const
{
    return SettingsStore::instance().get(settings::domainTrustLinkWarningEnabled);
}

QCoro::Task<bool> DomainTrust::shouldBlockImage(QUrl uri)
{
    if (!imageBlockEnabled())
        co_return false;
    // Follows isTrustedUri fully: a relative address is never blocked, and a scheme other than
    // http or https always is while blocking is on.
    const bool trusted = co_await isTrustedUri(std::move(uri));
    co_return !trusted;
}

QHash<QString, int> DomainTrust::loadConfirmCounts() const
{
    QHash<QString, int> counts;
    const std::optional<Json> stored = SettingsStore::instance().getJson(settings::domainTrustConfirmCounts.toString());
    // A missing setting or one of another shape counts as no confirmations, so each host starts
    // from 0.
    if (!stored || !stored->is_object())
        return counts;
    for (auto it = stored->begin(); it != stored->end(); ++it)
        counts.insert(json::toQt(it.key()), countOf(it.value()));
    return counts;
}

int DomainTrust::confirmCount(const QString &host) const
{
    // The counts are stored under hosts from hostOf, so a host given in another spelling is
    // normalised before the lookup.
    return loadConfirmCounts().value(browser::normalizeHost(host), 0);
}

// For a host not counted before, two confirmed openings bring the count to 2, so the third warning
// is the first that offers trust.
bool DomainTrust::isFrequentlyConfirmed(const QString &host) const { return confirmCount(host) >= 2; }

QCoro::Task<void> DomainTrust::recordConfirm(QUrl uri)
{
    const QString host = browser::hostOf(uri);
    if (host.isEmpty())
        co_return;
    QHash<QString, int> counts = loadConfirmCounts();
    const int before = counts.value(host, 0);
    // Stays at the largest int, since one more would overflow.
    counts.insert(host, before < std::numeric_limits<int>::max() ? before + 1 : before);
    co_await saveConfirmCounts(std::move(counts));
}

QCoro::Task<void> DomainTrust::saveConfirmCounts(QHash<QString, int> counts)
{
    Json object = Json::object();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        object[json::toStd(it.key())] = it.value();
    co_await SettingsStore::instance().setJson(settings::domainTrustConfirmCounts.toString(), object);
}

QCoro::Task<void> DomainTrust::addTrustedHost(QString host)
{
    const QString normalized = browser::normalizeHost(host);
    if (normalized.isEmpty())
        co_return;
    // Asks about the host as a whole, not just its own pattern: one covered by a wildcard or equal
    // to the server's host adds no entry.
    const bool trusted = co_await isTrustedHost(normalized);
    if (trusted)
        co_return;
    // While nothing is stored this is the built-in list, so the first added host is saved together
    // with it. Saving the new pattern alone would replace the built-in ones.
    QStringList patterns = trustedDomainPatterns();
    patterns.append(normalized + QStringLiteral("/*"));
    co_await saveTrustedDomains(std::move(patterns));
}

QCoro::Task<void> DomainTrust::saveTrustedDomains(QStringList patterns)
{
    // Writes one pattern per line, the form splitPatterns reads back. A list with nothing left in
    // it is stored as an empty text, which trustedDomainPatterns answers with the built-in list.
    QStringList kept;
    for (const QString &p : patterns) {
        const QString trimmed = p.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    auto alive = m_alive;
    co_await SettingsStore::instance().set(settings::trustedDomains.key.toString(), kept.join(QLatin1Char('\n')));
    if (*alive)
        emit changed();
}

} // namespace pm
