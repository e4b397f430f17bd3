// SPDX-License-Identifier: GPL-3.0-or-later
// The local message database opened from whatever file is on disk: SQLite's own checks, then
// the store's schema creation, upgrades and one-time imports, then the reads the client makes.
// The first input byte picks the file: even, the account's own database; odd, the shared
// database of older versions that the first open imports from. The rest is the file.
#include "StoreFuzz.h"

#include "core/Json.h"
#include "services/store/MessageDbSchema.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::resetStore();
    const QString own = fuzz::ownDatabase();
    const QString target = (data[0] & 1) ? QFileInfo(own).dir().filePath(QStringLiteral("messages.sqlite3")) : own;
    QDir().mkpath(QFileInfo(target).absolutePath());
    fuzz::writeFile(target, fuzz::bytes(data + 1, size - 1));

    auto &store = fuzz::scopedStore();
    const QString room = QStringLiteral("room-1");
    if (fuzz::run(store.databasePath())) {
        (void)fuzz::run(store.loadMessages(room));
        (void)fuzz::run(store.findMessageByMid(room, 1));
        (void)fuzz::run(store.roomMessageCounts());
        (void)fuzz::run(store.readSyncSeq(room));
        (void)fuzz::run(store.readSyncMid(room));
        (void)fuzz::run(store.loadSyncEnabledRooms());
        (void)fuzz::run(store.searchMessages(QStringLiteral("hello")));
        if (const auto snapshot = fuzz::run(store.exportSnapshot())) {
            // What the store exports it can import again.
            (void)fuzz::run(store.importSnapshot(*snapshot));
        }
        (void)fuzz::runVoid(store.writeSyncSeq(room, 5));
        (void)fuzz::runVoid(store.deleteRoomMessages(room));
    }
    fuzz::resetStore();
    return 0;
}
