// SPDX-License-Identifier: GPL-3.0-or-later
#include "AuthConfigService.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <QUrlQuery>

namespace pm {

namespace {
AuthConfigService::InfoFetcher &fetcherSlot()
{
    static AuthConfigService::InfoFetcher fetcher = []() -> QCoro::Task<std::optional<ServerInfo>> {
        appLogger().warning(QStringLiteral("AuthConfigService: no server information source wired"));
        co_return std::nullopt;
    };
    return fetcher;
}
} // namespace

void AuthConfigService::setInfoFetcher(InfoFetcher fetcher) { fetcherSlot() = std::move(fetcher); }
const AuthConfigService::InfoFetcher &AuthConfigService::infoFetcher() { return fetcherSlot(); }

QStringList AuthConfigService::allowedHosts(const QString &methodId) const
{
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

QCoro::Task<std::optional<AuthConfig>> AuthConfigService::load(bool force)
{
    if (m_loading) {
        // Join the running load, whatever this call asked for.
        std::optional<AuthConfig> result;
        std::exception_ptr error;
        bool done = false;
        std::coroutine_handle<> waiting;
        struct Join {
            bool *done;
            std::coroutine_handle<> *waiting;
            bool await_ready() const noexcept { return *done; }
            void await_suspend(std::coroutine_handle<> h) noexcept { *waiting = h; }
            void await_resume() const noexcept {}
        };
        m_waiters.append([&](const std::optional<AuthConfig> &r, std::exception_ptr e) {
            result = r;
            error = e;
            done = true;
            if (waiting)
                waiting.resume();
        });
        co_await Join{&done, &waiting};
        if (error)
            std::rethrow_exception(error);
        co_return result;
    }
    m_loading = true;
    std::optional<AuthConfig> result;
    std::exception_ptr error;
    try {
        result = co_await fetch(force);
    } catch (...) {
        error = std::current_exception();
    }
    m_loading = false;
    const auto waiters = std::exchange(m_waiters, {});
    for (const auto &w : waiters)
        w(result, error);
    if (error)
        std::rethrow_exception(error);
    co_return result;
}

QCoro::Task<std::optional<AuthConfig>> AuthConfigService::fetch(bool force)
{
    const std::optional<ServerInfo> info = co_await infoFetcher()();
    if (!info) {
        emit changed();
        co_return std::optional<AuthConfig>(m_config);
    }
    m_providers = info->external_auth_providers;
    const QString url = info->external_auth_url.value_or(QString());
    if (url.isEmpty()) {
        m_authBaseUrl.reset();
        m_config.reset();
        m_configuredFor.reset();
        emit changed();
        co_return std::nullopt;
    }
    m_authBaseUrl = url;
    if (!force && m_config && m_configuredFor == url)
        co_return std::optional<AuthConfig>(m_config);
    try {
        const QString address = withoutTrailingSlashes(url) + QStringLiteral("/.well-known/auth-config");
        const HttpResponse reply = co_await PmApiClient::instance().get(address, std::nullopt, kTimeoutMs);
        if (reply.status != 200) {
            m_config.reset();
            m_configuredFor.reset();
            emit changed();
            co_return std::nullopt;
        }
        const auto doc = json::parse(QByteArrayView(reply.body));
        if (!doc)
            throw AuthConfigFormatError("configuration is not JSON");
        if (!doc->is_object()) {
            m_config.reset();
            emit changed();
            co_return std::nullopt;
        }
        m_config = AuthConfig::fromJson(*doc);
        m_configuredFor = url;
        emit changed();
        co_return std::optional<AuthConfig>(m_config);
    } catch (const std::exception &) {
        // Any failure leaves no configuration; the login screen hides the external options.
        m_config.reset();
        m_configuredFor.reset();
        emit changed();
        co_return std::nullopt;
    }
}

std::optional<QString> ServerBrandingService::logoUrlFor(const QString &base, const std::optional<ServerInfo> &info,
                                                         qint64 nowMs)
{
    if (!info)
        return std::nullopt;
    const QString logo = info->default_asset_urls.value(QStringLiteral("logo"));
    if (logo.trimmed().isEmpty())
        return std::nullopt;
    const QString absolute = logo.startsWith(QLatin1String("http")) ? logo : base + logo;
    QUrl url(absolute, QUrl::StrictMode);
    if (!url.isValid())
        return absolute;
    QUrlQuery q(url);
    q.removeAllQueryItems(QStringLiteral("v"));
    q.addQueryItem(QStringLiteral("v"), QString::number(nowMs));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<void> ServerBrandingService::refresh()
{
    const qint64 g = ++m_generation;
    QPointer<ServerBrandingService> self(this);
    try {
        const QString base = co_await PmApiClient::instance().baseUrl();
        const std::optional<ServerInfo> info = co_await AuthConfigService::infoFetcher()();
        if (!self || m_generation != g)
            co_return;
        m_logoUrl = logoUrlFor(base, info, nowMs());
        const QString name = info ? info->server_name.trimmed() : QString();
        m_serverName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        emit changed();
    } catch (const std::exception &e) {
        if (!self || m_generation != g)
            co_return;
        appLogger().warning(QStringLiteral("ServerBrandingService.refresh failed"), QString::fromUtf8(e.what()));
        m_serverName.reset();
        m_logoUrl.reset();
        emit changed();
    }
}

} // namespace pm
