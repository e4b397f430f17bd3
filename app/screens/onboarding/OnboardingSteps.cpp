// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingSteps.h"

#include "services/settings/SettingsStore.h"
#include "shell/router/AppRouter.h"

namespace pm::onboarding {

void goPastSetup(router::AppRouter *router)
{
    if (!router)
        return;
    const bool handled = SettingsStore::instance().get(settings::appUpdateSetupHandled);
    router->go(handled ? QStringLiteral("/login") : QStringLiteral("/updates/setup"));
}

} // namespace pm::onboarding
