// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

class QIODevice;

namespace pm::media {

/// Pictures whose header declares more pixels than this are never decoded at full size.
inline constexpr qint64 kMaxDecodedPixels = 100'000'000;
/// What one decode may allocate (QImageReader's limit, in MiB).
inline constexpr int kDecodeAllocationLimitMiB = 256;

/// One side of a decode hint: the offered length times the device pixel ratio, rounded half away
/// from zero; none for an unbounded (infinite) or empty side.
[[nodiscard]] std::optional<int> decodeSide(qreal offered, qreal ratio);
/// Both sides as one size; a side without a hint is 0.
[[nodiscard]] QSize decodeHint(QSizeF offered, qreal ratio);
/// The size to decode a picture of original size at: inside the hint (a side of 0 or less is
/// unbounded), keeping the aspect ratio, never larger than the original.
[[nodiscard]] QSize fittedDecodeSize(QSize original, QSize hint);

struct ImageHeader {
    QSize size;           // as stored, before the EXIF orientation
    QByteArray format;    // from the content, whatever the file is named
    bool rotated = false; // the EXIF orientation turns it by a quarter
    [[nodiscard]] bool readable() const { return size.isValid() && !format.isEmpty(); }
    [[nodiscard]] bool oversized() const { return qint64(size.width()) * qint64(size.height()) > kMaxDecodedPixels; }
};

/// The header alone, no pixels decoded; not readable for what no image reader knows.
[[nodiscard]] ImageHeader readImageHeader(QIODevice &device);
[[nodiscard]] ImageHeader readImageHeader(const QByteArray &bytes);

struct DecodedImage {
    enum class Failure { none, unreadable, oversized };
    QImage image;
    Failure failure = Failure::none;
    QString error; // what QML's Image reports as its errorString
};

/// Decodes the first frame at fittedDecodeSize of the hint, turned upright by its EXIF orientation;
/// an oversized or unreadable picture gives a failure and no image.
[[nodiscard]] DecodedImage decodeImage(QIODevice &device, QSize hint);
[[nodiscard]] DecodedImage decodeImageFile(const QString &path, QSize hint);
[[nodiscard]] DecodedImage decodeImageBytes(const QByteArray &bytes, QSize hint);

/// The error text an oversized picture reports, for the views that show a placeholder instead.
inline constexpr char kOversizedError[] = "image too large to decode";

} // namespace pm::media
