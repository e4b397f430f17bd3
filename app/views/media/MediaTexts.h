// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <span>

namespace pm {

/// The texts of the audio, voice and video views and the media error views.
[[nodiscard]] std::span<const LocalizedText> mediaTexts();

} // namespace pm
