// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace pm {

struct ServerInfo;

/// The sections of the server settings editor, in the order of its rail and picker.
enum class SettingsSection {
    general,
    messages,
    files,
    groups,
    stickers,
    features,
    email,
    proxy,
    auth,
    rateLimits,
    limits,
    serverInfo
};
inline constexpr int kSettingsSectionCount = 12;

/// How a row edits its value.
enum class SettingEditor { text, number, limit, toggle, choice, segmented, readOnly, sharedToken };

/// When a row shows; evaluated against the form each time the view is built.
enum class SettingVisibility { always, thirdPartyCaptcha, emailEnabled, reverseProxyEnabled, infoLoaded };

/// One row of the editor, described once; the views, the search, the filter by the server's
/// list and the save all work from the table of these.
struct ServerSettingDescriptor {
    const char *key;
    SettingsSection section;
    LocalizedText title;     // its key is the row's key
    LocalizedText help;      // en is empty for a row without a help line
    const char *searchWords; // comma separated, lower case
    const char *wireName;    // the server's name of the setting; nullptr: never filtered out
    const char *pairGroup;   // nullptr: always on a line of its own
    SettingVisibility visibleWhen;
    SettingEditor editor;
    qint64 minimum = 0;            // number and limit rows
    const char *options = nullptr; // choice and segmented rows, comma separated
    const char *icon = nullptr;    // a MaterialIcons name
    int minLines = 1;
    int maxLines = 1;
    bool secret = false;
    bool capitals = false;
    bool monospace = false;

    [[nodiscard]] QString titleIn(const QString &language) const { return textIn(title, language); }
    [[nodiscard]] QString helpIn(const QString &language) const;
    [[nodiscard]] QStringList words() const;
    [[nodiscard]] QStringList optionList() const;
};

/// The 58 rows in table order.
[[nodiscard]] std::span<const ServerSettingDescriptor> serverSettingTable();
[[nodiscard]] const ServerSettingDescriptor *settingDescriptor(const QString &key);
/// The rows the server offers: all of them without loaded info or with an empty settings_spec;
/// otherwise those without a wire name and those settings_spec lists.
[[nodiscard]] QList<const ServerSettingDescriptor *> rowsForServer(const ServerInfo *info);
/// The 48 wire names by row key (the nine feature rows all map to "features").
[[nodiscard]] std::optional<QString> settingWireName(const QString &key);

[[nodiscard]] QString settingsSectionName(SettingsSection section); // its member name, "rateLimits"
[[nodiscard]] std::optional<SettingsSection> settingsSectionNamed(const QString &name);
[[nodiscard]] QString settingsSectionTitle(SettingsSection section, const QString &language);
/// None for the six sections without one.
[[nodiscard]] std::optional<QString> settingsSectionDescription(SettingsSection section, const QString &language);
[[nodiscard]] const char *settingsSectionIcon(SettingsSection section);

/// The rows of one line of a section card: two rows of one pair group that follow each other share
/// a line when the card is at least kPairMinWidth wide; every other row stands alone.
inline constexpr double kPairMinWidth = 560;
[[nodiscard]] QList<QList<const ServerSettingDescriptor *>>
layoutRows(const QList<const ServerSettingDescriptor *> &visible, double width);

/// Rows whose title, section title or a search word holds the trimmed, lower-cased query.
[[nodiscard]] bool matchesSettingSearch(const ServerSettingDescriptor &row, const QString &query,
                                        const QString &language);

} // namespace pm
