// SPDX-License-Identifier: GPL-3.0-or-later
// The app-wide transfer list: every change publishes a whole new list, finish times, pruning
// on the fake clock, and the task ids.
#include "services/transfer/FileTaskManager.h"
#include "TestApp.h"

#include <QRegularExpression>

// Drives the FileTaskManager singleton through adding, updating, pruning and clearing, and checks
// the list it publishes each time. The fixture listens to tasksChanged for the length of a test
// and counts the publications, so a test can tell a call that published an unchanged list from one
// that stayed silent. Times in tasks are microseconds taken from the fake clock, whereas advance()
// takes milliseconds. The remaining tests check progress(), the form of the task ids and the split
// of the statuses.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

// The size of 2048 is what the progress checks reckon with, and createdAt is the current fake time
// unless a test sets it otherwise.
FileTask task(const char *id, FileTaskStatus status = FileTaskStatus::preparing)
{
    FileTask t;
    t.id = QString::fromLatin1(id);
    t.status = status;
    t.fileName = QStringLiteral("report.pdf");
    t.totalBytes = 2048;
    t.messageId = QStringLiteral("c1");
    t.roomKey = QStringLiteral("G3");
    t.createdAt = nowUs();
    return t;
}

class FileTaskManagerTest : public test::AppTest {
protected:
    bool registerPlugins() const override { return false; }
    void SetUp() override
    {
        AppTest::SetUp();
        // The signal must come after the change: a listener that reads tasks() finds the very list
        // it was handed.
        QObject::connect(&manager(), &FileTaskManager::tasksChanged, [this](const QList<FileTask> &tasks) {
            EXPECT_EQ(tasks, manager().tasks());
            ++published;
        });
    }
    static FileTaskManager &manager() { return FileTaskManager::instance(); }
    QStringList ids() const
    {
        QStringList out;
        for (const FileTask &t : manager().tasks())
            out << t.id;
        return out;
    }
    int published = 0;
};

TEST_F(FileTaskManagerTest, UpdatesKeepFirstFinishAndSetValues)
{
    manager().addTask(task("a"));
    manager().addTask(task("b"));
    // A copy, so that the later comparison shows updates to "a" left "b" alone.
    const FileTask untouched = manager().tasks().at(1);
    const qint64 start = nowUs();

    // 512 of 2048 bytes is a progress of exactly 0.25.
    manager().updateTask("a", FileTaskStatus::transferring, {.transferredBytes = 512});
    EXPECT_EQ(manager().tasks().at(0).transferredBytes, 512);
    EXPECT_EQ(manager().tasks().at(0).progress(), 0.25);
    advance(1000);
    manager().updateTask("a", FileTaskStatus::completed, {.transferredBytes = 2048, .hash = QStringLiteral("h1")});
    advance(1000);
    // A second "completed" one second later must not move the finish time: it stays at start +
    // 1'000'000, not 2'000'000. Members left out of the update keep their values, so hash and byte
    // count survive.
    manager().updateTask("a", FileTaskStatus::completed);
    FileTask a = manager().tasks().at(0);
    EXPECT_EQ(a.finishedAt, start + 1'000'000);
    EXPECT_EQ(a.hash, QStringLiteral("h1"));
    EXPECT_EQ(a.transferredBytes, 2048);

    // Back to running: no finish time, and what was set stays.
    manager().updateTask("a", FileTaskStatus::transferring, {.error = QStringLiteral("x")});
    a = manager().tasks().at(0);
    EXPECT_EQ(a.finishedAt, std::nullopt);
    EXPECT_EQ(a.hash, QStringLiteral("h1"));
    EXPECT_EQ(a.error, QStringLiteral("x"));
    EXPECT_EQ(a.totalBytes, 2048);
    EXPECT_EQ(manager().tasks().at(1), untouched);

    // No such task: nothing changes, and the list is still published.
    const QList<FileTask> before = manager().tasks();
    const int count = published;
    manager().updateTask("nope", FileTaskStatus::failed, {.error = QStringLiteral("upload_failed")});
    EXPECT_EQ(manager().tasks(), before);
    EXPECT_EQ(published, count + 1);
    EXPECT_EQ(ids(), QStringList({"a", "b"}));
}

TEST_F(FileTaskManagerTest, FinishedTasksGoEightSecondsAfterTheyFinished)
{
    const qint64 now = nowUs();
    auto finished = [&](const char *id, FileTaskStatus status, std::optional<qint64> finishedAt, qint64 createdAt) {
        FileTask t = task(id, status);
        t.finishedAt = finishedAt;
        t.createdAt = createdAt;
        return t;
    };
    // An hour in microseconds. Creation this long ago must not matter for a task that has a finish
    // time or is still active.
    const qint64 hourAgo = now - 3'600'000'000;
    // The limit is inclusive: a task finished 8'000'000 µs ago goes, one finished 7'999'999 µs ago
    // stays.
    manager().addTask(finished("exactly8s", FileTaskStatus::completed, now - 8'000'000, hourAgo));
    manager().addTask(finished("justUnder", FileTaskStatus::failed, now - 7'999'999, hourAgo));
    manager().addTask(finished("oldPreparing", FileTaskStatus::preparing, std::nullopt, hourAgo));
    manager().addTask(finished("oldTransferring", FileTaskStatus::transferring, std::nullopt, hourAgo));
    // A finished task without a finish time is judged by its creation time instead: eight seconds
    // old goes, one microsecond old stays.
    manager().addTask(finished("noFinishOld", FileTaskStatus::failed, std::nullopt, now - 8'000'000));
    manager().addTask(finished("noFinishNew", FileTaskStatus::completed, std::nullopt, now - 1));
    manager().pruneFinished();
    EXPECT_EQ(ids(), QStringList({"justUnder", "oldPreparing", "oldTransferring", "noFinishNew"}));

    manager().clearFinished();
    EXPECT_EQ(ids(), QStringList({"oldPreparing", "oldTransferring"}));
    const int count = published;
    manager().clearFinished();
    EXPECT_EQ(ids(), QStringList({"oldPreparing", "oldTransferring"}));
    manager().clearAll();
    manager().clearAll();
    EXPECT_TRUE(manager().tasks().isEmpty());
    // One clearFinished() and two clearAll() calls: each publishes, even when there was nothing
    // left to remove.
    EXPECT_EQ(published, count + 3);
}

TEST_F(FileTaskManagerTest, ProgressIsKnownOnlyForAKnownSize)
{
    struct Case {
        qint64 transferred, total;
        std::optional<double> progress;
    };
    // A total of zero or less gives no progress at all, as opposed to 0.0. Otherwise the ratio is
    // held between 0 and 1: 300 of 200 gives 1.0, and -5 of 200 gives 0.0.
    const Case cases[] = {{0, 0, std::nullopt}, {10, -1, std::nullopt}, {0, 100, 0.0},
                          {50, 200, 0.25},      {300, 200, 1.0},        {-5, 200, 0.0}};
    for (const Case &c : cases) {
        FileTask t = task("a");
        t.transferredBytes = c.transferred;
        t.totalBytes = c.total;
        EXPECT_EQ(t.progress(), c.progress) << c.transferred << "/" << c.total;
    }
}

TEST_F(FileTaskManagerTest, TaskIdsNameTheKindTheTimeAndARandomPart)
{
    // The random part is hexadecimal without leading zeros, hence one to six digits.
    const QRegularExpression form(QStringLiteral("^(upload|download)_(\\d+)_([0-9a-f]{1,6})$"));
    QSet<QString> randomParts;
    for (int i = 0; i < 50; ++i) {
        const QString id = newTransferTaskId(i % 2 ? FileTaskType::upload : FileTaskType::download);
        const QRegularExpressionMatch m = form.match(id);
        ASSERT_TRUE(m.hasMatch()) << id.toStdString();
        EXPECT_EQ(m.captured(1), i % 2 ? "upload" : "download");
        // The fake clock does not move inside the loop, so all 50 ids carry the same time.
        EXPECT_EQ(m.captured(2).toLongLong(), nowUs());
        EXPECT_LT(m.captured(3).toUInt(nullptr, 16), 16'777'215u);
        randomParts.insert(m.captured(3));
    }
    // Ids made in the same microsecond differ in their random part.
    EXPECT_GT(randomParts.size(), 45);
}

} // namespace

namespace {

TEST(FileTaskStatusOrder, ActiveUpToTransferringFinishedAfter)
{
    struct Case {
        FileTaskStatus status;
        bool active, finished;
    };
    // Each status here is exactly one of active and finished, so code may sort tasks by either
    // question.
    const Case cases[] = {{FileTaskStatus::preparing, true, false},
                          {FileTaskStatus::transferring, true, false},
                          {FileTaskStatus::completed, false, true},
                          {FileTaskStatus::failed, false, true}};
    for (const Case &c : cases) {
        EXPECT_EQ(isActive(c.status), c.active) << int(c.status);
        EXPECT_EQ(isFinished(c.status), c.finished) << int(c.status);
    }
}

} // namespace
