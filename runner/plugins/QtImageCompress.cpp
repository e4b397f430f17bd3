// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtImageCompress.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent>
#include <QtEndian>

#include <cmath>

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

namespace {

/// The size whose longest side is maxLongSide, keeping the aspect; the size itself when smaller.
QSize boundedSize(QSize size, int maxLongSide)
{
    if (maxLongSide <= 0 || std::max(size.width(), size.height()) <= maxLongSide)
        return size;
    if (size.width() < size.height())
        return {std::max(1, int(std::lround(double(size.width()) * maxLongSide / size.height()))), maxLongSide};
    return {maxLongSide, std::max(1, int(std::lround(double(size.height()) * maxLongSide / size.width())))};
}

bool mayHoldAlpha(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB16:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBX64:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16: return false;
    default: // alpha formats, palettes, and a format the header does not tell
        return true;
    }
}

/// Whether every chunk of a PNG fits in the file. libpng reserves what a chunk claims before it
/// reads it, so a few hundred damaged bytes can ask for gigabytes.
bool pngChunksFit(const QByteArray &bytes)
{
    if (!bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return true;
    qint64 at = 8;
    while (at + 8 <= bytes.size()) {
        const qint64 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length + 12 > bytes.size() - at)
            return false;
        if (QByteArrayView(bytes).sliced(at + 4, 4) == QByteArrayView("IEND"))
            break;
        at += length + 12;
    }
    return true;
}

bool allOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel() && image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_Mono
        && image.format() != QImage::Format_MonoLSB)
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return false;
        }
    }
    return true;
}

} // namespace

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
    const QSize stored = reader.size();
    if (stored.width() <= 0 || stored.height() <= 0 || qint64(stored.width()) * stored.height() > kMaxPixels
        || !pngChunksFit(bytes))
        return std::nullopt;

    QImage image;
    if (!mayHoldAlpha(reader.imageFormat())) {
        // Opaque by its header: the decoder scales while it reads (JPEG by its DCT), which is much
        // faster than decoding every pixel first. The EXIF turn comes after, so the stored size counts.
        reader.setScaledSize(boundedSize(stored, maxLongSide));
        image = reader.read();
    } else {
        // Tested before scaling, so averaging cannot hide one translucent pixel.
        image = reader.read();
        if (image.isNull() || !allOpaque(image))
            return std::nullopt;
        const QSize target = boundedSize(image.size(), maxLongSide);
        if (target != image.size())
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull())
        return std::nullopt;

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
