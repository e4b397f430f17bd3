// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "platform/ImageCompressChannel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm {

/// What an upload sends instead of its input: a smaller JPEG and the name that fits it.
struct CompressedImage {
    QByteArray bytes;
    QString fileName;
    friend bool operator==(const CompressedImage &, const CompressedImage &) = default;
};

/// Tries to replace an image about to be uploaded by a smaller JPEG. Stateless; the pixel work
/// runs on a worker, and every refusal or failure is none (the caller uploads its input).
class ImageCompressionService : public Service<ImageCompressionService> {
    friend class Service<ImageCompressionService>;
    ImageCompressionService() = default;

public:
    static constexpr qsizetype kMinBytes = 102'400;
    static constexpr qsizetype kMaxBytes = 33'554'432;
    static constexpr qint64 kMaxPixels = platform::ImageCompressChannel::kMaxPixels;
    static constexpr int kMaxLongSide = 1920;

    /// By the settings, the size window, the header (one frame, at most kMaxPixels), then the worker.
    QCoro::Task<std::optional<CompressedImage>> compressForUpload(QByteArray bytes, QString fileName) const;
    /// The header alone; none when no decoder knows the data or the codec is missing.
    [[nodiscard]] std::optional<platform::ImageDimensions> readDimensions(const QByteArray &bytes) const;
    /// The compressed bytes under their fitting name, when strictly shorter than the input.
    [[nodiscard]] static std::optional<CompressedImage> useIfSmaller(const std::optional<QByteArray> &compressed,
                                                                     const QByteArray &input, const QString &fileName);
    /// The JPEG quality of the quality setting (a fraction): round(value × 100) within 10..100.
    [[nodiscard]] static int jpegQuality(double setting);
};

} // namespace pm
