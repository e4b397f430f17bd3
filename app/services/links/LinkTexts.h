// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm {

/// The link warning's texts and the domain protection explanation.
[[nodiscard]] std::span<const LocalizedText> linkTexts();

} // namespace pm
