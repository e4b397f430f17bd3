// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <optional>
#include <variant>

namespace pm::themeextraction {

/// Pictures above this many pixels are refused before they are decoded.
inline constexpr qint64 kMaxPixels = 100'000'000;
/// The width of the copy whose colours are counted.
inline constexpr int kSampleWidth = 200;

enum class ImageError { unreadable, tooLarge };

/// The picture at path decoded straight to `width` pixels wide (height in proportion), with its
/// EXIF orientation applied.
[[nodiscard]] std::variant<QImage, ImageError> decodeScaled(const QString &path, int width);

/// The custom colours of a picture: its most frequent colours (channels cut to multiples of 32)
/// as seedColor, primary and secondary, as many as it has; none for an empty picture.
[[nodiscard]] std::optional<Json> themeColorsOf(const QImage &image);

/// decodeScaled and themeColorsOf on a worker thread.
QCoro::Task<std::variant<Json, ImageError>> extractThemeColors(QString path);
/// Whether the picture can serve as the background, checked on a worker thread.
QCoro::Task<std::optional<ImageError>> checkBackgroundImage(QString path);

} // namespace pm::themeextraction
