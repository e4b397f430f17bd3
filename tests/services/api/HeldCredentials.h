// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/PmApiClient.h"

namespace pm::test {

/// Stands in for the session as the owner of the credentials the API client signs with.
inline void holdCredentials(PmAuthMode mode, std::optional<QString> token)
{
    SessionCredentials held;
    held.mode = mode;
    held.token = std::move(token);
    PmApiClient::instance().setCredentialSource([held] { return held; });
}

inline void holdToken(std::optional<QString> token) { holdCredentials(PmAuthMode::jwt, std::move(token)); }

} // namespace pm::test
