// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StickerRecords.h"
#include "core/JsonFwd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// The server's sticker family. Changes and the user's own lists are encrypted POSTs signed with
// the signed-in uid and password; the market, packs, code look-ups and files are plain GETs
// against the base URL the caller hands in.
namespace pm::api {

/// Why the market could not be had.
class StickerMarketError : public std::runtime_error {
public:
    StickerMarketError() : std::runtime_error("Failed to load sticker market") {}
};

// --- Reply readers (pure; the fuzz targets drive these) ----------------------------------------

/// "/sticker/mine": none reads as "[]"; a reply that is no list gives an empty list; map elements
/// are owned packs, others skipped. Throws when the text is no JSON or a pack does not read.
[[nodiscard]] QList<OwnedStickerPack> readOwnedPacksReply(const std::optional<QString> &text);
/// "/sticker/created": none reads as "{}"; no object gives an empty list; "items" must be a list
/// or absent. Throws as above.
[[nodiscard]] QList<StickerPack> readCreatedPacksReply(const std::optional<QString> &text);
/// True only for a map whose "success" is the boolean true. Throws when the text begins with "{"
/// and is no JSON.
[[nodiscard]] bool readConfirmedReply(const std::optional<QString> &text);
/// The reply map unless its "success" is the boolean false.
[[nodiscard]] std::optional<Json> readUploadReply(const std::optional<QString> &text);
/// The market reply object; throws StickerMarketError for a status outside 2xx or no JSON object.
[[nodiscard]] Json readMarketReply(int status, const QByteArray &body);
/// The "items" of a market reply as packs (same rules as the created packs).
[[nodiscard]] QList<StickerPack> marketPacks(const Json &reply);
/// None for a status outside 2xx; throws when the body is no object or the record does not read.
[[nodiscard]] std::optional<StickerPack> readPackReply(int status, const QByteArray &body);
[[nodiscard]] std::optional<Sticker> readLookupReply(int status, const QByteArray &body);

// --- Addresses ---------------------------------------------------------------------------------

/// base + "/sticker/market" with offset 0, limit 20, the order ("usage" or "date") and, when not
/// empty, the query.
[[nodiscard]] QUrl stickerMarketUrl(const QString &base, const QString &order, const QString &query);
/// base + "/sticker/get/" + the hash as one URI component.
[[nodiscard]] QString stickerUrl(const QString &base, const QString &fileHash);
/// "/sticker/lookup/" + the code (prefix "+" slug) as one URI component: "cat%2Bsmile".
[[nodiscard]] QString stickerLookupPath(const QString &code);

// --- Calls of the signed-in user ---------------------------------------------------------------

QCoro::Task<QList<OwnedStickerPack>> getMyStickerPacks(qint64 uid, QString password);
QCoro::Task<QList<StickerPack>> getCreatedStickerPacks(qint64 uid, QString password);
QCoro::Task<bool> setStickerPackOwned(qint64 uid, QString password, QString packId, bool owned);
QCoro::Task<bool> reorderOwnedStickerPacks(qint64 uid, QString password, QStringList packIds);
QCoro::Task<std::optional<Json>> createStickerPack(qint64 uid, QString password, QString name, QString prefix,
                                                   QString description);
QCoro::Task<bool> deleteStickerPack(qint64 uid, QString password, QString packId);
QCoro::Task<std::optional<Json>> uploadStickerFile(qint64 uid, QString password, QString fileName, QString fileBase64);
QCoro::Task<std::optional<Json>> createSticker(qint64 uid, QString password, QString fileHash, QString packId,
                                               QString slug);
QCoro::Task<bool> reorderStickers(qint64 uid, QString password, QString packId, QStringList stickerIds);
QCoro::Task<bool> deleteSticker(qint64 uid, QString password, QString packId, QString stickerId);

// --- Public look-ups ---------------------------------------------------------------------------

/// Throws StickerMarketError, and what the transport throws.
QCoro::Task<Json> getStickerMarket(QString base, QString order, QString query);
QCoro::Task<std::optional<StickerPack>> getStickerPack(QString base, QString packId);
QCoro::Task<std::optional<Sticker>> lookupSticker(QString base, QString code);

} // namespace pm::api
