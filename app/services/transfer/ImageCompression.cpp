// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompression.h"

#include "FileType.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <cmath>

namespace pm {

namespace {
// Shrinks an image before upload, or returns nothing so that the caller sends its input.
// compressForUpload runs the cheap refusals first (setting, byte size, header), then awaits the
// codec's JPEG and lets useIfSmaller decide whether it is worth sending. The codec is looked up
// afresh at each use, and one that is missing or unavailable comes back as null, which the callers
// turn into none.
platform::ImageCompressChannel *codec()
{
    auto *found = platform::channel<platform::ImageCompressChannel>(platform::names::kImageCompress);
    return found && found->isAvailable() ? found : nullptr;
}
} // namespace

int ImageCompressionService::jpegQuality(double setting)
{
    // NaN would pass through the clamp below, and converting it to int is undefined. A finite 0.05
    // gives 5 and is raised to 10; 1.7 gives 170 and is cut to 100.
    if (!std::isfinite(setting))
        setting = settings::imageCompressionQuality.fallback;
    return int(std::clamp(std::round(setting * 100.0), 10.0, 100.0)); // std::round: halves away from zero
}

std::optional<platform::ImageDimensions> ImageCompressionService::readDimensions(const QByteArray &bytes) const
{
    platform::ImageCompressChannel *images = codec();
    if (!images)
        return std::nullopt;
    const std::optional<platform::ImageDimensions> read = images->readDimensions(bytes);
    if (!read || read->width <= 0 || read->height <= 0)
        return std::nullopt;
    return read;
}

std::optional<CompressedImage> ImageCompressionService::useIfSmaller(const std::optional<QByteArray> &compressed,
                                                                     const QByteArray &input, const QString &fileName)
{
    // Equal length is refused too: it would cost quality and save nothing.
    if (!compressed || compressed->isEmpty() || compressed->size() >= input.size())
        return std::nullopt;
    return CompressedImage{*compressed, fixFileExtension(fileName, *compressed)};
}

QCoro::Task<std::optional<CompressedImage>> ImageCompressionService::compressForUpload(QByteArray bytes,
                                                                                       QString fileName) const
{
    const SettingsStore &store = SettingsStore::instance();
    if (!store.get(settings::imageCompressionEnabled))
        co_return std::nullopt;
    if (bytes.size() < kMinBytes || bytes.size() > kMaxBytes)
        co_return std::nullopt;
    const int quality = jpegQuality(store.get(settings::imageCompressionQuality));
    // Frames and pixels from the header alone: nothing is decoded for an image that is refused.
    const std::optional<platform::ImageDimensions> header = readDimensions(bytes);
    // The product is taken in 64 bits: 50,000 × 50,000 is 2.5 billion, past a 32-bit int.
    if (!header || header->frameCount > 1 || qint64(header->width) * header->height > kMaxPixels)
        co_return std::nullopt;
    platform::ImageCompressChannel *images = codec();
    if (!images)
        co_return std::nullopt;
    QCoro::Task<std::optional<QByteArray>> work = images->compressToJpeg(bytes, quality, kMaxLongSide);
    const std::optional<QByteArray> compressed = co_await std::move(work);
    co_return useIfSmaller(compressed, bytes, fileName);
}

} // namespace pm
