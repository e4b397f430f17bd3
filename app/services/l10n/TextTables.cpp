// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextTables.h"

#include "core/Json.h"
#include "core/Log.h"
#include "services/l10n/AppLocalizations.h"

#include <QFile>

namespace pm {

TextTable TextTable::fromJson(const QByteArray &text, const QString &keyField, const QString &name)
{
    TextTable table;
    QString error;
    const auto parsed = json::parse(QByteArrayView(text), &error);
    if (!parsed || !parsed->is_array()) {
        appLogger().error(QStringLiteral("TextTable.load failed: ") + name, error.isEmpty() ? QStringLiteral("not a JSON array") : error);
        return table;
    }
    const std::string key = json::toStd(keyField);
    for (const Json &row : *parsed) {
        const auto k = row.is_object() ? json::string(row, key) : std::nullopt;
        const auto en = row.is_object() ? json::string(row, "en") : std::nullopt;
        const auto zh = row.is_object() ? json::string(row, "zh") : std::nullopt;
        const auto och = row.is_object() ? json::string(row, "och") : std::nullopt;
        if (!k || !en || !zh || !och) {
            appLogger().error(QStringLiteral("TextTable.load: skipping a malformed row of ") + name, json::dumpString(row));
            continue;
        }
        if (table.m_rows.contains(*k)) {
            appLogger().error(QStringLiteral("TextTable.load: duplicate key in ") + name, *k);
            continue;
        }
        table.m_rows.insert(*k, TriText{*en, *zh, *och});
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
    static const TextTable table = load(QStringLiteral(":/Pellmar/l10n/server_errors.json"), QStringLiteral("code"));
    return table;
}

const TextTable &TextTable::settingsTexts()
{
    static const TextTable table = load(QStringLiteral(":/Pellmar/l10n/settings_texts.json"), QStringLiteral("key"));
    return table;
}

const TriText *TextTable::find(const QString &key) const
{
    auto it = m_rows.constFind(key);
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

QString apiErrorMessage(const AppLocalizations *localizations, const QString &code, const QString &message)
{
    if (!localizations)
        return message;
    const TriText *row = TextTable::serverErrors().find(code);
    return row ? localizations->pick(row->en, row->zh, row->och) : message;
}

QString settingsText(const AppLocalizations *localizations, const QString &key)
{
    const TriText *row = TextTable::settingsTexts().find(key);
    if (!row)
        return key;
    return pickText(localizations, row->en, row->zh, row->och);
}

} // namespace pm
