// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm::forum {

/// The texts of the shared forum views (menu, cards, notifications), one table.
[[nodiscard]] std::span<const LocalizedText> viewTexts();

} // namespace pm::forum
