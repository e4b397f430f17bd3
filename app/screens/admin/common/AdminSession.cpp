// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminSession.h"

#include "services/api/session/AuthState.h"

namespace pm::admin {

std::optional<std::pair<qint64, QString>> signedInCredentials()
{
    const AuthState &auth = AuthState::instance();
    if (!auth.uid() || !auth.password())
        return std::nullopt;
    return std::pair{*auth.uid(), *auth.password()};
}

bool canUseAdminFeatures()
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile && profile->isAdminRole() && signedInCredentials();
}

bool canManageServer()
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile && profile->effectiveRole() == QLatin1String("root") && signedInCredentials();
}

} // namespace pm::admin
