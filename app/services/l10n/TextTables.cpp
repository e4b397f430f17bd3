// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextTables.h"

#include "core/Json.h"
#include "core/Log.h"

#include <QFile>

namespace pm {

// Reads key-to-text tables out of JSON and answers lookups from them. Both table accessors go
// through load, which hands the resource's bytes to fromJson, and fromJson fills the strings,
// rows, index and key order together. Both lookups at the end use find and differ in the fallback:
// lookupText gives back the key, apiErrorMessage the server's message.
TextTable TextTable::fromJson(const QByteArray &text, const QString &keyField, const QString &name)
{
    TextTable table;
    QString error;
    const auto parsed = json::parse(QByteArrayView(text), &error);
    if (!parsed || !parsed->is_array()) {
        appLogger().error(QStringLiteral("TextTable.load failed: ") + name,
                          error.isEmpty() ? QStringLiteral("not a JSON array") : error);
        return table;
    }
    const std::string key = json::toStd(keyField);
    for (const Json &row : *parsed) {
        const auto k = row.is_object() ? json::string(row, key) : std::nullopt;
        const auto en = row.is_object() ? json::string(row, "en") : std::nullopt;
        const auto zh = row.is_object() ? json::string(row, "zh") : std::nullopt;
        const auto och = row.is_object() ? json::string(row, "och") : std::nullopt;
        // A row counts only when it is complete: one missing form drops the whole row, and reading
        // goes on with the next.
        if (!k || !en || !zh || !och) {
            appLogger().error(QStringLiteral("TextTable.load: skipping a malformed row of ") + name,
                              json::dumpString(row));
            continue;
        }
        // The first row with a key wins; a later one is logged and left out.
        if (table.m_index.contains(*k)) {
            appLogger().error(QStringLiteral("TextTable.load: duplicate key in ") + name, *k);
            continue;
        }
        const qsizetype first = table.m_strings.size();
        // The order here is the order at() relies on below: the second accepted row has first = 4,
        // so its key is string 4 and its och form string 7. The rows hold bare pointers into these
        // buffers, so the strings must stay unmodified as long as the table lives.
        for (const QString *s : {&*k, &*en, &*zh, &*och})
            table.m_strings.append(s->toUtf8());
        const auto at = [&](qsizetype i) { return table.m_strings.at(first + i).constData(); };
        // Taken before the push_back, so the size is the position the new row gets.
        table.m_index.insert(*k, qsizetype(table.m_rows.size()));
        table.m_rows.push_back(LocalizedText{at(0), at(1), at(2), at(3)});
        table.m_order.append(*k);
    }
    return table;
}

TextTable TextTable::load(const QString &resource, const QString &keyField)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        appLogger().error(QStringLiteral("TextTable.load failed: ") + resource, file.errorString());
        return {};
    }
    return fromJson(file.readAll(), keyField, resource);
}

const TextTable &TextTable::serverErrors()
{
    // Read on the first call and kept until the program ends; a load that failed stays an empty
    // table and is not tried again.
    static const TextTable table = load(QStringLiteral(":/Pellmar/l10n/server_errors.json"), QStringLiteral("code"));
    return table;
}

const TextTable &TextTable::settingsTexts()
{
    static const TextTable table = load(QStringLiteral(":/Pellmar/l10n/settings_texts.json"), QStringLiteral("key"));
    return table;
}

const LocalizedText *TextTable::find(const QString &key) const
{
    // The pointer leads into m_rows and is good only while the table lives; null means an unknown
    // key.
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_rows[std::size_t(it.value())];
}

QString lookupText(const TextTable &table, const QString &key, const QString &language)
{
    const LocalizedText *row = table.find(key);
    return row ? textIn(*row, language) : key;
}

QString apiErrorMessage(const QString &code, const QString &message, const QString &language)
{
    // Without this test the empty code would count as "any other code" and pick English.
    if (language.isEmpty())
        return message;
    const LocalizedText *row = TextTable::serverErrors().find(code);
    return row ? textIn(*row, language) : message;
}

} // namespace pm
