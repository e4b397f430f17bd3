// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// The ways to reach the authentication platform, in the picker's order.
enum class ExternalAuthChannel { inApp, systemBrowser, manual };

/// What the in-app page and the manual entry hand back.
struct ExternalAuthTicket {
    QString ticket; // never empty
    std::optional<QString> state;
};

} // namespace pm
