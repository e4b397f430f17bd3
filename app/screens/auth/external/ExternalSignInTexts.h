// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm {

/// The external sign-in's flow messages, the channel picker's and the manual dialog's labels.
[[nodiscard]] std::span<const LocalizedText> externalSignInTexts();

} // namespace pm
