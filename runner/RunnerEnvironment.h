// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CommandLine.h"

#include <QStringList>

namespace pm::runner {

/// Environment the toolkit reads before the application object exists:
/// the profile folder, the on-screen keyboard and the controls style.
void prepareEnvironment(const QStringList &arguments);

/// The program's name, organisation, version and desktop file, as the application object carries them.
void nameApplication();

/// What `--help` or `--version` asked for, empty when neither was given.
[[nodiscard]] QString requestedInformation(const CommandLine &options);

} // namespace pm::runner
