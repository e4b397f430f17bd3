// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pm::files {

/// "<path><tag>-<UTC time>", with "-2", "-3" ... added while that name is taken.
[[nodiscard]] QString asideName(const QString &path, const QString &tag);

/// Moves a file the program could not use out of the way, as asideName(path, tag), so that nothing
/// writes over it. Answers the new path, empty when it could not be moved (the file stays as it is).
QString setAside(const QString &path, const QString &tag);

/// Keeps a copy as asideName(path, tag) and leaves the file where it is; empty when that failed.
QString keepCopy(const QString &path, const QString &tag);

} // namespace pm::files
