// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ImageCompressChannel.h"

namespace pm::runner {

/// QImageReader/QImageWriter, with the pixel work on a worker thread.
class QtImageCompress final : public platform::ImageCompressChannel {
    Q_OBJECT
public:
    using ImageCompressChannel::ImageCompressChannel;
    std::optional<platform::ImageDimensions> readDimensions(const QByteArray &bytes) const override;
    QCoro::Task<std::optional<QByteArray>> compressToJpeg(QByteArray bytes, int quality, int maxLongSide) override;

    /// The worker's part, callable on any thread.
    static std::optional<QByteArray> compressNow(const QByteArray &bytes, int quality, int maxLongSide);
};

} // namespace pm::runner
