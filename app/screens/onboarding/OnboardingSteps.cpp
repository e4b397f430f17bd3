// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingSteps.h"

#include "services/settings/SettingsStore.h"
#include "shell/root/ClientAppState.h"
#include "shell/router/AppRouter.h"

namespace pm::onboarding {

void goPastSetup(router::AppRouter *router)
{
    if (!router)
        return;
    // A build without an update server has nothing to ask about.
    const bool asked = SettingsStore::instance().get(settings::appUpdateSetupHandled)
        || !root::ClientAppState::updatesConfigured();
    router->go(asked ? QStringLiteral("/login") : QStringLiteral("/updates/setup"));
}

} // namespace pm::onboarding
