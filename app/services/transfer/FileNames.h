// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// The longest file name most file systems take, in UTF-8 bytes.
inline constexpr qsizetype kMaxFileNameBytes = 255;

/// A name from the server or a message made safe to use as one file name in a folder: control
/// characters and < > : " / \ | ? * become "_", surrounding blanks go, and it is cut to
/// kMaxFileNameBytes keeping its extension. None for a name that stays empty or only dots.
[[nodiscard]] std::optional<QString> sanitizeFileName(const QString &name);

} // namespace pm
