// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreTestSupport.h"

#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace pm::test {
namespace {

constexpr int kBatchSize = 20; // as the writer's
constexpr int kKills = 15;

struct BatchState {
    int rows = 0;
    int edited = 0;
    int indexed = 0;
};

// A writer killed at random points, again and again: the file must always open cleanly, both
// integrity checks must pass, and every batch must be wholly there or wholly absent.
TEST_F(StoreTest, KilledWriterLeavesWholeBatchesOnly)
{
    QRandomGenerator random(20261221);
    int nextFirst = 1;
    qsizetype storedRows = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QStringLiteral(PM_STORE_KILL_WRITER), {homePath(), QString::number(nextFirst)});
        ASSERT_TRUE(writer.waitForStarted(10000));
        QThread::msleep(20 + random.bounded(400));
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(10000));
        QSet<int> reported;
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
            if (line.startsWith("done "))
                reported.insert(line.mid(5).toInt());
        }
        nextFirst += 1000; // each run starts a fresh series
        if (!QFile::exists(dbPath()))
            continue; // killed before the file was made

        DbProbe probe(dbPath());
        ASSERT_TRUE(probe.intact());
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
        for (auto it = batches.begin(); it != batches.end(); ++it)
            it->indexed = static_cast<int>(probe.ftsKeys(QStringLiteral("batch%1 item").arg(it.key())).size());
        for (int b : std::as_const(reported))
            EXPECT_TRUE(batches.contains(b)) << "committed batch " << b << " lost";
        for (auto it = batches.begin(); it != batches.end(); ++it) {
            const int b = it.key();
            EXPECT_EQ(it->rows, kBatchSize) << "batch " << b;
            EXPECT_EQ(it->indexed, kBatchSize) << "batch " << b;
            // Edited exactly when the next batch of the same run went in with it.
            const bool nextPresent = batches.contains(b + 1);
            EXPECT_EQ(it->edited, nextPresent ? kBatchSize : 0) << "batch " << b;
        }
    }
    // The store itself opens what the kills left and reads it.
    EXPECT_NE(await(store().openDatabase(kServerKey, kUid)), nullptr);
    EXPECT_EQ(await(store().loadMessages("G1", std::nullopt, 10)).size(), std::min<qsizetype>(10, storedRows));
    EXPECT_FALSE(logged(LogLevel::Error, "LocalMessageStore loadMessages"));
}

} // namespace
} // namespace pm::test
