// SPDX-License-Identifier: GPL-3.0-or-later
// A sticker file as a tile meets it: the format told from the bytes, the gzip of an animation
// unpacked under its cap and checked, and the whole decode at tile size. Nothing may pass the
// caps, an animation is only what the shared detector also calls one, and a decoded sticker
// fits its tile.
#include "FuzzSupport.h"

#include "services/stickers/StickerData.h"

#include <nlohmann/json.hpp>

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    const StickerData sticker = StickerData::fromBytes(bytes);
    if (sticker.type == DetectedFileType::tgs) {
        if (!sticker.animationJson || sticker.animationJson->size() > kMaxStickerJsonBytes)
            fuzz::fail("StickerData", "an animation past its cap");
        if (!isSafeStickerJson(*sticker.animationJson))
            fuzz::fail("StickerData", "an animation that fails its own check");
        const QByteArray &json = *sticker.animationJson;
        if (nlohmann::json::accept(json.cbegin(), json.cend()) && detectFileType(bytes) != DetectedFileType::tgs)
            fuzz::fail("StickerData", "an animation the detector does not call one");
    } else if (sticker.animationJson) {
        fuzz::fail("StickerData", "unpacked JSON for a file that is no animation");
    }

    const QSize tile(96, 96);
    const std::shared_ptr<DecodedSticker> decoded = DecodedSticker::decode(sticker, tile);
    if (!decoded)
        return 0;
    const QSize first = decoded->firstFrame().size();
    if (first.isEmpty() || first.width() > tile.width() || first.height() > tile.height())
        fuzz::fail("DecodedSticker", "a first frame that does not fit its tile");
    if (decoded->frameCount() < 1 || decoded->frameCount() > int(kMaxLottieFrames))
        fuzz::fail("DecodedSticker", "a frame count past the caps");
    const int last = decoded->frameCount() - 1;
    if (decoded->frame(last).size() != first)
        fuzz::fail("DecodedSticker", "frames of another size");
    return 0;
}
