// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifReader.h"

#include "core/Log.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace pm::media {

namespace {

// Reads a fixed set of EXIF fields from image bytes and turns them into rows for display. The two
// asynchronous readers run readExif on a worker, which collects the raw tag texts in a map;
// exifRows later walks the same field table over that map and passes the texts through
// formatExifValue. The library's global setup happens once, before the first parse, whichever
// thread gets there first.
void initialiseReader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The reader's own diagnostics would go to stderr; failures are logged here instead.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(); // makes later reads safe on several threads
    });
}

} // namespace

QVariantMap readExif(const QByteArray &bytes)
{
    QVariantMap map;
    if (bytes.isEmpty())
        return map;
    initialiseReader();
    try {
        // The image is opened on the caller's buffer with a capped length, so bytes has to stay
        // alive until the reading below is done.
        const qsizetype size = std::min(bytes.size(), kExifReadLimit);
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(size));
        if (!image.get())
            return map;
        image->readMetadata();
        const Exiv2::ExifData &data = image->exifData();
        if (data.empty())
            return map;
        for (const ExifField &field : kExifFields) {
            const auto found = data.findKey(Exiv2::ExifKey(field.exifKey));
            // A missing tag leaves no entry at all, which exifRows tells apart from an entry with
            // an empty text.
            if (found == data.end())
                continue;
            map.insert(QString::fromLatin1(field.key), QString::fromStdString(found->toString()).trimmed());
        }
    } catch (const std::exception &e) {
        // The map is declared outside the try block, so fields inserted before the exception are
        // still returned.
        appLogger().error(QStringLiteral("Failed to read EXIF"), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to read EXIF"), QStringLiteral("unknown error"));
    }
    return map;
}

QCoro::Task<QVariantMap> readExifAsync(QByteArray bytes)
{
    // The bytes move into the task, so the worker does not depend on the caller's buffer.
    QFuture<QVariantMap> reading = QtConcurrent::run([bytes = std::move(bytes)] { return readExif(bytes); });
    co_return co_await reading;
}

QCoro::Task<QVariantMap> readExifOfFile(QString path)
{
    QFuture<QVariantMap> reading = QtConcurrent::run([path = std::move(path)] {
        // Opening and reading happen on the worker too, so a slow disk does not hold up the
        // caller.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QVariantMap();
        return readExif(file.read(kExifReadLimit));
    });
    co_return co_await reading;
}

QString formatExifValue(const QString &labelKey, const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return text;
    if (!text.endsWith(QLatin1Char(')')))
        return text;
    const qsizetype close = text.size() - 1;
    if (close < open)
        return text;
    const QString inner = text.mid(open + 1, close - open - 1);
    static const QStringList firstOfList{QStringLiteral("ExposureTime"), QStringLiteral("FNumber"),
                                         QStringLiteral("FocalLength"), QStringLiteral("ApertureValue"),
                                         QStringLiteral("DateTime")};
    // For "28/10 (2.8, 1)" with FNumber, inner is "2.8, 1" and the result "2.8". Without a comma,
    // or with another label, the part before the bracket is used.
    if (inner.contains(QLatin1Char(',')) && firstOfList.contains(labelKey))
        return inner.left(inner.indexOf(QLatin1Char(','))).trimmed();
    QString before = text.left(open);
    while (!before.isEmpty() && before.back().isSpace())
        before.chop(1);
    return before;
}

QList<ExifRow> exifRows(const QVariantMap &exif)
{
    QList<ExifRow> rows;
    // Walking the table rather than the map gives the display order; a QVariantMap would iterate
    // sorted by key.
    for (const ExifField &field : kExifFields) {
        const QString key = QString::fromLatin1(field.key);
        const auto found = exif.constFind(key);
        if (found == exif.constEnd())
            continue;
        const QString text = found->toString();
        const bool needsText = key == QLatin1String("DateTime") || key == QLatin1String("Model");
        if (needsText && text.isEmpty())
            continue;
        // The label, not the map key, goes to formatExifValue; "ISO" is not in its list, so a
        // bracketed list is dropped.
        const QString label = key == QLatin1String("ISOSpeedRatings") ? QStringLiteral("ISO") : key;
        rows.append({key, label, formatExifValue(label, text)});
    }
    return rows;
}

} // namespace pm::media
