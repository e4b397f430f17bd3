// SPDX-License-Identifier: GPL-3.0-or-later
#include "AuthConfigService.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/ServerInfoFetch.h"

#include <QUrlQuery>

namespace pm {

// Loads the sign-in configuration that a chat server points to, exchanges sign-in tickets for
// tokens, and looks up the server's name and logo. load shares one running request among its
// callers; runLoad drives it and fetch asks for the server info first, then for the platform's
// document. The outcome is kept in members that the URL builders and exchangeTicket read, so these
// give nothing until a load has succeeded. The branding service uses the same kind of info fetcher
// but keeps its own state and a generation counter. Both services check after awaiting that they
// still exist before they write members.
AuthConfigService::InfoFetcher AuthConfigService::serverInfoFetch() { return &api::fetchServerInfo; }

QStringList AuthConfigService::allowedHosts(const QString &methodId) const
{
    // An empty list can mean that no configuration is loaded, that the method is unknown, or that
    // it names no hosts.
    if (!m_config)
        return {};
    const AuthMethod *m = m_config->methodById(methodId);
    return m ? m->allowedHosts : QStringList();
}

std::optional<QUrl> AuthConfigService::buildAuthorizeUrl(const QString &state, const QString &target,
                                                         const std::optional<QString> &redirect,
                                                         const std::optional<QString> &codeChallenge) const
{
    if (!m_config)
        return std::nullopt;
    return m_config->buildAuthorizeUrl(state, target, redirect, codeChallenge);
}

std::optional<QUrl> AuthConfigService::buildStartUrl(const QString &methodId, const QString &state,
                                                     const QString &target, const std::optional<QString> &redirect,
                                                     const std::optional<QString> &codeChallenge) const
{
    if (!m_config || !m_configuredFor)
        return std::nullopt;
    return m_config->buildStartUrl(*m_configuredFor, methodId, state, target, redirect, codeChallenge);
}

QCoro::Task<std::optional<AuthConfig>> AuthConfigService::load(QString baseUrl, bool force, InfoFetcher info)
{
    // A running load answers this call too, whatever it asked for.
    if (!m_pendingLoad.isSet() || m_pendingLoad.isSettled())
        m_pendingLoad = SharedResult<std::optional<AuthConfig>>::start(
            [this, baseUrl, force, info] { return runLoad(baseUrl, force, info); });
    // runLoad clears the member when it finishes, so each caller waits on its own copy.
    const SharedResult<std::optional<AuthConfig>> pending = m_pendingLoad;
    const std::optional<AuthConfig> result = co_await pending.wait();
    co_return result;
}

QCoro::Task<std::optional<AuthConfig>> AuthConfigService::runLoad(QString baseUrl, bool force, InfoFetcher info)
{
    QPointer self(this);
    std::optional<AuthConfig> result;
    // The exception is held back until the pending load has been cleared. Rethrowing at once would
    // skip that step and leave later callers with the finished load.
    std::exception_ptr error;
    try {
        result = co_await fetch(std::move(baseUrl), force, std::move(info));
    } catch (...) {
        error = std::current_exception();
    }
    // Over for new callers once the fetch is: the next load fetches again.
    if (self)
        m_pendingLoad = {};
    if (error)
        std::rethrow_exception(error);
    co_return result;
}

QCoro::Task<std::optional<AuthConfig>> AuthConfigService::fetch(QString baseUrl, bool force, InfoFetcher fetchInfo)
{
    QPointer self(this);
    // This await is outside the try below, so an exception from the info fetcher leaves fetch and
    // reaches the callers of load through runLoad.
    const std::optional<ServerInfo> info = co_await fetchInfo(baseUrl);
    if (!self)
        co_return std::nullopt;
    // Without server info nothing is known to have changed, so an earlier configuration stays in
    // use and is returned.
    if (!info) {
        emit changed();
        co_return std::optional<AuthConfig>(m_config);
    }
    m_providers = info->external_auth_providers;
    const QString url = info->external_auth_url.value_or(QString());
    // The server answered but names no external platform, so a configuration from an earlier
    // server must not survive.
    if (url.isEmpty()) {
        m_authBaseUrl.reset();
        m_config.reset();
        m_configuredFor.reset();
        emit changed();
        co_return std::nullopt;
    }
    m_authBaseUrl = url;
    // The cached document is reused only for the same platform address. With force it is fetched
    // again even then.
    if (!force && m_config && m_configuredFor == url)
        co_return std::optional<AuthConfig>(m_config);
    try {
        // Cutting the trailing slashes keeps a base such as "host/" from giving
        // "host//.well-known/auth-config".
        const QString address = withoutTrailingSlashes(url) + QStringLiteral("/.well-known/auth-config");
        const HttpResponse reply = co_await PmApiClient::instance().get(address, std::nullopt, kTimeoutMs);
        // The request may outlast the service, so this test has to come before any member is
        // touched; the handler below repeats it for a request that throws.
        if (!self)
            co_return std::nullopt;
        if (reply.status != 200) {
            m_config.reset();
            m_configuredFor.reset();
            emit changed();
            co_return std::nullopt;
        }
        const auto doc = json::parse(QByteArrayView(reply.body));
        // The throw is caught by the handler below, so text that isn't JSON ends like a failed
        // request, with no configuration.
        if (!doc)
            throw AuthConfigFormatError("configuration is not JSON");
        if (!doc->is_object()) {
            m_config.reset();
            emit changed();
            co_return std::nullopt;
        }
        // fromJson may refuse the document and give nullopt, which then becomes both the stored
        // configuration and the result.
        m_config = AuthConfig::fromJson(*doc);
        m_configuredFor = url;
        emit changed();
        co_return std::optional<AuthConfig>(m_config);
    } catch (const std::exception &) {
        if (!self)
            co_return std::nullopt;
        // Any failure leaves no configuration; the login screen hides the external options.
        m_config.reset();
        m_configuredFor.reset();
        emit changed();
        co_return std::nullopt;
    }
}

// The ticket is posted as JSON to the configured endpoint, and the reply's external_token is the
// result. A missing configuration, an unusable endpoint, a status other than 200, a reply that is
// no object and an empty token all give nullopt. Members are read only before the request, so
// nothing here depends on the service after the await.
QCoro::Task<std::optional<QString>> AuthConfigService::exchangeTicket(QString ticket,
                                                                      std::optional<QString> codeVerifier)
{
    if (!m_config)
        co_return std::nullopt;
    try {
        const QUrl endpoint(m_config->ticketEndpoint, QUrl::StrictMode);
        // Straight to the platform, never through the chat server's envelope; only a web address.
        if (!endpoint.isValid()
            || (endpoint.scheme() != QLatin1String("http") && endpoint.scheme() != QLatin1String("https"))
            || endpoint.host().isEmpty())
            co_return std::nullopt;
        Json body = Json::object();
        body["ticket"] = json::toStd(ticket);
        body["client_id"] = "pellmar";
        // The verifier is sent only when the caller has one; without it the member is absent, not
        // null.
        if (codeVerifier)
            body["code_verifier"] = json::toStd(*codeVerifier);
        HttpHeaders headers;
        headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        const HttpResponse reply = co_await PmApiClient::instance().httpClient().send(
            QByteArray("POST"), endpoint, headers, json::dump(body), kTicketTimeoutMs);
        if (reply.status != 200)
            co_return std::nullopt;
        const auto doc = json::parse(QByteArrayView(reply.body));
        if (!doc || !doc->is_object())
            co_return std::nullopt;
        const std::optional<QString> token = json::string(*doc, "external_token");
        if (!token || token->isEmpty())
            co_return std::nullopt;
        co_return token;
    } catch (...) {
        co_return std::nullopt; // a failed exchange is only "none": the flow says so
    }
}

// Works from its arguments alone, with the time passed in, so equal inputs give equal results.
std::optional<QString> ServerBrandingService::logoUrlFor(const QString &base, const std::optional<ServerInfo> &info,
                                                         qint64 nowMs)
{
    if (!info)
        return std::nullopt;
    const QString logo = info->default_asset_urls.value(QStringLiteral("logo")).trimmed();
    if (logo.isEmpty())
        return std::nullopt;
    const QUrl reference(logo);
    if (!reference.isValid())
        return std::nullopt;
    // A relative address (a path with or without its leading slash) lives on the server itself.
    QUrl url = QUrl(base).resolved(reference);
    // Only web addresses: the server's value must not point the client at local files or resources.
    if ((url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    // The time stamp makes the address differ at each refresh, so a cached older logo isn't shown.
    // An existing v is replaced while other items stay: /logo.png?v=3&s=1 at time 1000 becomes
    // /logo.png?s=1&v=1000.
    QUrlQuery q(url);
    q.removeAllQueryItems(QStringLiteral("v"));
    q.addQueryItem(QStringLiteral("v"), QString::number(nowMs));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<void> ServerBrandingService::refresh(AuthConfigService::InfoFetcher fetchInfo)
{
    // Each call takes the next number and goes on only while it is still the latest. If a second
    // refresh starts while the first one waits, the counter moves from 1 to 2 and the first ends
    // without writing, whichever reply arrives first.
    const qint64 g = ++m_generation;
    QPointer<ServerBrandingService> self(this);
    try {
        // Called from the login and server screens, before any session: the selected server.
        const QString base = co_await PmApiClient::instance().baseUrl();
        const std::optional<ServerInfo> info = co_await fetchInfo(base);
        if (!self || m_generation != g)
            co_return;
        m_logoUrl = logoUrlFor(base, info, nowMs());
        const QString name = info ? info->server_name.trimmed() : QString();
        // A missing or blank name is stored as nullopt, so readers have a single case for "no
        // name".
        m_serverName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        emit changed();
    } catch (const std::exception &e) {
        // The same check applies to failures: an outdated refresh that fails must not wipe the
        // name and logo set by a newer one.
        if (!self || m_generation != g)
            co_return;
        appLogger().warning(QStringLiteral("ServerBrandingService.refresh failed"), QString::fromUtf8(e.what()));
        m_serverName.reset();
        m_logoUrl.reset();
        emit changed();
    }
}

} // namespace pm
