// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

namespace pm::browser {

/// A page's theme colour: six or eight hexadecimal digits ("#" anywhere ignored), the eight-digit
/// form alpha first. Anything else (short forms, names, functions) is no colour.
[[nodiscard]] std::optional<QColor> parseThemeColor(const QString &text);

/// The "S.browser_fallback_url=" value of an intent address, percent-decoded ("+" stays); none
/// when it is missing, empty or not a whole escape sequence.
[[nodiscard]] std::optional<QString> intentFallbackUrl(const QString &intent);

/// What becomes of a navigation a page starts.
enum class NavigationVerdict {
    Allow,        // http(s): the web view loads it
    LoadFallback, // an intent with an http(s) fallback: the fallback loads in the same tab
    AskExternal,  // another scheme, from the user's click on a link: asked, then handed to the system
    Refuse,       // file:, script and data schemes, or a page acting on its own
};
struct NavigationDecision {
    NavigationVerdict verdict = NavigationVerdict::Refuse;
    QString address; // the fallback, or the address to hand out
};
[[nodiscard]] NavigationDecision decideNavigation(const QUrl &url, bool userClickedLink);

/// Schemes that would run code or read local data in whatever handles them.
[[nodiscard]] bool isRefusedScheme(const QString &scheme);
[[nodiscard]] bool isWebScheme(const QString &scheme);

/// Trimmed; "http://" in front unless it holds "://" or starts with "about:".
[[nodiscard]] QString normalizeBrowserUrl(const QString &text);
/// The address as the bar shows it: scheme, host and path; no port, query or fragment.
[[nodiscard]] QString displayUrl(const QString &url);

/// The file name a saved image gets from its address (see the tests for the table).
[[nodiscard]] QString imageFileName(const QUrl &url);

/// A user agent as the profile may take it: no CR, LF or other control characters, at most
/// kMaxUserAgentLength characters.
inline constexpr qsizetype kMaxUserAgentLength = 512;
[[nodiscard]] QString sanitizeUserAgent(const QString &agent);
/// The web view's own agent without "; wv)" marks, then " Pellmar/" and the version.
[[nodiscard]] QString brandedUserAgent(const QString &engineDefault, const QString &version);

/// Whether a cookie of that domain belongs to the host or one of its subdomains.
[[nodiscard]] bool cookieDomainMatchesHost(const QString &cookieDomain, const QString &host);

/// The scripts run after each load, in a script world of their own: the page's world never
/// sees them. The first answers the theme-color meta's content (or null); the second adds a dark
/// color-scheme meta when the page declares none.
[[nodiscard]] QString themeColorReadScript();
[[nodiscard]] QString darkSchemeScript();

/// Ranges of the clear-data dialog: the cutoff in ms, none for "all time".
[[nodiscard]] std::optional<qint64> clearDataCutoff(int rangeIndex, qint64 nowMs);

} // namespace pm::browser
