// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm {

/// A picked group picture's bytes, or none when it is no regular file, is empty, is larger than
/// limit (when the server has one), or does not decode as a picture. The size is checked first
/// and the decode before the whole file is read; the work runs on a worker thread.
QCoro::Task<std::optional<QByteArray>> readGroupAvatarFile(QString path, std::optional<qint64> limit);

/// The same checks done in place (the worker's part).
[[nodiscard]] std::optional<QByteArray> readGroupAvatarFileNow(const QString &path, std::optional<qint64> limit);

} // namespace pm
