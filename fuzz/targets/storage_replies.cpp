// SPDX-License-Identifier: GPL-3.0-or-later
// The cloud storage page's replies: a /file/get_user_files text through the page's reader, its
// rows and its model, and a /file/get_storage_info text through the quota header. Whatever the
// server sends, the reader answers an array, every element makes one row with a name and a
// unique key, the model shows a page of them, and the header's numbers stay consistent.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "screens/storage/StorageState.h"
#include "services/api/PmApiClient.h"
#include "services/api/StorageApi.h"

#include <QSet>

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

    const Json files = api::readUserFiles(text);
    if (!files.is_array())
        fuzz::fail("the file list is no array");
    const QList<StorageFileRow> rows = storageRowsOf(files);
    if (rows.size() != qsizetype(files.size()))
        fuzz::fail("an element made no row");
    QSet<QString> keys;
    for (const StorageFileRow &row : rows) {
        if (row.name.trimmed().isEmpty())
            fuzz::fail("a row without a name");
        if (!row.subtitle().contains(QStringLiteral("  •  Ref: ")))
            fuzz::fail("a subtitle without its reference count", row.subtitle().toUtf8());
        if (keys.contains(row.key))
            fuzz::fail("two rows with one key", row.key.toUtf8());
        keys.insert(row.key);
    }
    StorageState page{CloudStoragePorts{}};
    std::optional<Json> info;
    try {
        info = PmApiClient::decodeJsonMap(text);
    } catch (const std::runtime_error &) {
        // Not JSON behind a "{": the page reads no quota.
    }
    page.takeReplies(files, info);
    if (page.fileCount() != rows.size())
        fuzz::fail("the page lost rows");
    if (page.files()->count() > std::min<int>(page.fileCount(), StorageFileModel::kPageRows))
        fuzz::fail("the first page is too long");
    const StorageQuota &quota = page.quota();
    if (quota.unlimited() != (page.percentText() == QLatin1String("--")))
        fuzz::fail("the percentage disagrees with the quota", page.percentText().toUtf8());
    if (page.showsBar() && (page.barValue() < 0 || page.barValue() > 1))
        fuzz::fail("the bar leaves 0..1");
    if (!page.usageText().contains(QLatin1String(" / ")))
        fuzz::fail("a usage line without its quota", page.usageText().toUtf8());
    return 0;
}
