// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifFormat.h"

#include "services/media/ExifReader.h"

namespace pm {

// Passes the EXIF map to the media service's readers and repacks each row as a {field, text} map,
// because QML cannot read the service's row struct directly.
QVariantList ExifFormat::rows(const QVariantMap &exif) const
{
    QVariantList out;
    for (const media::ExifRow &row : media::exifRows(exif))
        out.append(QVariantMap{{QStringLiteral("field"), row.field}, {QStringLiteral("text"), row.text}});
    return out;
}

QString ExifFormat::formatValue(const QString &labelKey, const QString &text) const
{
    return media::formatExifValue(labelKey, text);
}

} // namespace pm
