// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/info/PmAuthMode.h"

#include <QString>

#include <optional>

namespace pm {

/// The credentials a session signs its requests with. One value, owned by the session
/// (AuthState); everyone else reads it from there.
struct SessionCredentials {
    PmAuthMode mode = PmAuthMode::jwt;
    std::optional<QString> token;
    std::optional<qint64> tokenExpiresAt; // seconds since the epoch
    std::optional<QString> refreshToken;
    std::optional<qint64> refreshExpiresAt; // seconds since the epoch

    /// A session that signs with uid and password and holds no token.
    [[nodiscard]] static SessionCredentials legacy()
    {
        SessionCredentials c;
        c.mode = PmAuthMode::legacy;
        return c;
    }

    /// The token requests carry: none in the legacy mode.
    [[nodiscard]] std::optional<QString> requestToken() const
    {
        return mode == PmAuthMode::legacy ? std::nullopt : token;
    }
    [[nodiscard]] bool hasToken() const { return token.has_value(); }
    /// Drops the token and the refresh token with their expiries; the mode stays.
    void dropTokens()
    {
        token.reset();
        tokenExpiresAt.reset();
        refreshToken.reset();
        refreshExpiresAt.reset();
    }

    friend bool operator==(const SessionCredentials &, const SessionCredentials &) = default;
};

} // namespace pm
