// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm {

/// The texts of the two server-key prompts, shared by the dialogs of the session and the sign-in
/// screen's alerts so both say the same.
[[nodiscard]] std::span<const LocalizedText> serverKeyTexts();

} // namespace pm
