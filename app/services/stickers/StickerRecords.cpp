// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerRecords.h"

#include "core/JsonType.h"
#include "models/RecordReaders.h"

namespace pm {

namespace {

// Turns the server's JSON into stickers, packs and owned packs and back again. The read functions
// nest: an owned pack reads its pack through readPack, which reads its stickers through
// readSticker. They throw rec::ReadError at the first value of a wrong kind, and the public
// fromJson methods run them inside guarded, which turns that error into an empty optional. toJson
// writes the kept fields under the same keys that reading looks for.
QString textOr(const Json &object, std::string_view key, const QString &fallback = {})
{
    return rec::looseText(object, key).value_or(fallback);
}

// A key the record drops, which must still be a number when present.
void requireNumber(const Json &object, std::string_view key)
{
    // No value from rec::get passes; the string "3" under "order" fails, since no text is
    // converted here.
    const Json *v = rec::get(object, key);
    if (v && !v->is_number())
        rec::fail(key, "a number");
}

Sticker readSticker(const Json &value)
{
    if (!value.is_object())
        throw rec::ReadError("a sticker is not a map");
    Sticker s;
    s.id = textOr(value, "id");
    s.slug = textOr(value, "slug");
    s.name = rec::looseText(value, "name");
    s.fileHash = textOr(value, "file_hash");
    s.fileType = textOr(value, "file_type", QStringLiteral("unknown"));
    // These three are checked and then dropped, so toJson does not write them back.
    requireNumber(value, "order");
    requireNumber(value, "size");
    requireNumber(value, "mode");
    return s;
}

StickerPack readPack(const Json &value)
{
    if (!value.is_object())
        throw rec::ReadError("a pack is not a map");
    StickerPack p;
    p.id = textOr(value, "id");
    p.creatorUid = rec::integer(value, "creator_uid").value_or(0);
    p.name = textOr(value, "name");
    p.description = textOr(value, "description");
    p.prefix = textOr(value, "prefix");
    p.iconHash = rec::looseText(value, "icon_hash");
    p.usageCount = rec::integer(value, "usage_count").value_or(0);
    // Without a list the pack stays empty. An entry that is no map is passed over, but a map that
    // readSticker refuses throws through this loop and fails the whole pack.
    if (const Json *list = rec::get(value, "stickers")) {
        if (!list->is_array())
            rec::fail("stickers", "a list");
        for (const Json &entry : *list) {
            if (entry.is_object())
                p.stickers.append(readSticker(entry));
        }
    }
    return p;
}

// T is named by the caller because it cannot be deduced from read. Exceptions other than ReadError
// pass through.
template <typename T, typename Read>
std::optional<T> guarded(Read read, const Json &value)
{
    try {
        return read(value);
    } catch (const rec::ReadError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<Sticker> Sticker::fromJson(const Json &value) { return guarded<Sticker>(readSticker, value); }

Json Sticker::toJson() const
{
    return Json{{"id", rec::str(id)},
                {"slug", rec::str(slug)},
                {"name", rec::orNull(name)},
                {"file_hash", rec::str(fileHash)},
                {"file_type", rec::str(fileType)}};
}

std::optional<StickerPack> StickerPack::fromJson(const Json &value) { return guarded<StickerPack>(readPack, value); }

Json StickerPack::toJson() const
{
    Json list = Json::array();
    for (const Sticker &s : stickers)
        list.push_back(s.toJson());
    return Json{{"id", rec::str(id)},         {"creator_uid", creatorUid},
                {"name", rec::str(name)},     {"description", rec::str(description)},
                {"prefix", rec::str(prefix)}, {"icon_hash", rec::orNull(iconHash)},
                {"usage_count", usageCount},  {"stickers", std::move(list)}};
}

std::optional<OwnedStickerPack> OwnedStickerPack::fromJson(const Json &value)
{
    return guarded<OwnedStickerPack>(
        [](const Json &v) {
            if (!v.is_object())
                throw rec::ReadError("an owned pack is not a map");
            OwnedStickerPack o;
            o.packId = textOr(v, "pack_id");
            o.order = rec::integer(v, "order").value_or(0);
            const Json *pack = rec::object(v, "pack");
            if (!pack)
                rec::fail("pack", "a map");
            // readPack and not StickerPack::fromJson, so that an error inside the pack reaches the
            // outer guarded and fails the owned pack too.
            o.pack = readPack(*pack);
            return o;
        },
        value);
}

Json OwnedStickerPack::toJson() const
{
    return Json{{"pack_id", rec::str(packId)}, {"order", order}, {"pack", pack.toJson()}};
}

} // namespace pm
