// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace pm::runner {

/// Environment the toolkit reads before the application object exists:
/// the profile folder, the on-screen keyboard and the controls style.
void prepareEnvironment(int argc, char **argv);

} // namespace pm::runner
