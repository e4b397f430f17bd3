// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's bytes as the image viewer hands them to the EXIF reader (exiv2 behind it): only
// the six known fields come back, each as text, and the panel's rows are made from them.
#include "FuzzSupport.h"

#include "services/media/ExifReader.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    const QVariantMap exif = media::readExif(bytes);
    for (auto it = exif.cbegin(); it != exif.cend(); ++it) {
        const bool known = std::any_of(std::begin(media::kExifFields), std::end(media::kExifFields),
                                       [&](const media::ExifField &f) { return it.key() == QLatin1String(f.key); });
        if (!known || it.value().typeId() != QMetaType::QString)
            fuzz::fail("the reader gave a field it does not read", it.key().toUtf8());
    }
    const QList<media::ExifRow> rows = media::exifRows(exif);
    if (rows.size() > exif.size())
        fuzz::fail("more rows than fields");
    for (const media::ExifRow &row : rows)
        (void)media::formatExifValue(row.labelKey, row.text);
    return 0;
}
