// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pm {

/// How requests carry credentials: uid and password (legacy), or the access token and the uid (jwt).
enum class PmAuthMode { legacy, jwt };

} // namespace pm
