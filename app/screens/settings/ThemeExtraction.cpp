// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeExtraction.h"

#include "core/JsonType.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace pm::themeextraction {

// Reads a picture at reduced size and derives theme colours from it, or just checks that it can be
// decoded. decodeScaled is the common first step: it refuses bad or huge pictures by their
// reported size, then decodes. themeColorsOf counts coarse colours in the small copy, and the two
// coroutines run this work on a worker thread and hand back either a result or an ImageError.
std::variant<QImage, ImageError> decodeScaled(const QString &path, int width)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return ImageError::unreadable;
    // The product is taken in 64 bits because 50000 x 50000 would overflow an int. Exactly
    // kMaxPixels still passes.
    if (qint64(size.width()) * size.height() > kMaxPixels)
        return ImageError::tooLarge;
    // The scaled size is of the stored picture; a quarter turn swaps its sides.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // For a stored 4000 x 3000 picture with a quarter turn, shown is 3000 x 4000. Width 200 then
    // gives h = 267, and the reader is asked for 267 x 200, which the turn makes 200 x 267.
    const QSize shown = turned ? size.transposed() : size;
    const int w = std::min(width, shown.width());
    // A very flat picture would round to height 0, so at least one row is kept.
    const int h = std::max(1, int(std::lround(double(shown.height()) * w / shown.width())));
    reader.setScaledSize(turned ? QSize(h, w) : QSize(w, h));
    QImage image = reader.read();
    if (image.isNull())
        return ImageError::unreadable;
    return image;
}

std::optional<Json> themeColorsOf(const QImage &source)
{
    if (source.isNull())
        return std::nullopt;
    // Format_RGB32 gives each pixel 32 bits, which the cast to QRgb below relies on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QHash<quint32, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // The mask keeps the top three bits of each channel, so 0xFF3A7FC5 counts as 0xFF2060C0
        // and near shades add up.
        for (int x = 0; x < image.width(); ++x)
            ++counts[0xFF000000u | (line[x] & 0x00E0E0E0u)];
    }
    if (counts.isEmpty())
        return std::nullopt;
    QList<std::pair<quint32, qint64>> ordered;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ordered.append({it.key(), it.value()});
    // Larger areas first; equal counts by colour, so that one picture always gives one answer.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    Json colors = Json::object();
    const char *roles[] = {"seedColor", "primary", "secondary"};
    // A picture with one or two coarse colours leaves the later roles out of the object.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, ordered.size()); ++i)
        colors[roles[i]] = qint64(ordered.at(i).first);
    return colors;
}

QCoro::Task<std::variant<Json, ImageError>> extractThemeColors(QString path)
{
    // Built before the co_await: GCC 12 would destroy a temporary task argument twice.
    QFuture<std::variant<Json, ImageError>> work = QtConcurrent::run([path]() -> std::variant<Json, ImageError> {
        auto decoded = decodeScaled(path, kSampleWidth);
        if (const auto *error = std::get_if<ImageError>(&decoded))
            return *error;
        std::optional<Json> colors = themeColorsOf(std::get<QImage>(decoded));
        if (!colors)
            return ImageError::unreadable;
        return std::move(*colors);
    });
    std::variant<Json, ImageError> result = co_await work;
    co_return result;
}

QCoro::Task<std::optional<ImageError>> checkBackgroundImage(QString path)
{
    QFuture<std::optional<ImageError>> work = QtConcurrent::run([path]() -> std::optional<ImageError> {
        // The small picture is thrown away; only whether decoding worked matters, and an empty
        // result means success.
        auto decoded = decodeScaled(path, 64);
        if (const auto *error = std::get_if<ImageError>(&decoded))
            return *error;
        return std::nullopt;
    });
    const std::optional<ImageError> error = co_await work;
    co_return error;
}

} // namespace pm::themeextraction
