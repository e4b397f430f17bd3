// SPDX-License-Identifier: GPL-3.0-or-later
// A per-room JSON list that an older client version left in the documents folder, met by the
// first open of the account's message database, which imports it. The input is the file of
// room G5 of this account; a copy of it filed under another account must stay out. Whatever
// the file holds, the store opens, reads the room back with no more messages than the list
// had elements, keeps the other account's copy out, and an open after a failed import tries again.
#include "StoreFuzz.h"

#include "services/store/MessageDbSchema.h"

#include "core/Paths.h"

using namespace pm;

namespace {

QString legacyFile(qint64 uid, const QString &room)
{
    return QDir(paths::documentsDir())
        .filePath(QStringLiteral("pellmar_messages/chat.example.com_443/%1/%2.json").arg(uid).arg(room));
}

void place(const QString &path, QByteArrayView content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    fuzz::writeFile(path, content);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    fuzz::resetStore();
    QDir(QDir(paths::documentsDir()).filePath(QStringLiteral("pellmar_messages"))).removeRecursively();
    place(legacyFile(fuzz::kStoreUid, QStringLiteral("G5")), input);
    place(legacyFile(7, QStringLiteral("G6")), input);

    std::size_t elements = 0;
    if (const auto list = json::parse(input); list && list->is_array())
        elements = list->size();

    auto &store = fuzz::scopedStore();
    if (!fuzz::run(store.databasePath()))
        fuzz::fail("the store did not open over a legacy file");
    const auto messages = fuzz::run(store.loadMessages(QStringLiteral("G5")));
    if (!messages)
        fuzz::fail("the imported room cannot be read");
    if (std::size_t(messages->size()) > elements)
        fuzz::fail("more messages than the list had elements");
    const auto other = fuzz::run(store.loadMessages(QStringLiteral("G6")));
    if (!other || !other->isEmpty())
        fuzz::fail("another account's legacy file was imported");
    if (!qEnvironmentVariableIsEmpty("PM_FUZZ_KEEP_DIR") && !messages->isEmpty()) {
        // What came in, written as the older versions wrote a room: ChatMessage's own form.
        Json list = Json::array();
        for (const ChatMessage &m : *messages)
            list.push_back(m.toJson());
        const QString written = QDir(fuzz::homeDir()).filePath(QStringLiteral("written.json"));
        fuzz::writeFile(written, json::dump(list));
        fuzz::keepWritten(written);
    }
    (void)fuzz::run(store.searchMessages(QStringLiteral("hello")));
    (void)fuzz::run(store.roomMessageCounts());

    // Opened again, the import either ran already or runs again; the room reads the same or more.
    ServiceRegistry::destroyAllForTests();
    auto &again = fuzz::scopedStore();
    const auto reread = fuzz::run(again.loadMessages(QStringLiteral("G5")));
    if (!reread || reread->size() < messages->size())
        fuzz::fail("a reopened store lost imported messages");
    fuzz::resetStore();
    return 0;
}
