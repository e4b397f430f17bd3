// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerText.h"

#include "services/stickers/StickerCodes.h"

namespace pm {

// Passes QML's question on to containsStickerCode and keeps no state.
bool StickerText::containsCode(const QString &text) const { return containsStickerCode(text); }

} // namespace pm
