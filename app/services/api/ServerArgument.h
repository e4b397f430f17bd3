// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServerEntry.h"

#include <QStringList>

#include <optional>

namespace pm {

/// The entry that `--server URL` names: host, port and scheme of the URL.
[[nodiscard]] std::optional<ServerEntry> serverEntryFromUrl(const QString &url);

/// Handles `--server URL` / `--server=URL` from the program's arguments (its own name first, as
/// CommandLine reads them): adds an entry for the URL to the saved server list (or finds the same
/// one) and selects it. With `--server-name NAME` the entry carries that name, and an entry of that
/// name for another address is replaced in place rather than joined by a new one (a demo server
/// that moved to other ports). False when the arguments carry no usable `--server`.
bool applyServerArgument(const QStringList &arguments);

} // namespace pm
