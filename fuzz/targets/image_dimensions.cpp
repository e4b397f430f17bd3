// SPDX-License-Identifier: GPL-3.0-or-later
// An image file as upload compression meets it: the header read, then the worker's decode,
// turn, scale and encode (run here on this thread). A header gives positive sizes or nothing,
// a refused header is never decoded, and a result is a JPEG no larger than the bound.
#include "FuzzSupport.h"

#include "plugins/QtImageCompress.h"

#include <QImage>

using namespace pm;

namespace {
runner::QtImageCompress *s_codec = nullptr;
constexpr int kLongSide = 64;
constexpr qint64 kDecodedPixels = 1'000'000;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    s_codec = new runner::QtImageCompress(QStringLiteral("pellmar/image_compress"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size).toByteArray();
    const QByteArray before = input;
    const std::optional<platform::ImageDimensions> header = s_codec->readDimensions(input);
    if (header && (header->width <= 0 || header->height <= 0 || header->frameCount < 1))
        fuzz::fail("a header with no size");
    // Large pictures cost the run its speed, not its coverage: only small ones are decoded.
    const bool small = header && qint64(header->width) * header->height <= kDecodedPixels;
    if (header && !small)
        return 0;
    const std::optional<QByteArray> jpeg = runner::QtImageCompress::compressNow(input, 50, kLongSide);
    if (jpeg) {
        if (!header)
            fuzz::fail("compressed what has no header");
        const QImage out = QImage::fromData(*jpeg, "JPEG");
        if (out.isNull() || std::max(out.width(), out.height()) > kLongSide)
            fuzz::fail("a result that is no bounded JPEG");
    }
    if (input != before)
        fuzz::fail("the input changed");
    return 0;
}
