// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <iterator>

#include <csignal>

namespace pm::test {
namespace {

constexpr int kBatchSize = 20; // as the writer's

struct BatchState {
    int rows = 0;
    int edited = 0;
    int indexed = 0;
};

/// What a writer said it had committed before it died.
struct WriterReport {
    bool ready = false; // its file is open and at the current schema
    QSet<int> done;     // batches committed
};

// Runs a writer from batch `first` and kills it (SIGKILL) once it has reported `killAfter`
// commits (-1: at once; 0: the schema; n: n batches), after `delayUs` more. Only what it
// reported counts as committed, so the checks do not depend on how fast the machine is.
WriterReport runAndKill(const QString &home, int first, int killAfter, int delayUs)
{
    WriterReport report;
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(PM_STORE_KILL_WRITER), {home, QString::number(first)});
    if (!writer.waitForStarted(30000)) {
        ADD_FAILURE() << "writer did not start";
        return report;
    }
    QByteArray pending;
    const auto absorb = [&] {
        pending += writer.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end);
            if (line == "ready")
                report.ready = true;
            else if (line.startsWith("done "))
                report.done.insert(line.mid(5).toInt());
        }
    };
    const auto reached = [&] {
        return killAfter < 0 || (killAfter == 0 ? report.ready : report.done.size() >= killAfter);
    };
    const QDeadlineTimer deadline(60000);
    while (!reached()) {
        if (!writer.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            ADD_FAILURE() << "writer stopped reporting: " << writer.exitCode();
            break;
        }
        absorb();
    }
    if (delayUs > 0)
        QThread::usleep(static_cast<unsigned long>(delayUs));
    writer.kill();
    EXPECT_TRUE(writer.waitForFinished(30000));
    absorb(); // lines it wrote before it died were committed too
    return report;
}

// A writer killed at random points, again and again: the file must always open cleanly, both
// integrity checks must pass, every reported batch must be there, and every batch must be
// wholly there or wholly absent. PM_STORE_KILLS sets the number of kills.
TEST_F(StoreTest, KilledWriterLeavesWholeBatchesOnly)
{
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("PM_STORE_KILLS", &ok);
    QRandomGenerator random(20261221);
    const int killPoints[] = {-1, 0, 1, 2, 3, 5};
    bool schemaCommitted = false;
    int nextFirst = 1;
    qsizetype storedRows = 0;
    for (int kill = 0; kill < (ok && kills > 0 ? kills : 15); ++kill) {
        SCOPED_TRACE(kill);
        const int killAfter = killPoints[random.bounded(int(std::size(killPoints)))];
        const WriterReport report = runAndKill(homePath(), nextFirst, killAfter, int(random.bounded(2000)));
        nextFirst += 1000; // each run starts a fresh series
        schemaCommitted = schemaCommitted || report.ready;
        if (!QFile::exists(dbPath())) {
            ASSERT_FALSE(schemaCommitted) << "committed file lost";
            continue; // killed before the file was made
        }
        DbProbe probe(dbPath());
        ASSERT_TRUE(probe.intact());
        if (!schemaCommitted) {
            ASSERT_TRUE(report.done.isEmpty());
            continue; // nothing acknowledged yet: a half-made schema is the next open's to finish
        }
        QMap<int, BatchState> batches;
        {
            sql::Statement st = probe.db.prepare("SELECT message_key, json_extract(payload, '$.text') FROM messages");
            while (st.step()) {
                const QString key = st.text(0); // "id:b<batch>-<i>"
                BatchState &b = batches[key.mid(4, key.indexOf('-') - 4).toInt()];
                ++b.rows;
                b.edited += st.text(1).endsWith(QLatin1String("edited"));
            }
        }
        storedRows = 0;
        for (const BatchState &b : std::as_const(batches))
            storedRows += b.rows;
        // The index is read for this run's batches: earlier ones were read after their own run,
        // and no later run touches them (each run starts a fresh series).
        for (auto it = batches.lowerBound(nextFirst - 1000); it != batches.end(); ++it)
            it->indexed = static_cast<int>(probe.ftsKeys(QStringLiteral("batch%1 item").arg(it.key())).size());
        for (int b : report.done)
            EXPECT_TRUE(batches.contains(b)) << "committed batch " << b << " lost";
        for (auto it = batches.begin(); it != batches.end(); ++it) {
            const int b = it.key();
            EXPECT_EQ(it->rows, kBatchSize) << "batch " << b;
            if (b >= nextFirst - 1000) {
                EXPECT_EQ(it->indexed, kBatchSize) << "batch " << b;
            }
            // Edited exactly when the next batch of the same run went in with it.
            const bool nextPresent = batches.contains(b + 1);
            EXPECT_EQ(it->edited, nextPresent ? kBatchSize : 0) << "batch " << b;
        }
        if (HasFailure())
            return;
    }
    // The store itself opens what the kills left and reads it.
    EXPECT_NE(await(store().openDatabase(kServerKey, kUid)), nullptr);
    EXPECT_EQ(await(store().loadMessages("G1", std::nullopt, 10)).size(), std::min<qsizetype>(10, storedRows));
    EXPECT_FALSE(logged(LogLevel::Error, "LocalMessageStore loadMessages"));
}

// SIGTERM and SIGINT end the writer through the program's quit path: the journal is written back
// into the database file and removed, so the main file alone holds every commit, and each file
// the writer made is its user's alone.
TEST_F(StoreTest, QuitSignalWritesEveryCommitIntoTheDatabaseFile)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + QLatin1String(suffix));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(PM_STORE_KILL_WRITER), {homePath(), QStringLiteral("1"), QStringLiteral("quit")});
        ASSERT_TRUE(writer.waitForStarted(30000));
        QByteArray out;
        const QDeadlineTimer deadline(60000);
        while (!out.contains("idle\n") && !deadline.hasExpired() && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            out += writer.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("done 3\nidle\n")) << out.toStdString();
        ASSERT_TRUE(QFile::exists(dbPath() + QStringLiteral("-wal"))); // the commits are in the journal yet
        ::kill(pid_t(writer.processId()), signal);
        ASSERT_TRUE(writer.waitForFinished(30000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
        EXPECT_FALSE(QFileInfo(dbPath() + QStringLiteral("-wal")).size() > 0);

        // The database's files and their folders: no group or other bits.
        QFileInfoList made = QDir(folder()).entryInfoList({QStringLiteral("messages_*")}, QDir::Files | QDir::Hidden);
        made << QFileInfo(folder()) << QFileInfo(QFileInfo(folder()).absolutePath());
        int files = 0;
        for (const QFileInfo &info : std::as_const(made)) {
            const auto mode = info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
            EXPECT_EQ(mode,
                      info.isDir() ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                                   : (QFile::ReadOwner | QFile::WriteOwner))
                << info.filePath().toStdString();
            files += info.isFile();
        }
        EXPECT_GE(files, 1);

        // The database file alone, its journal set apart, holds the three batches.
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(dbPath() + QLatin1String(suffix));
        DbProbe probe(dbPath());
        EXPECT_TRUE(probe.intact());
        EXPECT_EQ(probe.count("SELECT count(*) FROM messages"), 3 * kBatchSize);
    }
}

// A disk that fills (a file-size limit in the writer): the store's writes fail, the user is told once
// that nothing more is kept, and the program runs on.
TEST_F(StoreTest, AFullDiskIsToldOnceAndNeverEndsTheWriter)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(dbPath() + QLatin1String(suffix));
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(PM_STORE_KILL_WRITER), {homePath(), QStringLiteral("1"), QStringLiteral("full")});
    ASSERT_TRUE(writer.waitForStarted(30000));
    ASSERT_TRUE(writer.waitForFinished(120000));
    const QByteArray out = writer.readAllStandardOutput();
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("survived\n")) << out.toStdString();
    EXPECT_EQ(out.count("unwritable 1\n"), 1) << out.toStdString();
    EXPECT_EQ(out.count("unwritable"), 1) << out.toStdString();
}

} // namespace
} // namespace pm::test
