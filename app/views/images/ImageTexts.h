// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm {

/// The texts of the image viewer.
[[nodiscard]] std::span<const LocalizedText> imageTexts();

} // namespace pm
