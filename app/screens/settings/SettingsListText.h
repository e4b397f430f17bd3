// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/IpOverride.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pm::settingsschema {

/// The pieces of a list typed one per line (commas also separate), trimmed, blanks dropped.
[[nodiscard]] QStringList splitListText(const QString &text);

/// One override address: "1.2.3.4", "1.2.3.4:443", "::1", "[::1]" or "[::1]:443"; ports 1 to 65535.
[[nodiscard]] std::optional<IpOverrideEntry> parseIpOverrideEntry(const QString &piece);
/// The form parseIpOverrideEntry reads back: IPv6 in brackets when a port follows.
[[nodiscard]] QString formatIpOverrideEntry(const IpOverrideEntry &entry);

struct IpOverrideEntriesText {
    QList<IpOverrideEntry> entries;
    /// The first piece that is no address; the list is then refused as a whole.
    std::optional<QString> rejected;
};
[[nodiscard]] IpOverrideEntriesText parseIpOverrideEntries(const QString &text);

} // namespace pm::settingsschema
