// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingSteps.h"

#include "shell/router/AppRouter.h"
#include "services/settings/SettingsStore.h"

namespace pm::onboarding {

void goPastSetup(router::AppRouter *router)
{
    if (!router)
        return;
    const bool handled = SettingsStore::instance().get(settings::appUpdateSetupHandled);
    router->go(handled ? QStringLiteral("/login") : QStringLiteral("/updates/setup"));
}

} // namespace pm::onboarding
