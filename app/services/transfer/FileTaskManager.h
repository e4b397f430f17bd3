// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/FileTask.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pm {

/// "upload_" or "download_", the current time in microseconds, "_" and a random number below
/// 16777215 in lowercase hex.
[[nodiscard]] QString newTransferTaskId(FileTaskType type);

/// What FileTaskManager::updateTask may set besides the status; a value once set stays.
struct FileTaskUpdate {
    std::optional<qint64> transferredBytes = std::nullopt;
    std::optional<QString> error = std::nullopt;
    std::optional<QString> hash = std::nullopt;
    std::optional<QString> localPath = std::nullopt;
};

/// The app-wide list of uploads and downloads, oldest first, in memory only. Every change
/// replaces the whole list and announces it, also when no task matched, so a watcher always
/// sees one consistent list.
class FileTaskManager : public QObject, public Service<FileTaskManager> {
    Q_OBJECT
    friend class Service<FileTaskManager>;

public:
    /// Finished tasks stay this long before pruneFinished drops them.
    static constexpr qint64 kFinishedKeepUs = 8'000'000;

    [[nodiscard]] const QList<FileTask> &tasks() const { return m_tasks; }

    /// Appends the task; answers its id.
    QString addTask(const FileTask &task);
    /// The task with this id gets the status and the values given; finishedAt keeps the first
    /// completion or failure and is dropped by a move back to preparing or transferring.
    void updateTask(const QString &id, FileTaskStatus status, const FileTaskUpdate &update = {});
    void clearAll();
    /// Keeps the tasks that are still running.
    void clearFinished();
    /// Drops finished tasks that finished kFinishedKeepUs or longer ago (created, when they
    /// have no finish time).
    void pruneFinished();

signals:
    void tasksChanged(const QList<pm::FileTask> &tasks);

private:
    FileTaskManager() = default;
    void publish(QList<FileTask> tasks);

    QList<FileTask> m_tasks;
};

} // namespace pm
