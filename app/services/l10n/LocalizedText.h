// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <span>

namespace pm {

/// One text in the app's three languages. A table of them is the one form every text of the app
/// takes: a view's own rows in code, or a data table read into rows (TextTable).
struct LocalizedText {
    const char *key;
    const char *en;
    const char *zh;
    const char *och;
};

/// The form for a language code: "zh" and "och" their own, English for any other code.
[[nodiscard]] QString pickForLanguage(const QString &language, const char *en, const char *zh, const char *och);
[[nodiscard]] inline QString textIn(const LocalizedText &row, const QString &language)
{
    return pickForLanguage(language, row.en, row.zh, row.och);
}

/// The text of key in a table, or the key itself when the table has no such row.
[[nodiscard]] QString lookupText(std::span<const LocalizedText> rows, const QString &key, const QString &language);

/// Every row of a table by its key, for a view that binds `texts.key`.
[[nodiscard]] QVariantMap textMap(std::span<const LocalizedText> rows, const QString &language);

/// The same over several tables, as a view that shows a shared table's texts beside its own: the
/// first table with a key gives its text.
using LocalizedTables = std::initializer_list<std::span<const LocalizedText>>;
[[nodiscard]] QString lookupText(LocalizedTables tables, const QString &key, const QString &language);
[[nodiscard]] QVariantMap textMap(LocalizedTables tables, const QString &language);

} // namespace pm
