// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/stickers/StickerRecords.h"

#include <QVariantList>

namespace pm {

/// One pack as a list shows it: its key in that list, and whether it is in the collection.
struct StickerPackRow {
    QString key;
    StickerPack pack;
    bool owned = false;
    bool operator==(const StickerPackRow &) const = default;
};

/// The icon a pack is drawn with: its own icon, else its first sticker's file; empty for neither.
[[nodiscard]] QString stickerPackIconHash(const StickerPack &pack);
/// A sticker's title: its name when it has a non-empty one, else its slug.
[[nodiscard]] QString stickerTitle(const Sticker &sticker);

/// Packs: key, packId, name, description, prefix, iconHash (its own icon only), chipIconHash
/// (the icon, else the first sticker), stickerCount, owned, and stickers (id, slug, title,
/// fileHash, fileType of each).
class StickerPackListModel : public RecordListModel<StickerPackRow> {
public:
    explicit StickerPackListModel(QObject *parent = nullptr);
};

/// Stickers of one pack: key ("sticker-" + id), stickerId, slug, title, fileHash, fileType and
/// code (":" + the prefix given + "+" + slug + ":").
struct StickerCellRow {
    Sticker sticker;
    QString prefix;
    bool operator==(const StickerCellRow &) const = default;
};
class StickerCellModel : public RecordListModel<StickerCellRow> {
public:
    explicit StickerCellModel(QObject *parent = nullptr);
    void setStickers(const QString &prefix, const QList<Sticker> &stickers);
};

} // namespace pm
