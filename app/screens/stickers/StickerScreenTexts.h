// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <QString>
#include <QVariantMap>

namespace pm {

/// The texts of the pack list, the pack editor and their two dialogs (one table: the count line
/// and several labels are shared).
[[nodiscard]] QVariantMap stickerEditingTexts();
[[nodiscard]] QString stickerEditingText(const char *key);
/// "<count> stickers" in the window's language.
[[nodiscard]] QString stickerCountText(int count);

} // namespace pm
