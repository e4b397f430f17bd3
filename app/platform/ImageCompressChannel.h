// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

namespace pm::platform {

struct ImageDimensions {
    int width = 0;
    int height = 0;
    int frameCount = 1;
};

/// The image codec behind upload compression.
class ImageCompressChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    /// The most pixels the codec decodes; a header claiming more is refused before any pixel.
    static constexpr qint64 kMaxPixels = 40'000'000;

    /// Width, height and frame count from the header alone; nullopt when no decoder knows the data.
    [[nodiscard]] virtual std::optional<ImageDimensions> readDimensions(const QByteArray &bytes) const = 0;
    /// On a worker thread: decode a single-frame image, turn it upright by its EXIF orientation,
    /// scale it so its longest side is at most maxLongSide (averaging), and encode it as JPEG at
    /// quality 1..100. nullopt on any failure, for several frames, for more than kMaxPixels, or
    /// when a pixel of the decoded image is not opaque.
    virtual QCoro::Task<std::optional<QByteArray>> compressToJpeg(QByteArray bytes, int quality, int maxLongSide) = 0;
};

} // namespace pm::platform
