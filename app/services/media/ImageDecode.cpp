// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cmath>
#include <mutex>

namespace pm::media {

namespace {

// Decodes pictures from files, bytes or devices at no more than the size a view needs. decodeSide
// and decodeHint turn a view's size into device pixels, fittedDecodeSize fits the picture inside
// them, and decodeImage applies that while reading, then has checkedResult test what really came
// out. Both the header and the decoded picture are held to the pixel limit. The file and byte
// variants just open a device and pass it on.
void applyAllocationLimit()
{
    // The allocation limit is one setting for the whole process, so it is set once, before the
    // first reader is used.
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kDecodeAllocationLimitMiB); });
}

void prepare(QImageReader &reader)
{
    applyAllocationLimit();
    // The content picks the format, so a PNG named .jpg still decodes.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

// The 270 degree turn and the mirrored quarter turns contain the Rotate90 bit as well, so this one
// test covers every case where width and height swap.
bool turnsByQuarter(QImageIOHandler::Transformations t) { return t & QImageIOHandler::TransformationRotate90; }

DecodedImage failure(DecodedImage::Failure kind, QString error)
{
    return DecodedImage{QImage(), kind, std::move(error)};
}

} // namespace

// 100.5 at a ratio of 1.5 is 150.75 and gives 151; 0.3 at a ratio of 1 rounds to 0 and gives no
// hint.
std::optional<int> decodeSide(qreal offered, qreal ratio)
{
    if (!std::isfinite(offered) || !(offered > 0) || !std::isfinite(ratio) || !(ratio > 0))
        return std::nullopt;
    const double device = std::round(offered * ratio); // halves away from zero
    if (device < 1 || device > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(device);
}

QSize decodeHint(QSizeF offered, qreal ratio)
{
    return QSize(decodeSide(offered.width(), ratio).value_or(0), decodeSide(offered.height(), ratio).value_or(0));
}

// The tighter side decides: 4000 x 3000 in a hint of 800 x 800 has factors 0.2 and 0.267, so it
// becomes 800 x 600.
QSize fittedDecodeSize(QSize original, QSize hint)
{
    if (original.isEmpty())
        return original;
    double scale = 1.0;
    if (hint.width() > 0)
        scale = std::min(scale, double(hint.width()) / original.width());
    if (hint.height() > 0)
        scale = std::min(scale, double(hint.height()) / original.height());
    if (scale >= 1.0)
        return original;
    // A very flat picture keeps at least one pixel: 10000 x 3 at a width of 100 would otherwise
    // get a height of 0.
    return QSize(std::max(1, int(std::lround(original.width() * scale))),
                 std::max(1, int(std::lround(original.height() * scale))));
}

ImageHeader readImageHeader(QIODevice &device)
{
    QImageReader reader(&device);
    prepare(reader);
    ImageHeader header;
    if (!reader.canRead())
        return header;
    header.format = reader.format();
    header.size = reader.size();
    header.rotated = turnsByQuarter(reader.transformation());
    return header;
}

ImageHeader readImageHeader(const QByteArray &bytes)
{
    // QBuffer wants a non-const array; the copy shares its data with bytes, so it costs next to
    // nothing.
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return readImageHeader(buffer);
}

namespace {

// What the reader gave is checked again: a header may name one size and the frames draw another
// (a GIF's screen of 769 x 0 decodes as 769 x 8193). The picture never exceeds the limit or the hint.
DecodedImage checkedResult(QImage image, QSize hint)
{
    // The product is taken in 64 bits: 70000 x 70000 is 4.9 billion, too much for an int.
    if (qint64(image.width()) * qint64(image.height()) > kMaxDecodedPixels)
        return failure(DecodedImage::Failure::oversized, QString::fromLatin1(kOversizedError));
    const QSize target = fittedDecodeSize(image.size(), hint);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return DecodedImage{std::move(image), DecodedImage::Failure::none, {}};
}

} // namespace

DecodedImage decodeImage(QIODevice &device, QSize hint)
{
    QImageReader reader(&device);
    prepare(reader);
    if (!reader.canRead())
        return failure(DecodedImage::Failure::unreadable, QStringLiteral("unsupported or damaged image"));
    const QSize stored = reader.size();
    if (stored.isEmpty()) {
        // A header that names no size, or a side of none: the allocation limit bounds the decode,
        // then the picture's own size is checked and scaled.
        QImage image = reader.read();
        if (image.isNull())
            return failure(DecodedImage::Failure::unreadable, reader.errorString());
        return checkedResult(std::move(image), hint);
    }
    // This tests the stored size before any pixel is read, so even a small hint does not let an
    // oversized picture through.
    if (qint64(stored.width()) * qint64(stored.height()) > kMaxDecodedPixels)
        return failure(DecodedImage::Failure::oversized, QString::fromLatin1(kOversizedError));
    // The hint is for the upright picture; the reader scales before it turns.
    const bool quarter = turnsByQuarter(reader.transformation());
    const QSize upright = quarter ? stored.transposed() : stored;
    const QSize target = fittedDecodeSize(upright, hint);
    // With 4000 x 3000 stored, a quarter turn and a hint 600 wide, upright is 3000 x 4000 and
    // target 600 x 800; the reader is asked for 800 x 600 and its turn makes that 600 x 800.
    if (target != upright)
        reader.setScaledSize(quarter ? target.transposed() : target);
    QImage image = reader.read();
    if (image.isNull())
        return failure(DecodedImage::Failure::unreadable, reader.errorString());
    return checkedResult(std::move(image), hint);
}

DecodedImage decodeImageFile(const QString &path, QSize hint)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(DecodedImage::Failure::unreadable, QStringLiteral("cannot open the image file"));
    return decodeImage(file, hint);
}

DecodedImage decodeImageBytes(const QByteArray &bytes, QSize hint)
{
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return failure(DecodedImage::Failure::unreadable, QStringLiteral("cannot read the image bytes"));
    return decodeImage(buffer, hint);
}

} // namespace pm::media
