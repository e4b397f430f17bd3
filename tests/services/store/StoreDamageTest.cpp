// SPDX-License-Identifier: GPL-3.0-or-later
// A message database damaged on disk: the open checks it, keeps it aside under a new name, starts a
// fresh one and says so; nothing of the damaged file is deleted. One the user may not write is
// said so once, and kept as it is.
#include "StoreTestSupport.h"

#include "shell/alerts/SnackbarService.h"
#include "shell/root/ServiceWiring.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSignalSpy>

#include <sqlite3.h>

namespace pm::test {
namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList keptAside(const QString &dbPath)
{
    const QFileInfo db(dbPath);
    return QDir(db.absolutePath()).entryList({db.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
}

/// While it lives, SQLite opens the one file read-only, as the system has it open a file the user
/// may not write (its mode, a read-only mount). Made at the file layer SQLite uses, because the
/// tests may run as root, whom no file mode stops.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path)
    {
        s_path = QFile::encodeName(path);
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.zName = "pm_read_only_file";
        m_vfs.xOpen = &ReadOnlyFile::open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~ReadOnlyFile()
    {
        sqlite3_vfs_register(s_base, 1);
        sqlite3_vfs_unregister(&m_vfs);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

private:
    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        if (name && (flags & SQLITE_OPEN_MAIN_DB) && s_path == name)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        return s_base->xOpen(s_base, name, file, flags, outFlags);
    }
    static inline QByteArray s_path;
    static inline sqlite3_vfs *s_base = nullptr;
    sqlite3_vfs m_vfs{};
};

TEST_F(StoreTest, DatabaseThatCannotBeWrittenIsSaidSoOnceAndKeptAsItIs)
{
    await(store().saveMessages(QStringLiteral("G1"),
                               {makeMessage(QStringLiteral("1"), 1000, QStringLiteral("before")),
                                makeMessage(QStringLiteral("2"), 2000, QStringLiteral("kept"))}));
    store().closeForQuit();
    const QByteArray before = readAll(dbPath());
    {
        const ReadOnlyFile readOnly(dbPath());
        restartStore();
        root::wireConnectionNotices();
        QSignalSpy unwritable(&store(), &LocalMessageStore::databaseUnwritable);

        // Every write fails the same way; none of them throws into its caller, and one notice says why.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NO_THROW(await(store().saveMessage(
                QStringLiteral("G1"), makeMessage(QString::number(10 + i), 10'000 + i, QStringLiteral("new")))));
            EXPECT_NO_THROW(await(store().saveMessages(
                QStringLiteral("G2"), {makeMessage(QString::number(20 + i), 20'000 + i, QStringLiteral("new"))})));
        }
        ASSERT_EQ(unwritable.size(), 1);
        EXPECT_FALSE(unwritable.first().first().toBool()); // not a full disk
        // The history already there still shows.
        EXPECT_EQ(texts(await(store().loadMessages(QStringLiteral("G1"), std::nullopt, 50))),
                  (QStringList{QStringLiteral("kept"), QStringLiteral("before")}));
        // In whichever of the three languages the run has.
        const QStringList readOnlyTexts{
            QStringLiteral("The message history on this computer cannot be written: new messages are not kept "
                           "here. Sending and receiving still work."),
            QStringLiteral("无法写入本机的消息记录：新消息不会保存在本机，收发消息仍可使用。"),
            QStringLiteral("本機之訊錄不可寫：新訊不存於此，收發如常。")};
        EXPECT_TRUE(readOnlyTexts.contains(SnackbarService::instance().messageText()))
            << SnackbarService::instance().messageText().toStdString();
        EXPECT_EQ(SnackbarService::instance().type(), SnackbarService::Error);
        EXPECT_TRUE(SnackbarService::instance().isVisible());
        store().closeForQuit();
    }
    // Nothing of it was set aside or changed: once writable again, the history is all there.
    EXPECT_TRUE(keptAside(dbPath()).isEmpty());
    EXPECT_EQ(readAll(dbPath()), before);
    restartStore();
    EXPECT_EQ(texts(await(store().loadMessages(QStringLiteral("G1"), std::nullopt, 50))),
              (QStringList{QStringLiteral("kept"), QStringLiteral("before")}));
}

TEST_F(StoreTest, DamagedDatabaseIsKeptAsideAndAFreshOneStarts)
{
    struct Damage {
        const char *name;
        std::function<QByteArray(const QByteArray &)> apply;
    };
    const Damage damages[] = {
        {"truncated to half", [](const QByteArray &b) { return b.left(b.size() / 2); }},
        {"garbage header", [](const QByteArray &b) { return QByteArray(100, '\x5a') + b.mid(100); }},
        {"garbage pages",
         [](const QByteArray &b) {
             QByteArray out = b;
             // Every page after the first two (4 KiB each) overwritten: the schema stands, the rows do not.
             for (qsizetype at = 2 * 4096; at < out.size(); ++at)
                 out[at] = char((at * 131) & 0xff);
             return out;
         }},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        // A history of a few hundred messages, written back into the file.
        QList<ChatMessage> history;
        for (int i = 0; i < 400; ++i)
            history << makeMessage(QString::number(1000 + i), 1'700'000'000'000 + i,
                                   QStringLiteral("message %1 ").arg(i) + QString(60, u'x'));
        await(store().saveMessages(QStringLiteral("G1"), history));
        store().closeForQuit();
        const QByteArray healthy = readAll(dbPath());
        ASSERT_GT(healthy.size(), 8 * 4096);
        const QByteArray damaged = d.apply(healthy);
        writeAll(dbPath(), damaged);
        restartStore();
        Logger::instance().clearRecent();

        root::wireConnectionNotices();
        QSignalSpy setAside(&store(), &LocalMessageStore::databaseSetAside);
        QSignalSpy unwritable(&store(), &LocalMessageStore::databaseUnwritable);
        const QList<ChatMessage> loaded = await(store().loadMessages(QStringLiteral("G1"), std::nullopt, 50));
        EXPECT_TRUE(loaded.isEmpty()); // a fresh file: the history comes again from the server
        ASSERT_EQ(setAside.size(), 1);
        EXPECT_EQ(unwritable.size(), 0);
        // The user is told in plain words, in whichever of the three languages the run has.
        const QStringList setAsideTexts{
            QStringLiteral("The message history on this computer was damaged. It has been kept aside, and your "
                           "messages are loaded again from the server."),
            QStringLiteral("本机的消息记录已损坏，已另存备份，消息将从服务器重新载入。"),
            QStringLiteral("本機之訊錄已損，已另存，訊將自服器重載。")};
        EXPECT_TRUE(setAsideTexts.contains(SnackbarService::instance().messageText()))
            << SnackbarService::instance().messageText().toStdString();
        const QStringList kept = keptAside(dbPath());
        ASSERT_EQ(kept.size(), 1);
        const QString keptPath = folder() + QLatin1Char('/') + kept.first();
        EXPECT_EQ(setAside.first().first().toString(), keptPath);
        EXPECT_EQ(readAll(keptPath), damaged); // kept whole, never deleted
        EXPECT_TRUE(logged(LogLevel::Error,
                           QStringLiteral("LocalMessageStore: the message database was damaged and "
                                          "is kept as ")
                               + keptPath + QStringLiteral("; a fresh one is made")));

        // The fresh file works, and the next start finds it healthy: nothing more is set aside.
        await(store().saveMessage(QStringLiteral("G1"),
                                  makeMessage(QStringLiteral("5000"), 1'800'000'000'000, QStringLiteral("after"))));
        restartStore();
        QSignalSpy again(&store(), &LocalMessageStore::databaseSetAside);
        EXPECT_EQ(texts(await(store().loadMessages(QStringLiteral("G1"), std::nullopt, 50))),
                  QStringList{QStringLiteral("after")});
        EXPECT_EQ(again.size(), 0);
        EXPECT_EQ(keptAside(dbPath()).size(), 1);

        for (const QString &k : keptAside(dbPath()))
            QFile::remove(folder() + QLatin1Char('/') + k);
        await(store().deleteAllMessages());
    }
}

} // namespace
} // namespace pm::test
