// SPDX-License-Identifier: GPL-3.0-or-later
// A per-room JSON list that an older client version left in the documents folder, as the first
// open of the account's message database imports it (the store's own import, on one connection
// with the store's schema, kept across inputs so a run is fast). The input is the file of room G5
// of this account; a copy of it filed under another account must stay out. Whatever the file
// holds, nothing escapes, the room gets no more messages than the list had elements, every row
// stored reads back as a message, the import is marked done only for a list, and importing again
// changes nothing.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "services/store/MessageDbSchema.h"

#include <QDir>
#include <QFileInfo>

using namespace pm;

namespace {

const store::DbIdentity kId{QStringLiteral("https://chat.example.com/api"), 42};
sql::Connection *s_db = nullptr;
QString s_legacy;

QString legacyFile(qint64 uid, const QString &room)
{
    return QDir(s_legacy).filePath(QStringLiteral("chat.example.com_443/%1/%2.json").arg(uid).arg(room));
}

void place(const QString &path, QByteArrayView content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    fuzz::writeFile(path, content);
}

QList<QByteArray> payloadsOf(const QString &room)
{
    sql::Statement rows = s_db->prepare("SELECT payload FROM messages WHERE room_id = ?");
    rows.bind(1, room);
    QList<QByteArray> out;
    while (rows.step())
        out << rows.bytes(0);
    return out;
}

bool markedDone() { return store::readMetadata(*s_db, QStringLiteral("legacy_json_imported")).has_value(); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    s_legacy = QDir(paths::documentsDir()).filePath(QStringLiteral("pellmar_messages"));
    s_db = new sql::Connection(QDir(fuzz::homeDir()).filePath(QStringLiteral("legacy.sqlite3")),
                               sql::OpenMode::ReadWriteCreate);
    store::configureConnection(*s_db);
    store::createBaseSchema(*s_db);
    (void)store::createSearchSchema(*s_db);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    s_db->exec("DELETE FROM messages; DELETE FROM message_search; DELETE FROM metadata;");
    QDir(s_legacy).removeRecursively();
    place(legacyFile(kId.uid, QStringLiteral("G5")), input);
    place(legacyFile(7, QStringLiteral("G6")), input);

    std::size_t elements = 0;
    const auto list = json::parse(input);
    if (list && list->is_array())
        elements = list->size();

    store::importLegacyJson(*s_db, s_legacy, kId);
    const QList<QByteArray> stored = payloadsOf(QStringLiteral("G5"));
    if (std::size_t(stored.size()) > elements)
        fuzz::fail("more messages than the list had elements");
    if (!payloadsOf(QStringLiteral("G6")).isEmpty())
        fuzz::fail("another account's legacy file was imported");
    for (const QByteArray &payload : stored) {
        const auto parsed = json::parse(QByteArrayView(payload));
        if (!parsed || !ChatMessage::fromJson(*parsed, kId.uid))
            fuzz::fail("a stored row does not read back as a message", payload);
    }
    const bool done = markedDone();
    if (done && !(list && list->is_array()))
        fuzz::fail("a file that is no list was marked imported");
    if (!qEnvironmentVariableIsEmpty("PM_FUZZ_KEEP_DIR") && !stored.isEmpty()) {
        // What came in, written as the older versions wrote a room: ChatMessage's own form.
        Json written = Json::array();
        for (const QByteArray &payload : stored)
            written.push_back(ChatMessage::fromJson(*json::parse(QByteArrayView(payload)), kId.uid)->toJson());
        const QString path = QDir(fuzz::homeDir()).filePath(QStringLiteral("written.json"));
        fuzz::writeFile(path, json::dump(written));
        fuzz::keepWritten(path);
    }

    // The next open imports again what did not come in whole; that adds nothing twice.
    store::importLegacyJson(*s_db, s_legacy, kId);
    if (payloadsOf(QStringLiteral("G5")).size() != stored.size())
        fuzz::fail("importing again changed the room");
    if (done && !markedDone())
        fuzz::fail("a done import was undone");
    return 0;
}
