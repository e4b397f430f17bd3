// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace pm::fontcatalog {

inline const QString kSystemDefault = QStringLiteral("System Default");
inline const QString kNotoSansSc = QStringLiteral("Noto Sans SC");
inline const QString kCustom = QStringLiteral("__custom__");

/// The installed families, sorted and without duplicates; built once per run.
[[nodiscard]] const QStringList &systemFontNames();
/// "System Default", "Noto Sans SC", "__custom__", then systemFontNames().
[[nodiscard]] const QStringList &fontChoices();
/// The folders fonts are installed in: the user's and the system's.
[[nodiscard]] QStringList fontFolders();
/// Tests put their own font files in a folder of their own; empty: fontFolders() again.
void setFontFoldersForTests(const QStringList &folders);
/// The .ttf and .otf files of the font folders by their base name, as they are now.
[[nodiscard]] QHash<QString, QString> installedFontFiles();

/// Makes a stored font value usable and answers the family views draw with: none for the
/// system default and for a name that is neither an installed family nor an installed file.
/// A file's family is also found under the file's name, which is what the settings store.
/// A name is never read as a path: only files found in the font folders are loaded.
[[nodiscard]] std::optional<QString> loadFontFamily(const QString &name);

/// Old stored values written back in their current form ("noto", "system"), else none.
[[nodiscard]] std::optional<QString> migratedFontValue(const QString &stored);
/// What the chooser shows for a choice in the window's language.
[[nodiscard]] QString fontChoiceLabel(const QString &choice);

} // namespace pm::fontcatalog
