// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileTaskManager.h"

#include "core/Clock.h"

#include <QRandomGenerator>

namespace pm {

// Makes ids for transfers and keeps the task list. The methods that change the list build the next
// one in full and hand it to publish, which stores it and then emits tasksChanged, so m_tasks is
// written in that one place. The random part of an id runs from 0 to fffffe, as bounded leaves out
// its upper limit, and sets apart two ids made in the same microsecond.
QString newTransferTaskId(FileTaskType type)
{
    const QString kind = type == FileTaskType::upload ? QStringLiteral("upload") : QStringLiteral("download");
    const quint32 random = QRandomGenerator::global()->bounded(16'777'215u);
    return kind + u'_' + QString::number(nowUs()) + u'_' + QString::number(random, 16);
}

QString FileTaskManager::addTask(const FileTask &task)
{
    QList<FileTask> next = m_tasks;
    next.append(task);
    publish(std::move(next));
    return task.id;
}

void FileTaskManager::updateTask(const QString &id, FileTaskStatus status, const FileTaskUpdate &update)
{
    QList<FileTask> next;
    next.reserve(m_tasks.size());
    for (const FileTask &task : m_tasks) {
        if (task.id != id) {
            next.append(task);
            continue;
        }
        FileTaskChanges changes{.status = status,
                                .transferredBytes = update.transferredBytes,
                                .error = update.error,
                                .hash = update.hash,
                                .localPath = update.localPath};
        // A task that failed at 5'000'000 and is later set to another finished status keeps
        // 5'000'000; going back to a running status clears it, so the next finish is stamped anew.
        if (!isFinished(status))
            changes.clearFinishedAt = true;
        else if (!task.finishedAt)
            changes.finishedAt = nowUs();
        next.append(task.copyWith(changes));
    }
    publish(std::move(next));
}

void FileTaskManager::clearAll() { publish({}); }

void FileTaskManager::clearFinished()
{
    QList<FileTask> next;
    for (const FileTask &task : m_tasks) {
        if (!isFinished(task.status))
            next.append(task);
    }
    publish(std::move(next));
}

void FileTaskManager::pruneFinished()
{
    const qint64 now = nowUs();
    QList<FileTask> next;
    for (const FileTask &task : m_tasks) {
        // With a finish time of 1'000'000, the task stays at 8'999'999 and is dropped at
        // 9'000'000.
        if (isFinished(task.status) && now - task.finishedAt.value_or(task.createdAt) >= kFinishedKeepUs)
            continue;
        next.append(task);
    }
    publish(std::move(next));
}

void FileTaskManager::publish(QList<FileTask> tasks)
{
    // Stored before the signal, so a slot that calls tasks() already reads the new list.
    m_tasks = std::move(tasks);
    // A copy, so a watcher that changes the list from its slot does not pull it from under the others.
    const QList<FileTask> published = m_tasks;
    emit tasksChanged(published);
}

} // namespace pm
