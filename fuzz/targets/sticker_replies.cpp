// SPDX-License-Identifier: GPL-3.0-or-later
// What the server sends the sticker feature, and the codes inside message texts: every reply
// reader over the input, each record reader over the JSON it holds, and the text splitter.
// A reader answers or throws a std::exception; anything else escaping is a finding. Records
// read their own output back as the same record; a split text joins back to itself and looks
// up no more codes than allowed.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/stickers/StickerApi.h"
#include "services/stickers/StickerCodes.h"
#include "services/stickers/StickerCollections.h"
#include "services/stickers/StickerEditing.h"
#include "services/stickers/StickerRecords.h"

#include <exception>

using namespace pm;

namespace {

template <typename T>
void checkRoundTrip(const char *what, const std::optional<T> &record)
{
    if (!record)
        return;
    const Json written = record->toJson();
    const std::optional<T> again = T::fromJson(written);
    if (!again || *again != *record)
        fuzz::fail(what, "its own output reads back as another record: " + QByteArray::fromStdString(written.dump()));
}

template <typename Read>
void guarded(Read read)
{
    try {
        read();
    } catch (const std::exception &) {
        // a refused reply: what the callers turn into their error
    }
}

void checkSplit(const QString &text)
{
    const QList<StickerTextPiece> pieces = splitStickerText(text);
    QString joined;
    int stickers = 0;
    for (const StickerTextPiece &p : pieces) {
        joined += p.text;
        if (p.kind == StickerTextPiece::Kind::sticker) {
            ++stickers;
            if (p.text != u':' + p.key + u':')
                fuzz::fail("splitStickerText", "a sticker's key is not its code: " + p.text.toUtf8());
        }
    }
    if (joined != text)
        fuzz::fail("splitStickerText", "the pieces do not join back to the text");
    if (stickers > kMaxStickerCodesPerText)
        fuzz::fail("splitStickerText", "more codes than allowed");
    if ((stickers > 0) != containsStickerCode(text) && stickers < kMaxStickerCodesPerText)
        fuzz::fail("splitStickerText", "containsStickerCode disagrees with the split");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const QString text = QString::fromUtf8(body);
    guarded([&] { (void)api::readOwnedPacksReply(text); });
    guarded([&] { (void)api::readCreatedPacksReply(text); });
    guarded([&] { (void)api::readConfirmedReply(text); });
    guarded([&] {
        const std::optional<Json> upload = api::readUploadReply(text);
        const std::optional<QString> hash = upload ? uploadedStickerHash(*upload) : std::nullopt;
        if (hash && hash->isEmpty())
            fuzz::fail("uploadedStickerHash", "an empty hash passed");
    });
    guarded([&] { (void)api::marketPacks(api::readMarketReply(200, body)); });
    guarded([&] { (void)api::readPackReply(200, body); });
    guarded([&] { (void)api::readLookupReply(200, body); });
    checkSplit(text);

    const std::optional<Json> value = json::parse(QByteArrayView(body));
    if (!value)
        return 0;
    const auto each = [](const Json &v) {
        checkRoundTrip("Sticker", Sticker::fromJson(v));
        checkRoundTrip("StickerPack", StickerPack::fromJson(v));
        checkRoundTrip("OwnedStickerPack", OwnedStickerPack::fromJson(v));
        (void)RecentSticker::fromJson(v);
    };
    each(*value);
    if (value->is_array() || value->is_object())
        for (const Json &v : *value)
            each(v);
    return 0;
}
