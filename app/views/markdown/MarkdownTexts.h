// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm {

/// The texts of the markdown body and its pieces.
[[nodiscard]] std::span<const LocalizedText> markdownTexts();

} // namespace pm
