// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferTaskStates.h"

#include "TransferTaskFormat.h"
#include "core/Clock.h"
#include "services/l10n/L10n.h"
#include "services/transfer/FileService.h"
#include "services/transfer/FileTaskManager.h"

#include <algorithm>

namespace pm {

namespace {
// Feeds the transfer views from the task list of FileTaskManager: the full sheet, the floating
// card, one message's upload and one room's uploads. Each state object listens to tasksChanged and
// works out its own part again, mostly as TransferTaskRow snapshots whose texts and speeds are
// fixed when the row is made. Because of that, a change of time or language shows in a row only
// after a rebuild. Clearing and cancelling go to the services, and the views follow through the
// same signal.
QVariant optionalValue(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }

// Each key must exist in the table behind transferText.
const QStringList kSheetTextKeys{QStringLiteral("sheetTitle"),  QStringLiteral("clearFinished"),
                                 QStringLiteral("clearAll"),    QStringLiteral("empty"),
                                 QStringLiteral("failureLine"), QStringLiteral("cancel")};
} // namespace

// All derived values are computed here once, so the model only hands out stored fields. nowUs
// affects the speed alone.
TransferTaskRow TransferTaskRow::of(const FileTask &task, qint64 nowUs)
{
    return {.id = task.id,
            .fileName = task.fileName,
            .statusKey = transferStatusKey(task),
            .statusText = transferStatusText(task),
            .progress = task.progress(),
            .displayProgress = transferDisplayProgress(task),
            .percentText = transferPercentText(task),
            .detailPercent = transferDetailPercentText(task),
            .amountText = transferAmountText(task),
            .speedText = transferSpeedText(averageTransferSpeed(task, nowUs)),
            .isUpload = task.type == FileTaskType::upload,
            .active = isActive(task.status),
            .failed = task.status == FileTaskStatus::failed,
            .hasError = task.error.has_value()};
}

// The strings are the names delegates use. A new field needs a role in the enum, an entry here and
// a value in TransferTaskRow::of. The two progress roles give an invalid QVariant, undefined in
// QML, when there is no number.
TransferTaskListModel::TransferTaskListModel(QObject *parent)
    : RecordListModel(
        {
            {IdRole, "taskId", [](const TransferTaskRow &r) { return QVariant(r.id); }},
            {FileNameRole, "fileName", [](const TransferTaskRow &r) { return QVariant(r.fileName); }},
            {StatusKeyRole, "statusKey", [](const TransferTaskRow &r) { return QVariant(r.statusKey); }},
            {StatusTextRole, "statusText", [](const TransferTaskRow &r) { return QVariant(r.statusText); }},
            {ProgressRole, "progress", [](const TransferTaskRow &r) { return optionalValue(r.progress); }},
            {DisplayProgressRole, "displayProgress",
             [](const TransferTaskRow &r) { return optionalValue(r.displayProgress); }},
            {PercentTextRole, "percentText", [](const TransferTaskRow &r) { return QVariant(r.percentText); }},
            {DetailPercentRole, "detailPercent", [](const TransferTaskRow &r) { return QVariant(r.detailPercent); }},
            {AmountTextRole, "amountText", [](const TransferTaskRow &r) { return QVariant(r.amountText); }},
            {SpeedTextRole, "speedText", [](const TransferTaskRow &r) { return QVariant(r.speedText); }},
            {IsUploadRole, "isUpload", [](const TransferTaskRow &r) { return QVariant(r.isUpload); }},
            {ActiveRole, "active", [](const TransferTaskRow &r) { return QVariant(r.active); }},
            {FailedRole, "failed", [](const TransferTaskRow &r) { return QVariant(r.failed); }},
            {HasErrorRole, "hasError", [](const TransferTaskRow &r) { return QVariant(r.hasError); }},
        },
        [](const TransferTaskRow &r) { return r.id; }, parent)
{}

// --- sheet -------------------------------------------------------------------------------------

TransferTasksState::TransferTasksState(QObject *parent) : QObject(parent), m_refresh(new Timer(this))
{
    connect(&FileTaskManager::instance(), &FileTaskManager::tasksChanged, this, &TransferTasksState::rebuild);
    // The rows hold translated status texts, so announcing the sheet's own texts is not enough:
    // the rows must be made again too.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
    });
    // Speeds are averaged up to now, also for finished tasks: they keep moving while it is open.
    connect(m_refresh, &Timer::timeout, this, &TransferTasksState::rebuild);
    m_refresh->start(kRefreshMs);
    // Fills the list at once instead of waiting for the first tick or task change.
    rebuild();
}

TransferTasksState::~TransferTasksState() = default;

void TransferTasksState::rebuild()
{
    // A copy, since sorting must not reorder the manager's own list.
    QList<FileTask> tasks = FileTaskManager::instance().tasks();
    // Stable, so tasks created at the same moment keep the manager's order: times 10, 30a, 30b
    // become 30a, 30b, 10.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const FileTask &a, const FileTask &b) { return a.createdAt > b.createdAt; });
    // One time for the whole pass, so that the speeds of all rows refer to the same moment.
    const qint64 now = nowUs();
    QList<TransferTaskRow> rows;
    rows.reserve(tasks.size());
    for (const FileTask &task : tasks)
        rows << TransferTaskRow::of(task, now);
    m_model.setRows(rows);
    // Emitted after setRows because countText reads the model's count.
    emit changed();
}

QString TransferTasksState::countText() const { return transferCountText(m_model.count()); }

bool TransferTasksState::canClearFinished() const
{
    // Asks the manager rather than the rows, which don't say whether a task is finished.
    const QList<FileTask> &tasks = FileTaskManager::instance().tasks();
    return std::any_of(tasks.begin(), tasks.end(), [](const FileTask &t) { return isFinished(t.status); });
}

bool TransferTasksState::canClearAll() const { return !FileTaskManager::instance().tasks().isEmpty(); }

QVariantMap TransferTasksState::texts() const
{
    QVariantMap out;
    for (const QString &key : kSheetTextKeys)
        out.insert(key, transferText(key));
    return out;
}

// The rows are not touched here; they change when the manager emits tasksChanged.
void TransferTasksState::clearFinished() { FileTaskManager::instance().clearFinished(); }

void TransferTasksState::clearAll() { FileTaskManager::instance().clearAll(); }

void TransferTasksState::cancel(const QString &taskId) { FileService::instance().cancel(taskId); }

// --- overlay -----------------------------------------------------------------------------------

TransferOverlayState::TransferOverlayState(QObject *parent) : QObject(parent), m_prune(new Timer(this))
{
    connect(&FileTaskManager::instance(), &FileTaskManager::tasksChanged, this, &TransferOverlayState::rebuild);
    // speedLine looks up its "more" text when read, so the view must be told to read it again;
    // rebuild emits changed for that.
    connect(&L10n::instance(), &L10n::languageChanged, this, &TransferOverlayState::rebuild);
    // Runs for as long as this object lives, whether or not the sheet is open. With no tasks the
    // manager is not called.
    connect(m_prune, &Timer::timeout, this, [] {
        if (!FileTaskManager::instance().tasks().isEmpty())
            FileTaskManager::instance().pruneFinished();
    });
    m_prune->start(kPruneIntervalMs);
    rebuild();
}

TransferOverlayState::~TransferOverlayState() = default;

void TransferOverlayState::rebuild()
{
    const FileTask *first = nullptr;
    int active = 0;
    for (const FileTask &task : FileTaskManager::instance().tasks()) {
        if (!isActive(task.status))
            continue;
        ++active;
        // The strict comparison keeps the first listed of two tasks created at the same time.
        // Active tasks created at 40, 20 and 30 show the one from 20, with a count of 3.
        if (!first || task.createdAt < first->createdAt)
            first = &task;
    }
    m_activeCount = active;
    // Without an active task the row stays empty, which makes shown false and hides the card.
    m_row.reset();
    // The speed is fixed at this moment. No timer refreshes it here, so it holds until the next
    // rebuild.
    if (first)
        m_row = TransferTaskRow::of(*first, nowUs());
    emit changed();
}

QVariant TransferOverlayState::progress() const { return m_row ? optionalValue(m_row->displayProgress) : QVariant(); }

QString TransferOverlayState::percentText() const
{
    if (!m_row)
        return {};
    // A preparing task has no display progress, so it shows the dash even if its own progress has
    // a number.
    return m_row->displayProgress ? m_row->percentText : QStringLiteral("—");
}

QString TransferOverlayState::speedLine() const
{
    if (!m_row)
        return {};
    // The shown task is part of the count, hence the minus one: three active tasks give the speed
    // followed by " · +2 more".
    if (m_activeCount > 1)
        return m_row->speedText + QStringLiteral(" · ") + transferMoreText(m_activeCount - 1);
    return m_row->speedText;
}

bool TransferOverlayState::openTaskSheet()
{
    if (m_sheetOpen)
        return false;
    // Set before the view has opened anything, so a second tap in the meantime gets false. Each
    // true must be answered by sheetClosed, or the sheet can't be opened again.
    m_sheetOpen = true;
    emit sheetOpenChanged();
    return true;
}

void TransferOverlayState::sheetClosed()
{
    // A repeated close emits nothing.
    if (!m_sheetOpen)
        return;
    m_sheetOpen = false;
    emit sheetOpenChanged();
}

// --- one message's upload ------------------------------------------------------------------------

UploadTaskWatch::UploadTaskWatch(QObject *parent) : QObject(parent)
{
    connect(&FileTaskManager::instance(), &FileTaskManager::tasksChanged, this, &UploadTaskWatch::follow);
    // Passed straight on as changed: going through follow would find the same task and stay
    // silent, leaving text in the old language.
    connect(&L10n::instance(), &L10n::languageChanged, this, &UploadTaskWatch::changed);
}

void UploadTaskWatch::setMessageId(const QString &id)
{
    if (id == m_messageId)
        return;
    m_messageId = id;
    emit messageIdChanged();
    // Looks the task up at once; otherwise the old message's task would stay until the next task
    // change.
    follow(FileTaskManager::instance().tasks());
}

void UploadTaskWatch::follow(const QList<FileTask> &tasks)
{
    std::optional<FileTask> found;
    // With an empty id nothing is followed, so tasks that carry no message id are not matched by
    // accident.
    if (!m_messageId.isEmpty()) {
        // The newest: a resend of the message is a new task after the old one.
        for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
            if (it->messageId == m_messageId) {
                found = *it;
                break;
            }
        }
    }
    // Compares the whole task, so progress of other tasks causes no signal here, while any
    // difference in this one does. It also covers the case of no task before and none now.
    if (found == m_task)
        return;
    m_task = std::move(found);
    emit changed();
}

// A finished task is still held in m_task, so having a task does not mean that it is active.
bool UploadTaskWatch::active() const { return m_task && isActive(m_task->status); }

bool UploadTaskWatch::checking() const
{
    // The hash is checked in preparing whatever the size: no upload runs yet.
    return m_task && m_task->status == FileTaskStatus::preparing;
}

QVariant UploadTaskWatch::progress() const { return m_task ? optionalValue(m_task->progress()) : QVariant(); }

QString UploadTaskWatch::text() const
{
    if (!m_task)
        return {};
    if (checking())
        return transferText(QStringLiteral("checking"));
    // The looked-up text ends in a space, so a progress of 0.42 reads "Uploading 42%"; without a
    // known progress it ends in "…".
    return transferText(QStringLiteral("uploadRunning")) + transferPercentText(*m_task);
}

// --- a room's uploads ---------------------------------------------------------------------------

RoomUploadsState::RoomUploadsState(QObject *parent) : QObject(parent)
{
    connect(&FileTaskManager::instance(), &FileTaskManager::tasksChanged, this, &RoomUploadsState::rebuild);
}

void RoomUploadsState::setRoomKey(const QString &key)
{
    if (key == m_roomKey)
        return;
    m_roomKey = key;
    emit roomKeyChanged();
    // Replaces the previous room's rows without waiting for a task change.
    rebuild();
}

void RoomUploadsState::rebuild()
{
    QList<TransferTaskRow> rows;
    const qint64 now = nowUs();
    for (const FileTask &task : FileTaskManager::instance().tasks()) {
        // The empty check keeps tasks without a room key from matching while no room is set.
        // Downloads of the same room are left out, and so are uploads that are no longer active.
        if (!m_roomKey.isEmpty() && task.roomKey == m_roomKey && task.type == FileTaskType::upload
            && isActive(task.status))
            rows << TransferTaskRow::of(task, now);
    }
    // Also runs with no rows, which empties the list after the last upload ends or the room key is
    // cleared.
    m_model.setRows(rows);
}

} // namespace pm
