// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsSchema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pm::settingsschema {

struct SettingsSearchHit {
    const SettingsSchemaCategory *category = nullptr;
    const SettingsSchemaItem *item = nullptr;
};

/// Extra words looked for in item keys when the whole query is one of these.
[[nodiscard]] QStringList settingsSearchSynonyms(const QString &normalisedQuery);

/// The lower-cased text a query is looked for in: title, key, category title, description and
/// option labels, each followed by a line break, in the window's language.
[[nodiscard]] QString settingSearchText(const SettingsSchemaCategory &category, const SettingsSchemaItem &item);

/// Every top-level item whose text holds the trimmed, lower-cased query, or whose key holds a
/// synonym of the whole query; hidden items included, in schema order. A blank query finds nothing.
[[nodiscard]] QList<SettingsSearchHit> searchSettings(const QString &query);

} // namespace pm::settingsschema
