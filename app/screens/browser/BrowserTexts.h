// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm {

/// Every text of the browser screen, its page actions and its library page.
[[nodiscard]] std::span<const LocalizedText> browserTexts();
[[nodiscard]] QString browserText(const char *key);

} // namespace pm
