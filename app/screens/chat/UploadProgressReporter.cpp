// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadProgressReporter.h"

#include "services/realtime/ChatWsService.h"

#include <cmath>

namespace pm {

namespace {

const QString kUploading = QStringLiteral("uploading");
// 0.11 - 0.10 is 0.00999... in doubles: a whole 1 % step must still count as one.
constexpr double kRounding = 1e-9;

void sendThroughSocket(const QString &roomKey, bool started, const QString &scope, std::optional<double> progress)
{
    ChatWsService::instance().sendTyping(roomKey, started, scope, progress);
}

} // namespace

UploadProgressReporter::UploadProgressReporter(TypingSender send)
    : m_send(send ? std::move(send) : TypingSender(sendThroughSocket))
{}

void UploadProgressReporter::report(const QList<FileTask> &tasks, const QString &roomKey, qint64 nowUs)
{
    // One limit for the whole pass: two uploads into the room report in the same pass.
    const bool throttled = m_lastReportedAt && nowUs - *m_lastReportedAt < kMinIntervalUs;
    QSet<QString> present;
    for (const FileTask &task : tasks) {
        if (task.type != FileTaskType::upload || task.roomKey != roomKey)
            continue;
        const std::optional<double> progress = task.progress();
        if (!progress)
            continue;
        present.insert(task.id);
        if (*progress >= 1.0 || isFinished(task.status)) {
            // The end of an upload goes out once, whatever the limit and the step; a finished
            // task that stays listed is not reported again.
            if (m_endSent.contains(task.id))
                continue;
            m_endSent.insert(task.id);
            send(roomKey, *progress, false, nowUs);
            continue;
        }
        m_endSent.remove(task.id); // moved back to running: its end is still to come
        if (throttled)
            continue;
        const std::optional<double> previous = progressFor(roomKey);
        if (previous && std::abs(*previous - *progress) < kMinStep - kRounding)
            continue;
        send(roomKey, *progress, true, nowUs);
    }
    // Tasks that left the list never come back.
    m_endSent.intersect(present);
}

void UploadProgressReporter::send(const QString &roomKey, double progress, bool started, qint64 nowUs)
{
    m_progressByRoom.insert(roomKey, progress);
    m_lastReportedAt = nowUs;
    m_send(roomKey, started, kUploading, progress);
}

void UploadProgressReporter::reset()
{
    m_lastReportedAt.reset();
    m_progressByRoom.clear();
    m_endSent.clear();
}

std::optional<double> UploadProgressReporter::progressFor(const QString &roomKey) const
{
    const auto it = m_progressByRoom.constFind(roomKey);
    return it == m_progressByRoom.cend() ? std::nullopt : std::optional(*it);
}

} // namespace pm
