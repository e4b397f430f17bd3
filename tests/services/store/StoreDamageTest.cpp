// SPDX-License-Identifier: GPL-3.0-or-later
// A message database damaged on disk: the open checks it, keeps it aside under a new name, starts a
// fresh one and says so; nothing of the damaged file is deleted.
#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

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

        QSignalSpy setAside(&store(), &LocalMessageStore::databaseSetAside);
        QSignalSpy unwritable(&store(), &LocalMessageStore::databaseUnwritable);
        const QList<ChatMessage> loaded = await(store().loadMessages(QStringLiteral("G1"), std::nullopt, 50));
        EXPECT_TRUE(loaded.isEmpty()); // a fresh file: the history comes again from the server
        ASSERT_EQ(setAside.size(), 1);
        EXPECT_EQ(unwritable.size(), 0);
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
