// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AuthConfig.h"
#include "core/Service.h"
#include "services/api/info/ServerInfo.h"
#include "services/api/session/SingleFlight.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace pm {

/// The external sign-in platform's configuration for the selected server, and the server's providers.
class AuthConfigService : public QObject, public Service<AuthConfigService> {
    Q_OBJECT
    friend class Service<AuthConfigService>;

public:
    /// Where the server information comes from: the /info fetch of the server at the base URL.
    using InfoFetcher = std::function<QCoro::Task<std::optional<ServerInfo>>(QString baseUrl)>;
    [[nodiscard]] static InfoFetcher serverInfoFetch();

    static constexpr qint64 kTimeoutMs = 10'000;

    /// The configuration for the server at baseUrl. Single flight: a load that is running
    /// answers every caller, whatever it asked for.
    QCoro::Task<std::optional<AuthConfig>> load(QString baseUrl, bool force = false,
                                                InfoFetcher info = serverInfoFetch());

    [[nodiscard]] const std::optional<AuthConfig> &config() const { return m_config; }
    [[nodiscard]] const std::optional<QString> &configuredFor() const { return m_configuredFor; }
    [[nodiscard]] const std::optional<QString> &authBaseUrl() const { return m_authBaseUrl; }
    [[nodiscard]] const QList<ExternalAuthProvider> &providers() const { return m_providers; }
    [[nodiscard]] bool hasMethods() const { return m_config && !m_config->methods.isEmpty(); }
    [[nodiscard]] bool hasAuthBase() const { return m_authBaseUrl && !m_authBaseUrl->isEmpty(); }
    [[nodiscard]] bool supportsLoopback() const { return m_config && m_config->supportsLoopback(); }
    [[nodiscard]] QStringList allowedHosts(const QString &methodId) const;

    [[nodiscard]] std::optional<QUrl> buildAuthorizeUrl(const QString &state, const QString &target,
                                                        const std::optional<QString> &redirect = {},
                                                        const std::optional<QString> &codeChallenge = {}) const;
    [[nodiscard]] std::optional<QUrl> buildStartUrl(const QString &methodId, const QString &state,
                                                    const QString &target, const std::optional<QString> &redirect = {},
                                                    const std::optional<QString> &codeChallenge = {}) const;

    static constexpr qint64 kTicketTimeoutMs = 10'000;
    /// Trades a one-time ticket at the platform's ticket endpoint for an external token; the
    /// verifier only for a system-browser sign-in. None for any failure; never throws.
    QCoro::Task<std::optional<QString>> exchangeTicket(QString ticket, std::optional<QString> codeVerifier = {});

signals:
    void changed();

private:
    AuthConfigService() = default;
    QCoro::Task<std::optional<AuthConfig>> runLoad(QString baseUrl, bool force, InfoFetcher info);
    QCoro::Task<std::optional<AuthConfig>> fetch(QString baseUrl, bool force, InfoFetcher info);

    std::optional<AuthConfig> m_config;
    std::optional<QString> m_configuredFor;
    std::optional<QString> m_authBaseUrl;
    QList<ExternalAuthProvider> m_providers;
    // The running load; every caller waits on it until it completes.
    SharedResult<std::optional<AuthConfig>> m_pendingLoad;
};

/// The selected server's display name and logo for the login screen.
class ServerBrandingService : public QObject, public Service<ServerBrandingService> {
    Q_OBJECT
    friend class Service<ServerBrandingService>;

public:
    /// Never fails; the newest refresh wins.
    QCoro::Task<void> refresh(AuthConfigService::InfoFetcher info = AuthConfigService::serverInfoFetch());
    [[nodiscard]] const std::optional<QString> &serverName() const { return m_serverName; }
    [[nodiscard]] const std::optional<QString> &logoUrl() const { return m_logoUrl; }

    /// The logo's absolute URL with a cache-busting v parameter, from the server's asset value.
    [[nodiscard]] static std::optional<QString> logoUrlFor(const QString &base, const std::optional<ServerInfo> &info,
                                                           qint64 nowMs);

signals:
    void changed();

private:
    ServerBrandingService() = default;
    std::optional<QString> m_serverName;
    std::optional<QString> m_logoUrl;
    qint64 m_generation = 0;
};

} // namespace pm
