// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// The signed-in user's uid and password (empty in a token session); none while signed out, when
/// the sticker calls send nothing.
struct StickerCredentials {
    qint64 uid = 0;
    QString password;
};
[[nodiscard]] std::optional<StickerCredentials> stickerCredentials();

/// A picked file's name as a sticker code: up to its first ".", every character outside
/// A-Z, a-z, 0-9, "_" and "-" turned into "-" ("my cat.png" -> "my-cat", ".png" -> "").
[[nodiscard]] QString defaultStickerCode(const QString &fileName);

/// A pack prefix that codes can carry: one or more of A-Z, a-z, 0-9 and "_".
[[nodiscard]] bool isValidStickerPrefix(const QString &prefix);
/// A sticker slug that codes can carry: one or more of A-Z, a-z, 0-9, "_" and "-".
[[nodiscard]] bool isValidStickerSlug(const QString &slug);

/// The stored file's hash of an upload reply: its "hash" in text form (a number as its decimal
/// text); none when absent, null, empty or of another kind.
[[nodiscard]] std::optional<QString> uploadedStickerHash(const Json &reply);

/// Moves one entry as a reorderable list reports it: newIndex counts positions before the moved
/// entry is taken out. Out-of-range indices leave the list as it is.
template <typename T>
QList<T> movedEntry(QList<T> list, int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= list.size() || newIndex < 0 || newIndex > list.size())
        return list;
    T moved = list.takeAt(oldIndex);
    list.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, std::move(moved));
    return list;
}

/// The largest sticker file the server takes, from its /info (fetched when not yet known);
/// 10 MiB when the server names no limit or cannot be asked.
inline constexpr qint64 kDefaultMaxStickerSize = 10 * 1024 * 1024;
QCoro::Task<qint64> maxStickerSize(QString baseUrl);

} // namespace pm
