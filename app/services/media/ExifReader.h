// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace pm::media {

/// Only this much of an image is handed to the EXIF reader.
inline constexpr qsizetype kExifReadLimit = 16 * 1024 * 1024;

/// The six fields the image viewer shows, in their order: the map key and the EXIF key read.
struct ExifField {
    const char *key;
    const char *exifKey;
};
inline constexpr ExifField kExifFields[] = {
    {"DateTime", "Exif.Image.DateTime"},
    {"Model", "Exif.Image.Model"},
    {"ISOSpeedRatings", "Exif.Photo.ISOSpeedRatings"},
    {"FNumber", "Exif.Photo.FNumber"},
    {"ExposureTime", "Exif.Photo.ExposureTime"},
    {"FocalLength", "Exif.Photo.FocalLength"},
};

/// The fields present in the image (its first kExifReadLimit bytes), each as the tag's own text
/// (rationals as fractions such as "28/10"). A reader failure is logged as "Failed to read EXIF"
/// and gives the fields read before it; nothing here throws.
[[nodiscard]] QVariantMap readExif(const QByteArray &bytes);
/// readExif on a worker thread.
QCoro::Task<QVariantMap> readExifAsync(QByteArray bytes);
/// The first kExifReadLimit bytes of a local file through readExif, on a worker; an empty map
/// for a file that cannot be read.
QCoro::Task<QVariantMap> readExifOfFile(QString path);

/// The displayed text of a value: "28/10 (2.8, 1)" shows as "2.8" for FNumber and as "28/10" for
/// ISO; "Alpha (Mark 2)" as "Alpha".
[[nodiscard]] QString formatExifValue(const QString &labelKey, const QString &text);

struct ExifRow {
    QString field;    // the map key, which also picks the icon
    QString labelKey; // what selects the formatting
    QString text;     // as displayed
};
/// The rows the panel shows, in order: DateTime and Model only with a text, the others whenever present.
[[nodiscard]] QList<ExifRow> exifRows(const QVariantMap &exif);

} // namespace pm::media
