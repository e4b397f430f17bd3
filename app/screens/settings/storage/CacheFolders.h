// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pm::cachefolders {

/// Why a folder that an owner reported may not be emptied, or none when it may: an empty or
/// relative path, a link, something that is no folder, or a folder of another user. A folder that
/// does not exist yet may be (there is nothing in it).
[[nodiscard]] std::optional<QString> refusalOf(const QString &root);

struct Leftover {
    int files = 0;
    qint64 bytes = 0;
};

/// The regular files still below root (links neither counted nor followed), leaving out the
/// names that start with one of keptPrefixes: what a clear did not delete.
[[nodiscard]] Leftover leftoverBelow(const QString &root, const QStringList &keptPrefixes = {});

} // namespace pm::cachefolders
