// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pm::router {
class AppRouter;
}

namespace pm::onboarding {

/// Where the first screens lead: the update opt-in while it was never answered, else the sign-in.
/// A go, so the screen left behind cannot be returned to.
void goPastSetup(router::AppRouter *router);

} // namespace pm::onboarding
