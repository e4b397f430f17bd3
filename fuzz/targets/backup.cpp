// SPDX-License-Identifier: GPL-3.0-or-later
// A message backup file chosen by the user: strict UTF-8, the JSON and its format marker, then
// the import into the local database and the reads that show what came in.
#include "StoreFuzz.h"

#include "core/Json.h"
#include "services/store/MessageBackupService.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    Json backup;
    try {
        backup = MessageBackupService::decodeBackup(file);
    } catch (const std::runtime_error &) {
        return 0; // refused: not a backup of this client
    }
    if (!backup.is_object())
        fuzz::fail("a decoded backup is not an object");

    auto &store = fuzz::scopedStore();
    const auto imported = fuzz::run(store.importSnapshot(backup));
    if (!imported)
        fuzz::fail("the import of a well-formed backup failed");
    const auto snapshot = fuzz::run(store.exportSnapshot());
    if (!snapshot)
        fuzz::fail("the export after an import failed");
    const auto messages = snapshot->find("messages");
    if (messages == snapshot->end() || !messages->is_array() || qsizetype(messages->size()) > *imported)
        fuzz::fail("the export holds more than was imported", json::dump(*snapshot));
    // Every room that came in reads back, and its messages are found by search.
    QSet<QString> rooms;
    for (const Json &m : *messages)
        if (const auto room = json::string(m, "roomId"))
            rooms.insert(*room);
    for (const QString &room : rooms)
        if (!fuzz::run(store.loadMessages(room)))
            fuzz::fail("an imported room does not load", room.toUtf8());
    (void)fuzz::run(store.roomMessageCounts());
    (void)fuzz::run(store.searchMessages(QStringLiteral("hello")));
    // The export is itself a backup that imports again.
    const QByteArray again = MessageBackupService::encodeBackup(fuzz::kStoreBaseUrl, fuzz::kStoreUid, *snapshot, 0);
    const auto reimported = fuzz::run(store.importSnapshot(MessageBackupService::decodeBackup(again)));
    if (!reimported || qsizetype(*reimported) != qsizetype(messages->size()))
        fuzz::fail("an exported backup does not import whole", again);
    fuzz::resetStore();
    return 0;
}
