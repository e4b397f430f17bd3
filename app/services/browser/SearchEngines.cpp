// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchEngines.h"

namespace pm {

namespace {

// Builds search, suggestion and privacy addresses from a fixed engine table whose hosts can be
// replaced at run time. all() joins each row's paths to the hosts set for its id, or to the row's
// own hosts if none were set. byId searches that freshly built list, so a setHosts call takes
// effect at the next lookup. searchUrlFor picks an engine through byId and appends the encoded
// query to its prefix.
struct BuiltInEngine {
    LocalizedText name;
    EngineHosts hosts;
    const char *searchPath; // up to and including the query key and "="
    const char *suggestPath;
    const char *privacyPath;
};

const BuiltInEngine kEngines[] = {
    {{"bing", "Bing", "Bing", "Bing"},
     {QStringLiteral("https://www.bing.com"), QStringLiteral("https://api.bing.com"),
      QStringLiteral("https://privacy.microsoft.com")},
     "/search?q=",
     "/osjson.aspx?query=",
     "/privacystatement"},
    {{"duckduckgo", "DuckDuckGo", "DuckDuckGo", "DuckDuckGo"},
     {QStringLiteral("https://duckduckgo.com"), QStringLiteral("https://duckduckgo.com"),
      QStringLiteral("https://duckduckgo.com")},
     "/?q=",
     "/ac/?q=",
     "/privacy"},
    {{"baidu", "Baidu", "百度", "百度"},
     {QStringLiteral("https://www.baidu.com"), QStringLiteral("https://suggestion.baidu.com"),
      QStringLiteral("https://www.baidu.com")},
     "/s?wd=",
     "/su?wd=",
     "/duty/safe_control.html"},
};

} // namespace

QList<SearchEngine> SearchEngines::all() const
{
    QList<SearchEngine> engines;
    for (const BuiltInEngine &e : kEngines) {
        const QString id = QString::fromLatin1(e.name.key);
        // An override replaces all three hosts together: a field left empty in setHosts yields a
        // bare path, not the built-in host.
        const EngineHosts hosts = m_hosts.value(id, e.hosts);
        engines.append({id, e.name, hosts.search + QLatin1String(e.searchPath),
                        hosts.suggest + QLatin1String(e.suggestPath), hosts.privacy + QLatin1String(e.privacyPath)});
    }
    return engines;
}

std::optional<SearchEngine> SearchEngines::byId(const QString &id) const
{
    for (const SearchEngine &e : all()) {
        if (e.id == id)
            return e;
    }
    return std::nullopt;
}

QString SearchEngines::searchUrlFor(const QString &engineId, const QString &query) const
{
    const std::optional<SearchEngine> engine = byId(engineId);
    // The fallback is dereferenced unchecked, so the table must keep a row whose key equals
    // kDefaultId.
    const SearchEngine chosen = engine ? *engine : *byId(kDefaultId);
    return chosen.searchUrlPrefix + encodeQueryComponent(query);
}

QString encodeQueryComponent(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray utf8 = text.toUtf8();
    // Three characters per byte is the longest possible result, when every byte becomes "%XX".
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and give a
        // wrong digit index below.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~') {
            out.append(QLatin1Char(char(b)));
        } else if (b == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            // "é" is the bytes C3 A9 and becomes "%C3%A9". A typed "+" also comes here and becomes
            // "%2B", so it stays distinct from a space.
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHex[b >> 4]));
            out.append(QLatin1Char(kHex[b & 0xF]));
        }
    }
    return out;
}

bool looksLikeAddress(const QString &text)
{
    // A rough test: "example.com" and "3.14" pass, while "localhost" and empty text do not.
    return text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(' '));
}

} // namespace pm
