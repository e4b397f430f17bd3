// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace pm::settingsschema {

/// The kind of control of an item; `custom` picks its tile by the item's key.
enum class SettingType { switchSetting, dropdown, radio, navigation, slider, custom };

/// The page's categories, in page order.
enum class SettingCategory { appearance, notifications, connection, storage, security, drafts, about };

struct SettingsOption {
    QString value;    // what is stored
    QString labelKey; // text key of the shown label
};

struct SettingsSchemaItem {
    QString key;
    QString titleKey;
    std::optional<QString> descKey;
    SettingType type = SettingType::custom;
    /// bool, qint64, double or QString; invalid for items that store structured data, read
    /// another source, or store nothing.
    QVariant defaultValue;
    std::optional<QList<SettingsOption>> options;
    std::optional<QList<SettingsSchemaItem>> children;
    std::optional<char16_t> icon;
};

struct SettingsSchemaCategory {
    SettingCategory category;
    QString titleKey;
    char16_t icon;
    QList<SettingsSchemaItem> items;
};

/// Mobile-only items stay in the schema; this build never lists them.
inline constexpr bool kShowMobileOnlyItems = false;

/// The seven categories with every user setting, in page order.
[[nodiscard]] const QList<SettingsSchemaCategory> &settingsSchema();
/// Whether a category list shows the item on this platform.
[[nodiscard]] bool settingsItemVisible(const SettingsSchemaItem &item);
/// The item of that key (children included), or null.
[[nodiscard]] const SettingsSchemaItem *findItem(const QString &key);
/// The category that holds an item key, top-level items only.
[[nodiscard]] std::optional<SettingCategory> categoryOf(const QString &key);
[[nodiscard]] const SettingsSchemaCategory &categoryEntry(SettingCategory category);

/// A text key in the window's language; the key itself when it has no text.
[[nodiscard]] QString settingsText(const QString &key);
/// A category title key in the window's language; an unlisted key comes back unchanged.
[[nodiscard]] QString settingsCategoryTitle(const QString &titleKey);

/// The keys that tiles write besides the item keys.
inline const QString kBackgroundImagePathKey = QStringLiteral("backgroundImagePath");
inline const QString kCustomColorsKey = QStringLiteral("customColors");
inline const QString kCustomFontNameKey = QStringLiteral("customFontName");

} // namespace pm::settingsschema

namespace pm::settingsschema {
/// The shown label of an option; the search engines show their own names.
[[nodiscard]] QString optionLabel(const SettingsSchemaItem &item, const SettingsOption &option);
} // namespace pm::settingsschema
