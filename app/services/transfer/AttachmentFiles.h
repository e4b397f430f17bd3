// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pm {

/// The size of a regular file (links followed), by stat; none for anything else: missing, a
/// folder, a FIFO, a device or a socket, whose reading could block or never end.
[[nodiscard]] std::optional<qint64> regularFileSize(const QString &path);

/// The first maxBytes bytes of a regular file (all of a smaller one); none when it is no regular
/// file or cannot be read. The check is made on the opened file, so a swap after a stat cannot
/// slip a FIFO in.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);

} // namespace pm
