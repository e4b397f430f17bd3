// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtImageCompress.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent>

namespace pm::runner {

using namespace pm::platform;

std::optional<ImageDimensions> QtImageCompress::readDimensions(const QByteArray &bytes) const
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return ImageDimensions{size.width(), size.height(), std::max(1, reader.imageCount())};
}

std::optional<QByteArray> QtImageCompress::compressNow(const QByteArray &bytes, int quality, int maxLongSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // bakes the EXIF orientation into the pixels
    if (reader.imageCount() > 1)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    if (maxLongSide > 0 && std::max(image.width(), image.height()) > maxLongSide) {
        image = image.width() < image.height() ? image.scaledToHeight(maxLongSide, Qt::SmoothTransformation)
                                               : image.scaledToWidth(maxLongSide, Qt::SmoothTransformation);
    }

    // JPEG has no transparency: an image that uses any is left as it is.
    if (image.hasAlphaChannel() || image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                if (qAlpha(line[x]) < 255)
                    return std::nullopt;
            }
        }
    }

    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(std::clamp(quality, 1, 100));
    const QImage opaque = image.format() == QImage::Format_Grayscale8 ? image
                                                                      : image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(opaque) || out.isEmpty())
        return std::nullopt;
    return out;
}

QCoro::Task<std::optional<QByteArray>> QtImageCompress::compressToJpeg(QByteArray bytes, int quality, int maxLongSide)
{
    QFuture<std::optional<QByteArray>> work = QtConcurrent::run(
        [bytes = std::move(bytes), quality, maxLongSide] { return compressNow(bytes, quality, maxLongSide); });
    std::optional<QByteArray> result = co_await work;
    co_return result;
}

} // namespace pm::runner
