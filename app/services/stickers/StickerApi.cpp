// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerApi.h"

#include "core/Json.h"
#include "core/UrlQuery.h"
#include "models/RecordReaders.h"
#include "services/api/PmApiClient.h"
#include "services/api/SecretCall.h"

namespace pm::api {

namespace {

// Builds the sticker requests and turns the server's answers into records. Calls for a signed-in
// user build a JSON body, wait for postSecret and pass the optional reply text to a reader or to
// decodeJsonMap; public look-ups send a GET through PmApiClient and pass status and body to a
// reader. The readers do no network access and keep no state, so a reply can be checked without a
// server. Strict parsing is shared through decodeOrThrow, which turns a failed parse into a
// std::runtime_error carrying the parser's reason.
Json decodeOrThrow(QByteArrayView text)
{
    QString why;
    std::optional<Json> value = json::parse(text, &why);
    if (!value)
        throw std::runtime_error("the reply is not JSON: " + why.toStdString());
    return std::move(*value);
}

// The UTF-8 copy is a temporary that lives until the whole call has ended, so the view into it
// stays valid while the text is parsed.
Json decodeOrThrow(const QString &text) { return decodeOrThrow(QByteArrayView(text.toUtf8())); }

// Valid JSON of another kind, such as a list or a number, fails here too, so callers can look up
// members without testing the type again.
Json decodeBodyObject(const QByteArray &body)
{
    Json value = decodeOrThrow(QByteArrayView(body));
    if (!value.is_object())
        throw std::runtime_error("the reply is not a JSON object");
    return value;
}

// Shared by the created packs and the market. A missing "items" means no packs, while an "items"
// of another type, as in {"items": 5}, throws.
QList<StickerPack> packsOfItems(const Json &object)
{
    QList<StickerPack> packs;
    const Json *items = rec::get(object, "items");
    if (!items)
        return packs;
    if (!items->is_array())
        throw std::runtime_error("\"items\" is not a list");
    for (const Json &entry : *items) {
        // Elements that are no objects are passed over, but an object that does not read fails the
        // whole list: [7, pack] gives one pack, and a broken pack gives none at all.
        if (!entry.is_object())
            continue;
        std::optional<StickerPack> pack = StickerPack::fromJson(entry);
        if (!pack)
            throw std::runtime_error("a sticker pack does not read");
        packs.append(std::move(*pack));
    }
    return packs;
}

Json idList(const QStringList &ids)
{
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(json::toStd(id));
    return list;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// Escapes the slash as well, so "a/b" becomes "a%2Fb" and stays one path segment instead of adding
// a level. The result is plain ASCII, so the Latin-1 conversion loses nothing.
QString component(const QString &segment) { return QString::fromLatin1(QUrl::toPercentEncoding(segment)); }

} // namespace

QList<OwnedStickerPack> readOwnedPacksReply(const std::optional<QString> &text)
{
    // An absent reply is replaced by an empty list before parsing, so it takes the same path as a
    // user without packs.
    const Json value = decodeOrThrow(text.value_or(QStringLiteral("[]")));
    QList<OwnedStickerPack> packs;
    if (!value.is_array())
        return packs;
    for (const Json &entry : value) {
        if (!entry.is_object())
            continue;
        std::optional<OwnedStickerPack> owned = OwnedStickerPack::fromJson(entry);
        if (!owned)
            throw std::runtime_error("an owned sticker pack does not read");
        packs.append(std::move(*owned));
    }
    return packs;
}

QList<StickerPack> readCreatedPacksReply(const std::optional<QString> &text)
{
    // The default here is an object, not a list, because the packs are expected under "items".
    const Json value = decodeOrThrow(text.value_or(QStringLiteral("{}")));
    if (!value.is_object())
        return {};
    return packsOfItems(value);
}

bool readConfirmedReply(const std::optional<QString> &text)
{
    const std::optional<Json> map = PmApiClient::decodeJsonMap(text);
    // An empty map pointer or a missing "success" both come out as false, so the caller can't tell
    // a refusal from a reply without a map.
    return map && rec::isTrue(*map, "success");
}

std::optional<Json> readUploadReply(const std::optional<QString> &text)
{
    std::optional<Json> map = PmApiClient::decodeJsonMap(text);
    if (!map)
        return std::nullopt;
    // The type is tested before get<bool>() because reading another type as a bool would throw. A
    // map without "success", or with one that is no boolean, is passed on; only {"success": false}
    // is dropped.
    if (const Json *success = rec::get(*map, "success"); success && success->is_boolean() && !success->get<bool>())
        return std::nullopt;
    return map;
}

Json readMarketReply(int status, const QByteArray &body)
{
    if (!isSuccess(status))
        throw StickerMarketError();
    // Parse and shape errors are turned into the market's own error, so callers handle one type
    // for both a bad status and a bad body.
    try {
        return decodeBodyObject(body);
    } catch (const std::runtime_error &) {
        throw StickerMarketError();
    }
}

QList<StickerPack> marketPacks(const Json &reply) { return packsOfItems(reply); }

// A status such as 404 or 500 gives nullopt before the body is looked at, so an error page is
// never parsed. After a 2xx status the body must hold a pack, and anything else throws.
std::optional<StickerPack> readPackReply(int status, const QByteArray &body)
{
    if (!isSuccess(status))
        return std::nullopt;
    std::optional<StickerPack> pack = StickerPack::fromJson(decodeBodyObject(body));
    if (!pack)
        throw std::runtime_error("the sticker pack does not read");
    return pack;
}

std::optional<Sticker> readLookupReply(int status, const QByteArray &body)
{
    if (!isSuccess(status))
        return std::nullopt;
    std::optional<Sticker> sticker = Sticker::fromJson(decodeBodyObject(body));
    if (!sticker)
        throw std::runtime_error("the sticker does not read");
    return sticker;
}

QUrl stickerMarketUrl(const QString &base, const QString &order, const QString &query)
{
    // The offset is fixed, so each call asks for the first 20 entries; other results are reached
    // only by changing the order or the query.
    QueryItems items{{QStringLiteral("offset"), QStringLiteral("0")},
                     {QStringLiteral("limit"), QStringLiteral("20")},
                     {QStringLiteral("order"), order}};
    if (!query.isEmpty())
        items.append({QStringLiteral("query"), query});
    return withQueryItems(QUrl(base + QStringLiteral("/sticker/market")), items);
}

QString stickerUrl(const QString &base, const QString &fileHash)
{
    return base + QStringLiteral("/sticker/get/") + component(fileHash);
}

// Has no base, unlike stickerUrl; lookupSticker puts it in front. The path begins with a slash, so
// a base ending in one would give "//sticker".
QString stickerLookupPath(const QString &code) { return QStringLiteral("/sticker/lookup/") + component(code); }

// Like the other coroutines here, takes its arguments by value: they are then kept in the
// coroutine's frame, where a reference to a caller's temporary could dangle after the first
// suspension.
QCoro::Task<QList<OwnedStickerPack>> getMyStickerPacks(qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret("/sticker/mine", Json::object(), uid, std::move(password));
    co_return readOwnedPacksReply(reply);
}

QCoro::Task<QList<StickerPack>> getCreatedStickerPacks(qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret("/sticker/created", Json::object(), uid,
                                                             std::move(password));
    co_return readCreatedPacksReply(reply);
}

QCoro::Task<bool> setStickerPackOwned(qint64 uid, QString password, QString packId, bool owned)
{
    Json body{{"pack_id", json::toStd(packId)}, {"owned", owned}};
    const std::optional<QString> reply = co_await postSecret("/sticker/ownership", std::move(body), uid,
                                                             std::move(password));
    co_return readConfirmedReply(reply);
}

// The ids are sent in list order, and that order is the whole content of the request.
QCoro::Task<bool> reorderOwnedStickerPacks(qint64 uid, QString password, QStringList packIds)
{
    Json body{{"pack_ids", idList(packIds)}};
    const std::optional<QString> reply = co_await postSecret("/sticker/ownership/reorder", std::move(body), uid,
                                                             std::move(password));
    co_return readConfirmedReply(reply);
}

QCoro::Task<std::optional<Json>> createStickerPack(qint64 uid, QString password, QString name, QString prefix,
                                                   QString description)
{
    Json body{{"name", json::toStd(name)}, {"prefix", json::toStd(prefix)}, {"description", json::toStd(description)}};
    const std::optional<QString> reply = co_await postSecret("/sticker/pack/create", std::move(body), uid,
                                                             std::move(password));
    // Unlike an upload reply, a map whose "success" is false is returned as it is, so the caller
    // has to look at that member itself.
    co_return PmApiClient::decodeJsonMap(reply);
}

QCoro::Task<bool> deleteStickerPack(qint64 uid, QString password, QString packId)
{
    Json body{{"pack_id", json::toStd(packId)}};
    const std::optional<QString> reply = co_await postSecret("/sticker/pack/delete", std::move(body), uid,
                                                             std::move(password));
    co_return readConfirmedReply(reply);
}

// The file travels as text inside the JSON body, so the caller must have encoded it as Base64
// already; nothing here checks that.
QCoro::Task<std::optional<Json>> uploadStickerFile(qint64 uid, QString password, QString fileName, QString fileBase64)
{
    Json body{{"filename", json::toStd(fileName)}, {"file_b64", json::toStd(fileBase64)}};
    const std::optional<QString> reply = co_await postSecret("/sticker/upload", std::move(body), uid,
                                                             std::move(password));
    co_return readUploadReply(reply);
}

QCoro::Task<std::optional<Json>> createSticker(qint64 uid, QString password, QString fileHash, QString packId,
                                               QString slug)
{
    // Refers to the file by its hash only; the bytes are sent separately by uploadStickerFile. The
    // name, size and mode are the same for every sticker created here.
    Json body{{"pack_id", json::toStd(packId)},
              {"slug", json::toStd(slug)},
              {"name", nullptr},
              {"file_hash", json::toStd(fileHash)},
              {"size", 0},
              {"mode", 0}};
    const std::optional<QString> reply = co_await postSecret("/sticker/item/create", std::move(body), uid,
                                                             std::move(password));
    co_return PmApiClient::decodeJsonMap(reply);
}

QCoro::Task<bool> reorderStickers(qint64 uid, QString password, QString packId, QStringList stickerIds)
{
    Json body{{"pack_id", json::toStd(packId)}, {"sticker_ids", idList(stickerIds)}};
    const std::optional<QString> reply = co_await postSecret("/sticker/item/reorder", std::move(body), uid,
                                                             std::move(password));
    co_return readConfirmedReply(reply);
}

QCoro::Task<bool> deleteSticker(qint64 uid, QString password, QString packId, QString stickerId)
{
    Json body{{"pack_id", json::toStd(packId)}, {"sticker_id", json::toStd(stickerId)}};
    const std::optional<QString> reply = co_await postSecret("/sticker/item/delete", std::move(body), uid,
                                                             std::move(password));
    co_return readConfirmedReply(reply);
}

QCoro::Task<Json> getStickerMarket(QString base, QString order, QString query)
{
    const QUrl url = stickerMarketUrl(base, order, query);
    // FullyEncoded keeps the escapes in the string. The default form of toString() decodes some of
    // them for display, which could change the address sent.
    const HttpResponse response = co_await PmApiClient::instance().get(url.toString(QUrl::FullyEncoded));
    co_return readMarketReply(response.status, response.body);
}

QCoro::Task<std::optional<StickerPack>> getStickerPack(QString base, QString packId)
{
    // Only the id is escaped; the base is used as given and must already be a valid address.
    const QString url = base + QStringLiteral("/sticker/pack/") + component(packId);
    const HttpResponse response = co_await PmApiClient::instance().get(url);
    co_return readPackReply(response.status, response.body);
}

QCoro::Task<std::optional<Sticker>> lookupSticker(QString base, QString code)
{
    const HttpResponse response = co_await PmApiClient::instance().get(base + stickerLookupPath(code));
    co_return readLookupReply(response.status, response.body);
}

} // namespace pm::api
