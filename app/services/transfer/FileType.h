// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace pm {

/// The image and sticker formats the app tells apart by content.
enum class DetectedFileType { png, jpg, gif, bmp, svg, tgs, webp, unknown };

/// A gzip larger than this is not unpacked to look for a sticker.
inline constexpr qsizetype kMaxStickerGzipBytes = 10 * 1024 * 1024;
/// Unpacking stops here: a small gzip can claim gigabytes.
inline constexpr qsizetype kMaxGunzipBytes = 64 * 1024 * 1024;

/// By signature first (PNG, JPEG, GIF, BMP, WebP, SVG text, gzipped Lottie), then by the name's
/// extension. Pure; never fails.
[[nodiscard]] DetectedFileType detectFileType(QByteArrayView bytes, const QString &fileName = QString());

/// "png", "jpg", ...; empty for unknown.
[[nodiscard]] QString extensionOf(DetectedFileType type);

/// The name with the extension its content calls for ("image.png" holding a JPEG gives
/// "image.jpg"); unchanged when the content is unknown or the extension already fits.
[[nodiscard]] QString fixFileExtension(const QString &fileName, QByteArrayView bytes);

/// The content of one gzip member, or none when it is not gzip, is damaged, or would unpack to
/// more than maxBytes (it stops there, so memory stays bounded).
[[nodiscard]] std::optional<QByteArray> gunzip(QByteArrayView bytes, qsizetype maxBytes = kMaxGunzipBytes);

} // namespace pm
