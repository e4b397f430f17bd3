// SPDX-License-Identifier: GPL-3.0-or-later
// A /file/get_user_files reply through the pick-from-server sheet's reader and rows: whatever the
// server sends, the reader answers a list of records or refuses a text that is not JSON; every
// record makes a row with a name, a query of that name finds it, and a reply reads the same twice.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "screens/chat/serverfiles/ServerFiles.h"

#include <stdexcept>

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    QList<QVariantMap> records;
    try {
        records = parseUserFiles(text);
    } catch (const std::runtime_error &) {
        return 0; // not JSON: the load logs it and shows an empty list
    }
    if (parseUserFiles(text) != records)
        fuzz::fail("one reply read two ways");
    if (filterServerFiles(records, QString()) != records)
        fuzz::fail("an empty query hides records");
    for (const QVariantMap &record : records) {
        const QVariantMap row = serverFileRow(record, QStringLiteral("https://chat.example"));
        const QString name = row.value(QStringLiteral("name")).toString();
        const bool named = record.value(QStringLiteral("file_name")).typeId() == QMetaType::QString;
        if (!named && name != QLatin1String("Unknown"))
            fuzz::fail("a nameless file shows another name", name.toUtf8());
        const QString thumb = row.value(QStringLiteral("thumbnailUrl")).toString();
        if (!thumb.isEmpty() && !thumb.startsWith(QLatin1String("https://chat.example/file/get_thumbnail/")))
            fuzz::fail("a thumbnail outside the server", thumb.toUtf8());
        if (named && !name.trimmed().isEmpty() && !filterServerFiles({record}, name).contains(record))
            fuzz::fail("a file is not found by its own name", name.toUtf8());
        (void)fileIconForName(name);
        (void)fileAccentForName(name);
    }
    return 0;
}
