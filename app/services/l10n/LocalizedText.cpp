// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalizedText.h"

namespace pm {

// Turns rows of English, Chinese and Och texts into single strings or whole maps for a given
// language code. Any code other than "zh" or "och", the empty one included, yields English.
QString pickForLanguage(const QString &language, const char *en, const char *zh, const char *och)
{
    if (language == QLatin1String("zh"))
        return QString::fromUtf8(zh);
    if (language == QLatin1String("och"))
        return QString::fromUtf8(och);
    return QString::fromUtf8(en);
}

QString lookupText(std::span<const LocalizedText> rows, const QString &key, const QString &language)
{
    for (const LocalizedText &row : rows)
        if (key == QLatin1String(row.key))
            return textIn(row, language);
    // A missing key comes back as the text itself, so the gap shows on screen instead of a blank.
    return key;
}

QVariantMap textMap(std::span<const LocalizedText> rows, const QString &language)
{
    QVariantMap out;
    for (const LocalizedText &row : rows)
        out.insert(QString::fromLatin1(row.key), textIn(row, language));
    return out;
}

QString lookupText(LocalizedTables tables, const QString &key, const QString &language)
{
    // Tables are searched in order and the first match wins, so an earlier table overrides a later
    // one.
    for (std::span<const LocalizedText> rows : tables)
        for (const LocalizedText &row : rows)
            if (key == QLatin1String(row.key))
                return textIn(row, language);
    return key;
}

QVariantMap textMap(LocalizedTables tables, const QString &language)
{
    QVariantMap out;
    // The contains() check keeps the first row for a key, so this map agrees with lookupText()
    // over the same tables.
    for (std::span<const LocalizedText> rows : tables)
        for (const LocalizedText &row : rows)
            if (const QString key = QString::fromLatin1(row.key); !out.contains(key))
                out.insert(key, textIn(row, language));
    return out;
}

} // namespace pm
