// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pm {

/// Lets the API client reach the connection banner (request outcomes, probes) and the security
/// notice (transport checks). Called once at start-up, before the first request.
void installInfoServiceHooks();

} // namespace pm
