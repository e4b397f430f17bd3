// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StickerRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// One suggestion: a sticker with the pack it belongs to.
struct StickerMatch {
    StickerPack pack;
    Sticker sticker;

    /// ":" + prefix + "+" + slug + ":", spelled as the server spells them.
    [[nodiscard]] QString code() const { return u':' + pack.prefix + u'+' + sticker.slug + u':'; }
    bool operator==(const StickerMatch &) const = default;
};

/// A text with the caret where an edit left it.
struct StickerTextEdit {
    QString text;
    int caret = 0;
    bool operator==(const StickerTextEdit &) const = default;
};

inline constexpr int kMaxStickerSuggestions = 10;
inline constexpr int kStickersPerPackWithoutSlug = 5;

/// The code fragment that ends the text before the caret (":" then a prefix fragment, optionally
/// "+" and a slug fragment), without its colon; none when the text does not end in one.
[[nodiscard]] std::optional<QString> stickerTriggerQuery(const QString &textBeforeCaret);

/// The owned packs' stickers for a query, case-insensitive: packs whose prefix starts with the
/// part before "+"; with a slug fragment after it, the stickers whose slug starts with it, else
/// each pack's first five. At most ten, in pack and sticker order.
[[nodiscard]] QList<StickerMatch> findStickerSuggestions(const QList<OwnedStickerPack> &packs, const QString &query);

/// The fragment from the last ":" before the caret up to the caret replaced by the code, the
/// text after the caret kept, the caret after the code; none without a caret or a colon.
[[nodiscard]] std::optional<StickerTextEdit> insertStickerCompletion(const QString &text, int caret,
                                                                     const QString &code);

} // namespace pm
