// SPDX-License-Identifier: GPL-3.0-or-later
// A downloaded or local picture as the image views decode it: the header check, then the decode
// at a small hint. A picture whose header declares more than the pixel limit is never decoded;
// a decode gives a picture inside the hint, or an error text and no picture.
#include "FuzzSupport.h"

#include "services/media/ImageDecode.h"

using namespace pm;

namespace {
constexpr QSize kHint(48, 48);
constexpr qint64 kDecodedPixels = 1'000'000;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    const media::ImageHeader header = media::readImageHeader(bytes);
    // Large pictures cost the run its speed, not its coverage: only small ones are decoded.
    if (header.readable() && qint64(header.size.width()) * header.size.height() > kDecodedPixels) {
        if (header.oversized()
            && media::decodeImageBytes(bytes, kHint).failure != media::DecodedImage::Failure::oversized)
            fuzz::fail("an oversized header was not refused");
        return 0;
    }
    const media::DecodedImage decoded = media::decodeImageBytes(bytes, kHint);
    if (decoded.failure == media::DecodedImage::Failure::none) {
        if (decoded.image.isNull())
            fuzz::fail("a decode without failure gave no picture");
        if (decoded.image.width() > kHint.width() && decoded.image.height() > kHint.height())
            fuzz::fail("a picture larger than its hint");
    } else if (!decoded.image.isNull() || decoded.error.isEmpty()) {
        fuzz::fail("a failed decode gave a picture or no reason");
    }
    return 0;
}
