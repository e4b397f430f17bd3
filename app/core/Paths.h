// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pm::paths {

/// Every file the program writes lives below these folders. With a home set
/// (PELLMAR_HOME or --home DIR) they all sit under that one folder instead of
/// the platform's standard locations, so tests and extra profiles stay apart.
void setHome(const QString &dir);
[[nodiscard]] QString home(); // empty when the standard locations are used

/// Reads --home DIR / --home=DIR from the arguments, else PELLMAR_HOME; returns what it chose.
QString configureFromArguments(const QStringList &arguments);

[[nodiscard]] QString appSupportDir(); // preferences, databases, registries
[[nodiscard]] QString cacheDir();      // file and sticker caches
[[nodiscard]] QString tempDir();
[[nodiscard]] QString downloadsDir();
[[nodiscard]] QString documentsDir();

/// From here on every folder and file the process makes is its user's alone (0700, 0600), whatever
/// umask it was started with; the profile's folders and the support files made before are
/// tightened to match. Called once at start, before any thread runs.
void keepFilesPrivate();

/// Joins a path below appSupportDir() and makes sure the parent exists.
[[nodiscard]] QString supportFile(const QString &name);

} // namespace pm::paths
