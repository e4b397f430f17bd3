// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace pm {

/// A configuration document that breaks a rule the whole load depends on (a wrongly typed `enabled`).
class AuthConfigFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One sign-in method of the external authentication platform.
struct AuthMethod {
    QString id;
    QString displayName;
    bool enabled = true;
    std::optional<QString> startUrl;
    QStringList allowedHosts;

    /// nullopt when refused; throws AuthConfigFormatError for an `enabled` that is not a boolean.
    static std::optional<AuthMethod> fromJson(const Json &object);
};

/// The platform's /.well-known/auth-config document.
struct AuthConfig {
    QString authorizationEndpoint;
    QString ticketEndpoint;
    QList<AuthMethod> methods; // enabled ones, in document order
    QStringList responseModes; // lower case; "bridge" when none were given

    static std::optional<AuthConfig> fromJson(const Json &object);
    [[nodiscard]] const AuthMethod *methodById(const QString &id) const;
    [[nodiscard]] bool supportsLoopback() const { return responseModes.contains(QStringLiteral("loopback")); }

    /// The authorize URL: the endpoint's own query first, then client_id, state, response_mode,
    /// target, and for a loopback request redirect and the S256 code challenge.
    [[nodiscard]] std::optional<QUrl> buildAuthorizeUrl(const QString &state, const QString &target,
                                                        const std::optional<QString> &redirect = {},
                                                        const std::optional<QString> &codeChallenge = {}) const;
    /// Where a method's button starts: its start URL (or the platform's default one) with redirect set to
    /// the authorize URL's path and query.
    [[nodiscard]] std::optional<QUrl> buildStartUrl(const QString &configuredFor, const QString &methodId,
                                                    const QString &state, const QString &target,
                                                    const std::optional<QString> &redirect = {},
                                                    const std::optional<QString> &codeChallenge = {}) const;
};

/// The address with every trailing "/" removed.
[[nodiscard]] QString withoutTrailingSlashes(QString address);

} // namespace pm
