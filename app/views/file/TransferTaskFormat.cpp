// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferTaskFormat.h"

#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"

#include <cmath>

namespace pm {

namespace {
// Turns one transfer task into the strings and numbers that the transfer views show, and holds
// their translated texts. The functions keep no state: the results depend on the task, the time
// passed in and, for the texts, the current language of L10n. Status texts go from the task to a
// key and from the key to the table, so each status key must have an entry here.
const LocalizedText kTexts[] = {
    {"sheetTitle", "Transfer tasks", "传输任务", "傳輸之事"},
    {"clearFinished", "Clear finished", "清除已完成", "清除既成者"},
    {"clearAll", "Clear all", "清空全部", "盡清諸務"},
    {"empty", "No tasks yet", "暂无任务", "今無任務"},
    {"preparing", "Preparing", "准备中", "備之"},
    {"uploading", "Uploading", "上传中", "上傳中"},
    {"downloading", "Downloading", "下载中", "下載中"},
    {"completed", "Completed", "已完成", "已成"},
    {"failed", "Failed", "失败", "敗矣"},
    {"failureLine", "Transfer failed. Check your connection and try again.", "传输失败，请检查网络后重试",
     "傳輸失敗，檢查下網絡再試"},
    {"checking", "Checking instant upload...", "秒传检查中...", "秒傳查驗中……"},
    {"uploadRunning", "Uploading ", "上传中 ", "上傳中 "},
    {"cancel", "Cancel", "取消", "罷"},
    {"more", "+%1 more", "另有 %1 项", "另有 %1 項"},
    {"count", "(%1 tasks in total)", "共 %1 项", "凡 %1 項"},
};
} // namespace

std::optional<double> transferDisplayProgress(const FileTask &task)
{
    if (task.status == FileTaskStatus::preparing)
        return std::nullopt;
    return task.progress();
}

QString transferPercentText(const FileTask &task)
{
    // This reads the task's own progress, not the display progress, so preparing alone does not
    // hide the number.
    const std::optional<double> p = task.progress();
    if (!p)
        return QStringLiteral("…");
    // Rounds to the nearest whole number: 0.426 gives "43%", and 0.996 already gives "100%" before
    // the transfer is complete.
    return QString::number(std::lround(*p * 100)) + QLatin1Char('%');
}

QString transferDetailPercentText(const FileTask &task)
{
    const std::optional<double> p = transferDisplayProgress(task);
    if (!p)
        return QStringLiteral("—");
    // The decimal keeps the last stretch visible: 0.996 gives "99.6%".
    return QString::number(*p * 100, 'f', 1) + QLatin1Char('%');
}

double averageTransferSpeed(const FileTask &task, qint64 nowUs)
{
    // Both times are in microseconds, and the division drops a partial millisecond. With 2500900
    // µs elapsed, wholeMs is 2500 and seconds 2.5, so 5000 bytes give 2000 B/s. A zero or negative
    // span gives 0 instead of a division by zero.
    const qint64 wholeMs = (nowUs - task.createdAt) / 1000;
    const double seconds = double(wholeMs) / 1000.0;
    return seconds > 0 ? double(task.transferredBytes) / seconds : 0.0;
}

QString transferSpeedText(double speed)
{
    // Units step by 1024, and the unit is chosen before rounding: 1536 gives "1.5 KB/s", while
    // 1048575 still gives "1024.0 KB/s".
    if (speed < 1024)
        return QString::number(speed, 'f', 0) + QStringLiteral(" B/s");
    if (speed < 1048576)
        return QString::number(speed / 1024, 'f', 1) + QStringLiteral(" KB/s");
    if (speed < 1073741824)
        return QString::number(speed / 1048576, 'f', 1) + QStringLiteral(" MB/s");
    return QString::number(speed / 1073741824, 'f', 1) + QStringLiteral(" GB/s");
}

QString transferAmountText(const FileTask &task)
{
    // A total of zero or less counts as unknown.
    if (task.totalBytes < 1)
        return formatBytes(task.transferredBytes);
    return formatBytes(task.transferredBytes) + QStringLiteral(" / ") + formatBytes(task.totalBytes);
}

QString transferStatusKey(const FileTask &task)
{
    switch (task.status) {
    case FileTaskStatus::preparing: return QStringLiteral("preparing");
    case FileTaskStatus::transferring:
        return task.type == FileTaskType::upload ? QStringLiteral("uploading") : QStringLiteral("downloading");
    case FileTaskStatus::completed: return QStringLiteral("completed");
    case FileTaskStatus::failed: return QStringLiteral("failed");
    }
    // Reached only by a status value outside the cases above.
    return QStringLiteral("failed");
}

QString transferText(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }

QString transferStatusText(const FileTask &task) { return transferText(transferStatusKey(task)); }

QString transferMoreText(int n) { return transferText(QStringLiteral("more")).arg(n); }

QString transferCountText(int n) { return transferText(QStringLiteral("count")).arg(n); }

} // namespace pm
