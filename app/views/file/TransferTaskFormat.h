// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/FileTask.h"

#include <QString>

#include <optional>

// The values every transfer view derives from one task.
namespace pm {

/// None while preparing; else the task's progress (none while its size is unknown).
[[nodiscard]] std::optional<double> transferDisplayProgress(const FileTask &task);
/// "…" without a progress, else the rounded percentage and "%".
[[nodiscard]] QString transferPercentText(const FileTask &task);
/// "—" without a display progress, else the percentage with one decimal and "%".
[[nodiscard]] QString transferDetailPercentText(const FileTask &task);
/// Bytes per second averaged from the creation up to nowUs; 0 before a whole millisecond passed.
[[nodiscard]] double averageTransferSpeed(const FileTask &task, qint64 nowUs);
[[nodiscard]] QString transferSpeedText(double bytesPerSecond);
/// The received bytes alone while the total is unknown, else "sent / total".
[[nodiscard]] QString transferAmountText(const FileTask &task);
/// The key of the status text: preparing, uploading, downloading, completed or failed.
[[nodiscard]] QString transferStatusKey(const FileTask &task);
/// The status text in the window's language.
[[nodiscard]] QString transferStatusText(const FileTask &task);
/// A text of the transfer views in the window's language.
[[nodiscard]] QString transferText(const QString &key);
/// "+1 more" and the like, for n further active tasks.
[[nodiscard]] QString transferMoreText(int n);
[[nodiscard]] QString transferCountText(int n);

} // namespace pm
