// SPDX-License-Identifier: GPL-3.0-or-later
#include "WebSheetBridge.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/PlatformRegistry.h"
#include "platform/WebViewChannel.h"

#include <QDebug>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace pm {

namespace {
// Holds the native side of the web sheets for sign-in and captcha: address checks, message
// filtering, page state and access to the web view channel. WebHostBridge::call() lets a page's
// message through only for a listed handler and a matching origin. The two state classes unwrap
// such a message, check its content and emit a ticket or token at most once, guarded by m_closed.
// WebSheetSupport looks the channel up on each use and falls back to empty values when it is
// absent or unavailable.
int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    // QUrl::port() then yields -1 for an address without a port, so two such addresses of the same
    // other scheme still compare equal.
    return -1;
}

/// A value as plain variants (maps, lists, texts, numbers): what the web channel or the script
/// engine hands over may be wrapped as JSON or script values.
QVariant plainVariant(const QVariant &value)
{
    const QMetaType type = value.metaType();
    // Unwrapping recurses because the script value's variant may itself be one of the wrapped
    // types below.
    if (type == QMetaType::fromType<QJSValue>())
        return plainVariant(value.value<QJSValue>().toVariant());
    if (type == QMetaType::fromType<QJsonValue>())
        return value.toJsonValue().toVariant();
    if (type == QMetaType::fromType<QJsonObject>())
        return value.toJsonObject().toVariantMap();
    if (type == QMetaType::fromType<QJsonArray>())
        return value.toJsonArray().toVariantList();
    return value;
}

platform::WebViewChannel *webView() { return platform::channel<platform::WebViewChannel>(platform::names::kWebView); }
} // namespace

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    // Testing one host is enough: an empty host in b fails the comparison with a's non-empty one.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    // Both ports use the same default, since differing schemes have failed already: https without
    // a port equals https with :443, but not https with :8443.
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().toLower() == b.host().toLower()
        && a.port(defaultPort(scheme)) == b.port(defaultPort(scheme));
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool isShownLoadFailure(const QUrl &url, int errorCode)
{
    constexpr int kAborted = -3; // net::ERR_ABORTED
    // A failure reported without an address is shown too, as nothing marks it as belonging to
    // another scheme.
    return errorCode != kAborted && (url.isEmpty() || isWebAddress(url));
}

// --- WebHostBridge -------------------------------------------------------------------------------

void WebHostBridge::setAllowedOrigin(const QUrl &origin)
{
    m_origin = origin;
    emit changed();
}

void WebHostBridge::setHandlers(const QStringList &handlers)
{
    m_handlers = handlers;
    emit changed();
}

void WebHostBridge::call(const QString &name, const QVariant &argument, const QString &origin)
{
    // The list starts empty, so every call is dropped until setHandlers() has run.
    if (!m_handlers.contains(name))
        return;
    // An opaque origin ("null") or any other origin than the page's own hands nothing back.
    if (!isSameOrigin(QUrl(origin, QUrl::StrictMode), m_origin)) {
        // Only the handler's name is logged, as the argument may carry a ticket.
        appLogger().info(QStringLiteral("WebHostBridge: ") + name + QStringLiteral(" ignored from another origin"));
        return;
    }
    emit handlerCalled(name, plainVariant(argument));
}

// --- WebSheetSupport -----------------------------------------------------------------------------

bool WebSheetSupport::available() const
{
    auto *channel = webView();
    return channel && channel->isAvailable();
}

QString WebSheetSupport::unavailableReason() const
{
    auto *channel = webView();
    return channel ? channel->unavailableReason() : QStringLiteral("no embedded web view is registered");
}

QObject *WebSheetSupport::profile() const
{
    auto *channel = webView();
    return channel && channel->isAvailable() ? channel->sheetProfile() : nullptr;
}

int WebSheetSupport::hostWorld() const
{
    auto *channel = webView();
    // 0 is also the answer when there is no usable channel, so check available() before relying on
    // it.
    return channel && channel->isAvailable() ? channel->hostWorld() : 0;
}

QVariantList WebSheetSupport::hostScripts(const QStringList &handlers) const
{
    auto *channel = webView();
    return channel && channel->isAvailable() ? channel->hostScripts(handlers) : QVariantList();
}

void WebSheetSupport::clearData() const
{
    auto *channel = webView();
    if (!channel || !channel->isAvailable()) {
        appLogger().warning(QStringLiteral("externalauth clear failed: "), unavailableReason());
        return;
    }
    channel->clearSheetData();
}

QString WebSheetSupport::clearStorageScript()
{
    return QStringLiteral("try{localStorage.clear();sessionStorage.clear();}catch(e){}");
}

void WebSheetSupport::logStorageClearFailure(const QString &error)
{
    appLogger().warning(QStringLiteral("externalauth clear storage failed: ") + error);
}

QString WebSheetSupport::clipboardText()
{
    auto *clipboard = platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    if (!clipboard || !clipboard->isAvailable())
        return {};
    return clipboard->text().value_or(QString()).trimmed();
}

// --- ExternalAuthPageState -------------------------------------------------------------------------

void ExternalAuthPageState::setUrl(const QUrl &url)
{
    m_url = url;
    // The header has a host to show before the view reports its first address through
    // setCurrentUrl().
    m_shownHost = url.host();
    emit changed();
}

void ExternalAuthPageState::setAllowedHosts(const QStringList &hosts)
{
    m_hosts.clear();
    // Stored in lower case because both host checks below compare against a lower-cased host.
    for (const QString &h : hosts)
        m_hosts.append(h.toLower());
    emit changed();
}

// The pm:: prefix is required: inside the class the plain name finds this one-argument member and
// hides the free function.
bool ExternalAuthPageState::isSameOrigin(const QUrl &url) const { return pm::isSameOrigin(url, m_url); }

bool ExternalAuthPageState::allowNavigation(const QUrl &url, bool mainFrame)
{
    if (url.isEmpty())
        return true;
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // A subframe is judged by its scheme alone and leaves the blocked-address banner as it is.
    if (!mainFrame)
        return web;
    if (!web) {
        m_blockedUrl = url.toString();
        emit changed();
        return false;
    }
    const QString host = url.host().toLower();
    bool allowedHost = false;
    // The added dot limits suffix matches to real subdomains: for "example.com",
    // "login.example.com" matches and "badexample.com" does not.
    for (const QString &h : m_hosts)
        allowedHost = allowedHost || host == h || host.endsWith(QLatin1Char('.') + h);
    // Leaving the allowed hosts is logged but not refused; setCurrentUrl() reports it to the view
    // through outsideAllowed.
    if (!isSameOrigin(url) && !allowedHost)
        qDebug().noquote() << QStringLiteral("[ExternalAuth] 顶层导航离开授权域名: ") + url.toString();
    // A main-frame navigation that goes ahead removes the banner of an earlier refused one.
    if (!m_blockedUrl.isEmpty()) {
        m_blockedUrl.clear();
        emit changed();
    }
    return true;
}

void ExternalAuthPageState::setCurrentUrl(const QUrl &url)
{
    const QString host = url.host();
    const QString lowered = host.toLower();
    bool allowedHost = false;
    for (const QString &h : m_hosts)
        allowedHost = allowedHost || lowered == h || lowered.endsWith(QLatin1Char('.') + h);
    // An empty address counts as inside, so a view that has loaded nothing raises no warning.
    const bool outside = !url.isEmpty() && !isSameOrigin(url) && !allowedHost;
    // The one changed() signal serves all properties, so it is held back when neither the host nor
    // the flag differs.
    if (host == m_shownHost && outside == m_outside)
        return;
    m_shownHost = host;
    m_outside = outside;
    emit changed();
}

void ExternalAuthPageState::setMainFrameLoadFailed(const QString &description)
{
    m_loadError = description;
    emit changed();
}

void ExternalAuthPageState::loadFailed(const QUrl &url, int errorCode, const QString &description)
{
    if (isShownLoadFailure(url, errorCode))
        setMainFrameLoadFailed(description);
}

void ExternalAuthPageState::onTicketMessage(const QVariant &value)
{
    const QVariant argument = plainVariant(value);
    // Anything but a map is ignored and leaves the page open for a later, well-formed message.
    if (m_closed || argument.metaType().id() != QMetaType::QVariantMap)
        return;
    const QVariantMap message = argument.toMap();
    const QVariant ticket = message.value(QStringLiteral("ticket"));
    // The type is tested before the text because toString() would convert other types: a numeric
    // ticket 42 is rejected rather than taken as "42".
    if (ticket.metaType().id() != QMetaType::QString || ticket.toString().isEmpty())
        return;
    const QVariant state = message.value(QStringLiteral("state"));
    // Set before the signal, so a slot that leads back here cannot cause a second ticket.
    m_closed = true;
    // A state that is absent or not text is passed on as an invalid QVariant, while the ticket is
    // still delivered.
    emit ticketReceived(ticket.toString(), state.metaType().id() == QMetaType::QString ? state : QVariant());
}

// --- CaptchaSheetState -----------------------------------------------------------------------------

void CaptchaSheetState::onCaptchaDone(const QVariant &value)
{
    const QVariant argument = plainVariant(value);
    if (m_closed || !argument.isValid() || argument.isNull())
        return;
    // Unlike the ticket, a token may be any value that converts to text: the number 42 becomes
    // "42", while a map converts to empty text and is dropped below.
    const QString token = argument.toString();
    if (token.isEmpty())
        return;
    // As with the ticket, closing comes before the signal so that a nested call finds the sheet
    // closed.
    m_closed = true;
    emit tokenReceived(token);
}

void CaptchaSheetState::loadFailed(const QUrl &url, int errorCode, const QString &description)
{
    if (isShownLoadFailure(url, errorCode))
        setMainFrameLoadFailed(description);
}

void CaptchaSheetState::setMainFrameLoadFailed(const QString &description)
{
    appLogger().error(QStringLiteral("ThirdPartyCaptchaSheet error: ") + description);
    // Showing an error does not close the sheet, so a token that arrives afterwards is still
    // accepted.
    m_errorText = description;
    emit changed();
}

} // namespace pm
