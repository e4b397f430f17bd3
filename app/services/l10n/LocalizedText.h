// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>

namespace pm {

/// One text of a view in the app's three languages.
struct LocalizedText {
    const char *key;
    const char *en;
    const char *zh;
    const char *och;
};

/// The form for a language code ("en", "zh", "och"); any other code gets simplified Chinese, the fallback.
[[nodiscard]] QString pickForLanguage(const QString &language, const char *en, const char *zh, const char *och);

/// The text of key in a view's table, or the key itself when the table has no such row.
template <std::size_t N>
[[nodiscard]] QString lookupText(const LocalizedText (&rows)[N], const QString &key, const QString &language)
{
    for (const LocalizedText &row : rows)
        if (key == QLatin1String(row.key))
            return pickForLanguage(language, row.en, row.zh, row.och);
    return key;
}

} // namespace pm
