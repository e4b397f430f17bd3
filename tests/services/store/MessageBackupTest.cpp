// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreTestSupport.h"
#include "core/Json.h"

#include "services/store/MessageBackupService.h"

#include <QFile>

namespace pm::test {
namespace {

// Exports and imports message backups through the message store, with the file dialogs replaced by
// a fake that answers from preset values. A test sets the path or the bytes first, then runs the
// export or import, and may alter the exported bytes in between. Results are checked through the
// store's own reads and through direct queries on the database and its text index. The backup
// service owns the fake; the fixture keeps a bare pointer to steer it.
class FakeDialogs final : public BackupFileDialogs {
public:
    // Unset means the user cancelled the dialog.
    std::optional<QString> savePath;
    // Unset is a cancelled dialog; a set but empty array stands for a chosen file with no bytes.
    std::optional<QByteArray> openBytes;
    QString suggested;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override
    {
        suggested = suggestedName;
        // exportToFile reads savePath again after the export, so the member must keep its value.
        std::optional<QString> chosen = savePath; // GCC 12 would move from a member named in co_return
        co_return chosen;
    }
    QCoro::Task<std::optional<QByteArray>> chooseFileToOpen() override
    {
        std::optional<QByteArray> chosen = openBytes;
        co_return chosen;
    }
};

class MessageBackup : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        auto fake = std::make_unique<FakeDialogs>();
        // Taken before the move, which empties the unique_ptr. The pointer is good only while the
        // service keeps this fake.
        dialogs = fake.get();
        backup().setDialogs(std::move(fake));
    }
    // One instance serves all tests in the process, so SetUp gives it new dialogs each time and no
    // preset answer carries over.
    static MessageBackupService &backup() { return MessageBackupService::instance(); }
    // Writes to the same path on each call and returns the file's bytes. The address ends in a
    // slash on purpose: the layout test shows where it is kept and where it is dropped.
    QByteArray exportToFile()
    {
        dialogs->savePath = QDir(homePath()).filePath("backup.json");
        EXPECT_TRUE(await(backup().exportBackup("https://chat.example.com/api/", kUid)));
        QFile f(*dialogs->savePath);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Gives the number of elements accepted, or nothing when there was no content to import.
    // Errors from the import pass through await to the test.
    std::optional<int> importBytes(const QByteArray &bytes)
    {
        dialogs->openBytes = bytes;
        return await(backup().importBackup());
    }
    FakeDialogs *dialogs = nullptr;
};

TEST_F(MessageBackup, EmptyHistoryExportsTheFixedLayout)
{
    const QByteArray bytes = exportToFile();
    // The number is 2026-01-01T00:00:00Z in milliseconds, the same instant as exportedAt below.
    EXPECT_EQ(dialogs->suggested, "pellmar_messages_1767225600000.json");
    // Compared byte for byte, so key order, indentation and the missing final newline are part of
    // the format. serverConfig keeps the address as given, while the outer "server" loses its last
    // slash.
    EXPECT_EQ(bytes.toStdString(), R"({
  "format": "pellmar-message-backup",
  "version": 1,
  "exportedAt": "2026-01-01T00:00:00.000Z",
  "serverConfig": {
    "server": "https://chat.example.com/api/",
    "uid": 42
  },
  "server": "https://chat.example.com/api",
  "uid": 42,
  "messages": []
})");
}

TEST_F(MessageBackup, RoundTripLeavesTheHistoryAsItWas)
{
    // The times interleave the two rooms (1000, 2000, 3000), so the U5 message is expected in the
    // middle: the export is ordered by time, not by room.
    await(store().saveMessages("G1", {makeMessage("1", 1000, "first"), makeMessage("2", 3000, "third")}));
    await(store().saveMessages("U5", {makeMessage("3", 2000, "second", QString("c77"))}));
    const Json before = await(store().exportSnapshot());
    const QByteArray bytes = exportToFile();
    const Json file = *json::parse(QByteArrayView(bytes));
    ASSERT_EQ(file["messages"].size(), 3u);
    // A message with a client id is keyed by it, not as "id:3".
    EXPECT_EQ(file["messages"][1]["messageKey"], "client:c77");
    EXPECT_TRUE(file["messages"][1]["payload"].is_object());

    // All three were already stored, so the count is of accepted elements, not of new rows.
    EXPECT_EQ(importBytes(bytes), 3);
    EXPECT_EQ(await(store().exportSnapshot()), before);
    EXPECT_TRUE(DbProbe(dbPath()).intact());
}

TEST_F(MessageBackup, AnotherAccountsBackupGoesIntoTheCurrentOne)
{
    await(store().saveMessage("G1", makeMessage("1", 1000, "carried over")));
    const QByteArray bytes = exportToFile();
    // The file still names the first account; the import follows the store's current scope
    // instead.
    store().setScope("https://other.example.com", 9);
    EXPECT_EQ(importBytes(bytes), 1);
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), QStringList{"carried over"});
    // Finding it by search shows that an import fills the text index too.
    EXPECT_EQ(await(store().searchMessages("carried")).size(), 1);
}

// An older backup brought back must not undo what happened since: a recall, an edit, a status.
TEST_F(MessageBackup, ImportNeverReplacesAStoredMessage)
{
    await(store().saveMessage("G1", makeMessage("1", 1000, "original words")));
    const QByteArray bytes = exportToFile();
    // The same id gives the same key, "id:1", so this save replaces the row while the exported
    // file keeps the old words.
    await(store().saveMessage("G1", makeMessage("1", 1500, "edited since")));
    const Json stored = await(store().exportSnapshot());

    Json file = *json::parse(QByteArrayView(bytes));
    file["messages"].push_back({{"roomId", "G1"},
                                {"messageKey", "id:2"},
                                {"timestamp", 2000},
                                {"payload", makeMessage("2", 2000, "new one").toJson()}});
    EXPECT_EQ(importBytes(json::dump(file)), 2);
    // Loading gives the newest first: 2000 before 1500.
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), (QStringList{"new one", "edited since"}));
    Json after = await(store().exportSnapshot());
    // The snapshot ends with the latest message, the new one at 2000. Without it the history must
    // equal the one before the import.
    after["messages"].erase(after["messages"].end() - 1);
    EXPECT_EQ(after, stored);
    DbProbe probe(dbPath());
    EXPECT_TRUE(probe.ftsKeys("original").isEmpty());
    EXPECT_EQ(probe.ftsKeys("edited"), QStringList{"id:1"});
    EXPECT_EQ(probe.ftsKeys("new one"), QStringList{"id:2"});
    EXPECT_TRUE(probe.intact());
}

TEST_F(MessageBackup, WrongFilesAreRejectedAndChangeNothing)
{
    const QByteArray good = exportToFile();
    QByteArray upper = good;
    // Only one letter's case changes, so this fails unless the format name is compared exactly.
    upper.replace("\"pellmar-message-backup\"", "\"Pellmar-message-backup\"");
    const QByteArray cases[] = {upper, "[1, 2]", "\"pellmar-message-backup\"", "{\"messages\": []}"};
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        try {
            importBytes(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const BackupFormatError &e) {
            EXPECT_STREQ(e.what(), "Invalid Pellmar message backup");
        }
    }
    // The byte 0xff cannot occur in UTF-8. Broken encoding and cut-off JSON are only required to
    // throw some runtime_error, not the format error.
    EXPECT_THROW(importBytes("{\"format\": \"pellmar-message-backup\", \"x\": \"\xff\"}"), std::runtime_error);
    EXPECT_THROW(importBytes("{\"format\": "), std::runtime_error);
    EXPECT_EQ(importBytes(QByteArray()), std::nullopt);
    EXPECT_EQ(DbProbe(dbPath()).count("SELECT COUNT(*) FROM messages"), 0);
}

TEST_F(MessageBackup, CancelledDialogsDoNothing)
{
    dialogs->savePath.reset();
    EXPECT_FALSE(await(backup().exportBackup("https://chat.example.com/api", kUid)));
    dialogs->openBytes.reset();
    EXPECT_EQ(await(backup().importBackup()), std::nullopt);
}

TEST_F(MessageBackup, ElementsAreReadLooselyAndCheckedAsMessages)
{
    const Json payload = makeMessage("1", 1000, "digits").toJson();
    Json noTime = makeMessage("2", 2000, "").toJson();
    noTime.erase("text");
    noTime["content"] = "only content here";
    Json notAMessage = makeMessage("3", 3000, "bad").toJson();
    notAMessage["timestamp"] = "soon"; // a message's time is a number
    // No version, server or uid is given: "format" and "messages" are enough for an import.
    const Json backupFile = {
        {"format", "pellmar-message-backup"},
        {"messages",
         Json::array({
             {{"roomId", "G1"}, {"messageKey", "id:1"}, {"timestamp", "1234"}, {"payload", payload}},
             {{"roomId", "G1"}, {"messageKey", "id:2"}, {"payload", noTime}},
             {{"roomId", "G1"}, {"messageKey", "id:3"}, {"timestamp", 3000}, {"payload", notAMessage}},
             {{"roomId", "G1"}, {"messageKey", "id:4"}, {"timestamp", 4000}, {"payload", "text payload"}},
             {{"messageKey", "id:5"}, {"timestamp", 5000}, {"payload", payload}},
             {{"roomId", 12}, {"messageKey", "id:6"}, {"timestamp", 6000.9}, {"payload", payload}},
             "not an element",
         })},
    };
    // Elements 1, 2 and 6 are accepted. The other four are skipped one by one without failing the
    // import.
    EXPECT_EQ(importBytes(json::dump(backupFile)), 3);
    DbProbe probe(dbPath());
    // The element's own time is stored, read from the string "1234", not the payload's 1000.
    EXPECT_EQ(probe.count("SELECT timestamp FROM messages WHERE message_key = 'id:1'"), 1234);
    // An element without a time gets 0, even though its payload says 2000.
    EXPECT_EQ(probe.count("SELECT timestamp FROM messages WHERE message_key = 'id:2'"), 0);
    // The numeric room 12 becomes the text '12', and 6000.9 loses its fraction.
    EXPECT_EQ(probe.count("SELECT timestamp FROM messages WHERE room_id = '12'"), 6000);
    // id:3 has a payload time that is no number, id:4 a payload that is no object, and id:5 no
    // room.
    EXPECT_EQ(probe.count("SELECT COUNT(*) FROM messages WHERE message_key IN ('id:3', 'id:4', 'id:5')"), 0);
    // With "text" gone, the index takes its words from "content".
    EXPECT_EQ(probe.ftsKeys("only content"), QStringList{"id:2"});
    EXPECT_TRUE(probe.intact());
}

TEST_F(MessageBackup, FailedImportLeavesNothingBehind)
{
    await(store().saveMessage("G1", makeMessage("1", 1000, "kept")));
    // Has the key of the stored message, so it also tests that "kept" is not overwritten.
    const Json element1 = {{"roomId", "G1"},
                           {"messageKey", "id:1"},
                           {"timestamp", 1},
                           {"payload", makeMessage("1", 1, "replaced").toJson()}};
    const Json element2 = {
        {"roomId", "G1"}, {"messageKey", "id:2"}, {"timestamp", 2}, {"payload", makeMessage("2", 2, "new").toJson()}};
    const Json element3 = {{"roomId", "G1"},
                           {"messageKey", "id:3"},
                           {"timestamp", 3},
                           {"payload", makeMessage("3", 3, "refused").toJson()}};
    DbProbe probe(dbPath());
    // The trigger aborts only the third insert, when the import has already dealt with two
    // elements. Those must be undone, which holds only if the whole file goes in as one
    // transaction.
    probe.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN new.message_key = 'id:3' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const Json file = {{"format", "pellmar-message-backup"}, {"messages", Json::array({element1, element2, element3})}};
    EXPECT_THROW(importBytes(json::dump(file)), sql::Error);
    // The valid second element, "new", must be gone as well.
    EXPECT_EQ(texts(await(store().loadMessages("G1"))), QStringList{"kept"});
    EXPECT_TRUE(probe.ftsKeys("replaced").isEmpty());
    EXPECT_TRUE(probe.intact());
}

} // namespace
} // namespace pm::test
