// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer views over the app-wide task list: the derived texts, the overlay card and its
// prune timer, the task sheet, a message's upload and a room's uploads, and the overlay in a
// real window.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/transfer/FileTaskManager.h"
#include "views/file/TransferTaskFormat.h"
#include "views/file/TransferTaskStates.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>

namespace pm::test {
namespace {

// Drives the transfer views from the app-wide task manager and checks what they show. Tests put
// tasks into the manager with add(), change them through updateTask(), and expect the overlay,
// sheet, message and room states to follow without being told. The text functions are checked
// separately on plain task values that never enter the manager. Time moves through advance(), so
// pruning, speed refreshes and creation order do not depend on real waiting. The last test loads
// the overlay in a window and clicks through to the sheet.
class TransferViewsTest : public AppTest {
protected:
    FileTaskManager &tasks() { return FileTaskManager::instance(); }
    // Returns the id that updateTask() needs later. Passing -1 as total stands for an unknown
    // size. The message id and room key stay unset unless a test needs a watch or a room list to
    // find the task.
    QString add(FileTaskType type, FileTaskStatus status, const QString &name, qint64 total, qint64 sent = 0,
                std::optional<QString> messageId = std::nullopt, std::optional<QString> room = std::nullopt)
    {
        FileTask task;
        task.id = newTransferTaskId(type);
        task.type = type;
        task.status = status;
        task.fileName = name;
        task.totalBytes = total;
        task.transferredBytes = sent;
        task.messageId = std::move(messageId);
        task.roomKey = std::move(room);
        // Read before the clock moves, so the next task gets a strictly later time. The card's
        // choice of the older task and the sheet's newest-first order both rely on this.
        task.createdAt = nowUs();
        advance(1); // creation times stay apart
        return tasks().addTask(task);
    }
    // Builds a loose value that is not registered with the manager. Its id and creation time are
    // left alone, so a speed test has to set createdAt itself.
    static FileTask task(FileTaskStatus status, qint64 total, qint64 sent, FileTaskType type = FileTaskType::upload)
    {
        FileTask t;
        t.status = status;
        t.type = type;
        t.totalBytes = total;
        t.transferredBytes = sent;
        return t;
    }
};

TEST_F(TransferViewsTest, TheDerivedTextsOfATask)
{
    // The short percentage is a whole number and the detail has one decimal, so 333 of 1000 bytes
    // gives 33% and 33.3%. They also differ at the edges: a preparing task has 0% but a dash as
    // detail, and an unknown size gives an ellipsis and a dash. The amount then drops its total,
    // leaving 4096 / 1024 = 4.0 KB.
    struct Case {
        const char *what;
        FileTask task;
        const char *percent;
        const char *detail;
        const char *amount;
        const char *status;
    };
    const Case cases[] = {
        {"an upload being prepared", task(FileTaskStatus::preparing, 1000, 0), "0%", "—", "0 B / 1000 B", "Preparing"},
        {"a running upload", task(FileTaskStatus::transferring, 1000, 333), "33%", "33.3%", "333 B / 1000 B",
         "Uploading"},
        {"a download without a size", task(FileTaskStatus::transferring, -1, 4096, FileTaskType::download), "…", "—",
         "4.0 KB", "Downloading"},
        {"a failed upload keeps its progress", task(FileTaskStatus::failed, 1000, 500), "50%", "50.0%",
         "500 B / 1000 B", "Failed"},
        {"a completed one", task(FileTaskStatus::completed, 10, 10), "100%", "100.0%", "10 B / 10 B", "Completed"},
    };
    for (const Case &c : cases) {
        // The expected texts hold a dash and an ellipsis outside ASCII, so they must be decoded as
        // UTF-8.
        EXPECT_EQ(transferPercentText(c.task), QString::fromUtf8(c.percent)) << c.what;
        EXPECT_EQ(transferDetailPercentText(c.task), QString::fromUtf8(c.detail)) << c.what;
        EXPECT_EQ(transferAmountText(c.task), QString::fromUtf8(c.amount)) << c.what;
        EXPECT_EQ(transferStatusText(c.task), QString::fromUtf8(c.status)) << c.what;
    }
    // Units step at 1024, not 1000. Plain bytes print without decimals and larger units with one,
    // so 1023 stays in bytes and 1536 / 1024 becomes 1.5 KB/s.
    for (const auto &[speed, text] :
         std::initializer_list<std::pair<double, const char *>>{{0, "0 B/s"},
                                                                {1023, "1023 B/s"},
                                                                {1024, "1.0 KB/s"},
                                                                {1536, "1.5 KB/s"},
                                                                {1048576, "1.0 MB/s"},
                                                                {1073741824.0 * 2.5, "2.5 GB/s"}})
        EXPECT_EQ(transferSpeedText(speed), QString::fromLatin1(text));

    // Only the bytes sent count for the speed; the smaller total of 100 does not cap them.
    FileTask t = task(FileTaskStatus::transferring, 100, 2000);
    t.createdAt = 1'000'000;
    // Times are in microseconds. Here 999 have passed, which is zero whole milliseconds, and the
    // result is 0 instead of a division by zero.
    EXPECT_EQ(averageTransferSpeed(t, 1'000'999), 0.0) << "no whole millisecond yet";
    // 2,000,000 microseconds are 2 s, so 2000 bytes average 1000 B/s. Two seconds later the same
    // bytes average 500.
    EXPECT_EQ(averageTransferSpeed(t, 3'000'000), 1000.0);
    EXPECT_EQ(averageTransferSpeed(t, 5'000'000), 500.0) << "averaged up to now, also once finished";
}

TEST_F(TransferViewsTest, TheOverlayShowsTheOlderActiveTaskAndSwitchesInPlace)
{
    TransferOverlayState overlay;
    EXPECT_FALSE(overlay.shown());
    const QString older = add(FileTaskType::upload, FileTaskStatus::transferring, QStringLiteral("a.bin"), 1000, 250);
    const QString newer = add(FileTaskType::download, FileTaskStatus::transferring, QStringLiteral("b.bin"), -1, 10);
    ASSERT_TRUE(overlay.shown());
    EXPECT_EQ(overlay.fileName(), QStringLiteral("a.bin"));
    EXPECT_EQ(overlay.percentText(), QStringLiteral("25%"));
    // The suffix counts the other active tasks: two are active and one is on the card, which
    // leaves one.
    EXPECT_TRUE(overlay.speedLine().endsWith(QStringLiteral(" · +1 more"))) << overlay.speedLine().toStdString();

    // A completed task is no longer active, so the same overlay object moves on to the download.
    tasks().updateTask(older, FileTaskStatus::completed);
    EXPECT_EQ(overlay.taskId(), newer);
    EXPECT_EQ(overlay.percentText(), QStringLiteral("—")) << "a download has no percentage";
    EXPECT_FALSE(overlay.speedLine().contains(QStringLiteral("more")));

    tasks().updateTask(newer, FileTaskStatus::failed, {.error = QStringLiteral("http_500")});
    EXPECT_FALSE(overlay.shown()) << "finished tasks only: no card";

    // The prune timer drops each finished task 8 s after it finished.
    TransferTasksState sheet;
    // Created after both tasks ended, the sheet still lists them: it reads the existing list, and
    // finished tasks stay until pruned.
    EXPECT_EQ(sheet.tasks()->count(), 2);
    // 6 s is short of the limit; the next 3 s bring the total to 9 s and past it.
    advance(6000);
    EXPECT_EQ(tasks().tasks().size(), 2);
    advance(3000);
    EXPECT_TRUE(tasks().tasks().isEmpty());
    EXPECT_EQ(sheet.tasks()->count(), 0);
}

TEST_F(TransferViewsTest, OnlyOneSheetOpensAtATime)
{
    TransferOverlayState overlay;
    EXPECT_TRUE(overlay.openTaskSheet());
    // The overlay stays claimed until sheetClosed() is called, so whoever shows the sheet must
    // report its closing or it cannot open again.
    EXPECT_FALSE(overlay.openTaskSheet()) << "a second tap while it is open does nothing";
    overlay.sheetClosed();
    EXPECT_TRUE(overlay.openTaskSheet());
}

TEST_F(TransferViewsTest, TheSheetListsNewestFirstAndClearsFinishedOrAll)
{
    TransferTasksState sheet;
    // Attached before any row exists, so every insert, change and removal below is checked for
    // consistent model signals.
    QAbstractItemModelTester tester(sheet.tasks(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(sheet.countText(), QStringLiteral("(0 tasks in total)"));
    EXPECT_FALSE(sheet.canClearFinished());
    EXPECT_FALSE(sheet.canClearAll());

    const QString first = add(FileTaskType::upload, FileTaskStatus::transferring, QStringLiteral("1"), 100, 10);
    add(FileTaskType::upload, FileTaskStatus::completed, QStringLiteral("2"), 100, 100);
    add(FileTaskType::download, FileTaskStatus::transferring, QStringLiteral("3"), -1, 5);
    EXPECT_EQ(sheet.countText(), QStringLiteral("(3 tasks in total)"));
    EXPECT_EQ(sheet.tasks()->get(0).value("fileName"), QStringLiteral("3"));
    EXPECT_EQ(sheet.tasks()->get(2).value("fileName"), QStringLiteral("1"));
    EXPECT_TRUE(sheet.canClearFinished());

    // One task's progress changes its row only, and only the roles that differ.
    QSignalSpy changed(sheet.tasks(), &QAbstractItemModel::dataChanged);
    // Going from 10 to 50 of 100 bytes changes the percent text but not the name or status. The
    // row is 2 because two newer tasks sit above it.
    tasks().updateTask(first, FileTaskStatus::transferring, {.transferredBytes = 50});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    const auto roles = changed.at(0).at(2).value<QList<int>>();
    EXPECT_TRUE(roles.contains(TransferTaskListModel::PercentTextRole));
    EXPECT_FALSE(roles.contains(TransferTaskListModel::FileNameRole));
    EXPECT_FALSE(roles.contains(TransferTaskListModel::StatusTextRole));

    // While the sheet is open the speeds keep moving, finished tasks too.
    changed.clear();
    // No task is updated here. The speed is an average up to now, so passing time alone changes
    // it.
    advance(TransferTasksState::kRefreshMs);
    EXPECT_GE(changed.size(), 1);

    // Removes only the completed task and keeps the two running ones. clearAll() below removes
    // running tasks as well.
    sheet.clearFinished();
    EXPECT_EQ(sheet.tasks()->count(), 2);
    EXPECT_FALSE(sheet.canClearFinished());
    sheet.clearAll();
    EXPECT_EQ(sheet.tasks()->count(), 0);
}

TEST_F(TransferViewsTest, AMessageFollowsItsNewestTaskAndOnlyItsOwnChangesReachIt)
{
    const QString old = add(FileTaskType::upload, FileTaskStatus::preparing, QStringLiteral("p"), 500, 0,
                            QStringLiteral("m1"));
    tasks().updateTask(old, FileTaskStatus::failed, {.error = QStringLiteral("http_500")});
    UploadTaskWatch watch;
    // The only task for this message has already failed, so the watch finds it but is not active.
    watch.setMessageId(QStringLiteral("m1"));
    EXPECT_FALSE(watch.active());
    // A resend: a new task for the same message shows at once.
    const QString resend = add(FileTaskType::upload, FileTaskStatus::preparing, QStringLiteral("p"), 500, 0,
                               QStringLiteral("m1"));
    EXPECT_TRUE(watch.active());
    EXPECT_TRUE(watch.checking()) << "the hash is checked whatever the size";
    EXPECT_EQ(watch.text(), QStringLiteral("Checking instant upload..."));
    tasks().updateTask(resend, FileTaskStatus::transferring, {.transferredBytes = 125});
    EXPECT_EQ(watch.text(), QStringLiteral("Uploading 25%"));
    EXPECT_DOUBLE_EQ(watch.progress().toDouble(), 0.25);

    // Twenty transfers at once: each watch hears only its own task.
    QStringList ids;
    // QObjects can be neither copied nor moved, so the vectors hold pointers.
    std::vector<std::unique_ptr<UploadTaskWatch>> watches;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 20; ++i) {
        const QString mid = QStringLiteral("c%1").arg(i);
        ids << add(FileTaskType::upload, FileTaskStatus::transferring, mid, 1000, 0, mid);
        watches.push_back(std::make_unique<UploadTaskWatch>());
        watches.back()->setMessageId(mid);
        // The spy starts after the message id is set, so only the updates below are counted.
        spies.push_back(std::make_unique<QSignalSpy>(watches.back().get(), &UploadTaskWatch::changed));
    }
    for (int step = 1; step <= 10; ++step)
        for (const QString &id : ids)
            tasks().updateTask(id, FileTaskStatus::transferring, {.transferredBytes = step * 100});
    // Ten updates per task give ten signals per watch. A watch that heard every task would count
    // 200.
    for (const auto &spy : spies)
        EXPECT_EQ(spy->size(), 10);
    EXPECT_EQ(watches.front()->text(), QStringLiteral("Uploading 100%"));
}

TEST_F(TransferViewsTest, TheComposerListsTheRunningUploadsOfItsRoom)
{
    RoomUploadsState room;
    QAbstractItemModelTester tester(room.uploads(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    room.setRoomKey(QStringLiteral("g:7"));
    // Of the three tasks only this one matches both conditions: the second is in another room, and
    // the third is in this room but is a download.
    const QString mine = add(FileTaskType::upload, FileTaskStatus::preparing, QStringLiteral("a"), 200, 0,
                             QStringLiteral("m"), QStringLiteral("g:7"));
    add(FileTaskType::upload, FileTaskStatus::transferring, QStringLiteral("b"), 200, 0, QStringLiteral("n"),
        QStringLiteral("u:8"));
    add(FileTaskType::download, FileTaskStatus::transferring, QStringLiteral("c"), -1, 0, std::nullopt,
        QStringLiteral("g:7"));
    ASSERT_EQ(room.uploads()->count(), 1);
    EXPECT_EQ(room.uploads()->get(0).value("percentText"), QStringLiteral("0%")) << "a preparing upload shows 0%";
    tasks().updateTask(mine, FileTaskStatus::completed);
    EXPECT_EQ(room.uploads()->count(), 0);
}

TEST_F(TransferViewsTest, TheOverlayCardOpensTheSheetOnceInAWindow)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
Item {
    width: 600
    height: 700
    TransferTaskOverlay { objectName: "overlay" }
}
)")) << h.errors().toStdString();
    QQuickItem *card = h.find(QStringLiteral("transferTaskCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isVisible());
    add(FileTaskType::upload, FileTaskStatus::transferring, QStringLiteral("holiday.mov"), 4000, 1000);
    add(FileTaskType::upload, FileTaskStatus::preparing, QStringLiteral("later.zip"), 10, 0);
    ASSERT_TRUE(h.waitVisible(card));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.find(QStringLiteral("transferCardName"))->property("text"), QStringLiteral("holiday.mov"));
    EXPECT_EQ(h.find(QStringLiteral("transferCardPercent"))->property("text"), QStringLiteral("25%"));
    EXPECT_LE(card->width(), 480);

    h.click(card);
    QQuickItem *page = nullptr;
    // The lambda also stores the page it finds, which the position check below uses.
    ASSERT_TRUE(waitUntil([&] { return (page = h.findVisible(QStringLiteral("transferTasksPage"))) != nullptr; }));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findAll(QStringLiteral("transferTaskTile")).size(), 2);
    EXPECT_EQ(h.findVisible(QStringLiteral("transferCountLine"))->property("text"),
              QStringLiteral("(2 tasks in total)"));
    h.click(h.findAll(QStringLiteral("transferTileExpand")).last());
    // The sheet slides in before the picture is taken.
    ASSERT_TRUE(waitUntil([&] { return page->mapToScene({0, 0}).y() + page->height() <= h.view().height() + 1; }));
    ASSERT_TRUE(h.waitSettled());
    const QString png = QDir(buildDir()).filePath(QStringLiteral("screenshots/transfer_tasks_sheet.png"));
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_FALSE(h.grab(png).isEmpty());
}

} // namespace
} // namespace pm::test
