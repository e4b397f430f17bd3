// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// MIME type of a file-name extension (without the dot, any case) from the standard table.
[[nodiscard]] std::optional<QString> mimeTypeForExtension(const QString &extension);
/// MIME type guessed from a file name's last extension.
[[nodiscard]] std::optional<QString> mimeTypeForFileName(const QString &fileName);

} // namespace pm
