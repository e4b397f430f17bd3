// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorScheme.h"

#include <QRgb>

#include <optional>

namespace pm::theme {

/// Material 3 tonal-spot scheme for a seed, computed by the bundled reference colour utilities
/// in a JavaScript engine of its own (UI thread only). Results are cached per seed and brightness.
/// nullopt when the generator cannot run; the reason is logged once.
[[nodiscard]] std::optional<ColorScheme> generateScheme(QRgb seed, bool dark);

/// The scheme a theme uses: built in for the default seed, else from the cache on disk, else
/// generateScheme (and then cached); the default seed's scheme when the generator cannot run, so a
/// theme always exists.
[[nodiscard]] ColorScheme schemeFromSeed(QRgb seed, bool dark);

/// How many schemes the generator computed in this process; and a way to drop those kept in memory.
[[nodiscard]] int schemeGeneratorRuns();
void forgetSchemesInMemory();

/// The scheme of the default seed (RGB 103, 80, 164) without running the generator.
[[nodiscard]] ColorScheme baselineScheme(bool dark);

} // namespace pm::theme
