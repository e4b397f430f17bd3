// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminSession.h"

#include "services/api/session/AuthState.h"
#include "shell/alerts/AlertService.h"

namespace pm::admin {

// Reads from AuthState who is signed in and what that user may do, and gives the admin pages their
// confirmation dialog. Both role checks also demand the credentials, so a page they admit has what
// it needs to sign a request.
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
    // The profile is tested first because it may be absent, for example before sign-in.
    return profile && profile->isAdminRole() && signedInCredentials();
}

bool canManageServer()
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile && profile->effectiveRole() == QLatin1String("root") && signedInCredentials();
}

Confirm liveConfirm()
{
    return [](QString title, QString message, QString label, QString icon, bool destructive) {
        return AlertService::instance().showAdminConfirm(std::move(title), std::move(message), std::move(label),
                                                         std::move(icon), nullptr, destructive);
    };
}

} // namespace pm::admin
