// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

// The server's sticker records. Lenient about missing keys (absent or null takes the default),
// strict about kinds: a number or a map of the wrong kind fails the whole record.

/// One sticker of a pack.
struct Sticker {
    QString id;
    QString slug;
    std::optional<QString> name;
    QString fileHash;
    QString fileType = QStringLiteral("unknown"); // the server's word; drawing goes by content

    [[nodiscard]] static std::optional<Sticker> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;
    bool operator==(const Sticker &) const = default;
};

/// One sticker pack.
struct StickerPack {
    QString id;
    qint64 creatorUid = 0;
    QString name;
    QString description;
    QString prefix;
    std::optional<QString> iconHash;
    qint64 usageCount = 0;
    QList<Sticker> stickers; // elements that are no maps are skipped

    [[nodiscard]] static std::optional<StickerPack> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;
    bool operator==(const StickerPack &) const = default;
};

/// One pack of the signed-in user's collection, at the user's own position.
struct OwnedStickerPack {
    QString packId;
    qint64 order = 0;
    StickerPack pack;

    [[nodiscard]] static std::optional<OwnedStickerPack> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;
    bool operator==(const OwnedStickerPack &) const = default;
};

} // namespace pm
