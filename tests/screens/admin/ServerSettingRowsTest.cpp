// SPDX-License-Identifier: GPL-3.0-or-later
// The server settings rows: the table, the filter by the server's list, the pairs and the search.
#include "screens/admin/settings/ServerSettingRows.h"
#include "screens/admin/settings/ServerSettingsForm.h"
#include "services/api/info/ServerInfo.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace pm;

namespace {

// Checks the settings table and the functions that narrow, pair and search it, with no server and
// no sign-in. Rows are passed around as pointers to descriptors: rowsForServer picks those a
// server supports, a form hides the ones its current values make pointless, and layoutRows groups
// the rest into lines. The helpers reduce each result to its keys. Expected lists are compared in
// sequence, so moving a row in the table can break several cases.
QStringList keysOf(const QList<const ServerSettingDescriptor *> &rows)
{
    QStringList out;
    for (const ServerSettingDescriptor *r : rows)
        out.append(QLatin1String(r->key));
    return out;
}

// The names are wire names, as a server would announce them, and not the keys of the form.
ServerInfo withSpec(const QStringList &names)
{
    ServerInfo info;
    for (const QString &n : names)
        info.settings_spec.append(ServerSettingSpec{n});
    return info;
}

// The null server leaves the table unfiltered, so only the section and the form's current values
// decide what is returned.
QList<const ServerSettingDescriptor *> visibleIn(SettingsSection section, const ServerSettingsForm &form)
{
    QList<const ServerSettingDescriptor *> out;
    for (const ServerSettingDescriptor *r : rowsForServer(nullptr)) {
        if (r->section == section && form.isVisible(*r, true))
            out.append(r);
    }
    return out;
}

// Applies the same visibility test over all sections before matching, so a hidden row is not found
// even when its title fits. Results keep the table's order.
QStringList searched(const QString &query, const ServerSettingsForm &form, const QString &language = "en")
{
    QStringList out;
    for (const ServerSettingDescriptor *r : rowsForServer(nullptr)) {
        if (form.isVisible(*r, true) && matchesSettingSearch(*r, query, language))
            out.append(QLatin1String(r->key));
    }
    return out;
}

} // namespace

TEST(ServerSettingRows, TheTableHoldsEveryFormValueOnceAndItsWireNames)
{
    const auto table = serverSettingTable();
    ASSERT_EQ(table.size(), 58u);
    QSet<QString> keys;
    int wired = 0;
    for (const ServerSettingDescriptor &row : table) {
        keys.insert(QLatin1String(row.key));
        // wireName may be null, for rows that the server's list does not name.
        wired += row.wireName ? 1 : 0;
        EXPECT_FALSE(row.titleIn("en").isEmpty()) << row.key;
        EXPECT_FALSE(row.titleIn("zh").isEmpty()) << row.key;
        EXPECT_FALSE(row.titleIn("och").isEmpty()) << row.key;
    }
    // As many distinct keys as rows, so no key occurs twice.
    EXPECT_EQ(keys.size(), 58);
    // This leaves 58 - 48 = 10 rows without a wire name; the next case relies on that number.
    EXPECT_EQ(wired, 48);
    // A text value of the form without a row in the table could not be edited on the screen.
    for (const char *key : ServerSettingsForm::kTextKeys)
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    // A wire name need not resemble its key, and several rows may share one, so it cannot be
    // derived from the key.
    EXPECT_EQ(settingWireName("featurePresence"), QStringLiteral("features"));
    EXPECT_EQ(settingWireName("maxStickerPacks"), QStringLiteral("max_sticker_packs_per_user"));
    EXPECT_EQ(settingWireName("rateLimits"), std::nullopt);
}

TEST(ServerSettingRows, TheServersListFiltersOnlyRowsWithAWireName)
{
    EXPECT_EQ(rowsForServer(nullptr).size(), 58);
    // An empty list counts as "not announced" and filters nothing; otherwise such a server would
    // lose its 48 wired rows.
    const ServerInfo empty;
    EXPECT_EQ(rowsForServer(&empty).size(), 58);
    const ServerInfo two = withSpec({"server_name", "features"});
    const QStringList kept = keysOf(rowsForServer(&two));
    // Twenty is the ten rows without a wire name, which stay whatever the list says, plus one row
    // for server_name and nine that share features.
    ASSERT_EQ(kept.size(), 20);
    const QStringList expected{"serverName",           "captchaProvider",    "captchaSiteKey",   "captchaSecret",
                               "defaultJoinTargets",   "emailEnabled",       "verifyEmail",      "emailPassword",
                               "rateLimits",           "featurePrivateChat", "featureGroupChat", "featureGroupCreate",
                               "featureFriendRequest", "featureReadReceipt", "featureForum",     "featureSticker",
                               "featureAnnouncement",  "featurePresence",    "portApi",          "portTcp"};
    EXPECT_EQ(kept, expected);
}

TEST(ServerSettingRows, RowsOfAPairShareALineFrom560AndAHiddenPartnerLeavesTheOtherAlone)
{
    ServerSettingsForm form;
    // The SMTP rows are hidden until e-mail is switched on.
    form.setValue("emailEnabled", true);
    const auto email = visibleIn(SettingsSection::email, form);
    const auto lines = [](const QList<QList<const ServerSettingDescriptor *>> &laid) {
        QList<QStringList> out;
        for (const auto &line : laid)
            out.append(keysOf(line));
        return out;
    };
    // The limit is inclusive: 560 still pairs, 559 puts each row on its own line. emailEnabled and
    // smtpUseSsl have no partner, so they stand alone at both widths.
    EXPECT_EQ(lines(layoutRows(email, 560)),
              (QList<QStringList>{
                  {"emailEnabled"}, {"smtpHost", "smtpPort"}, {"smtpUseSsl"}, {"verifyEmail", "emailPassword"}}));
    EXPECT_EQ(lines(layoutRows(email, 559)),
              (QList<QStringList>{
                  {"emailEnabled"}, {"smtpHost"}, {"smtpPort"}, {"smtpUseSsl"}, {"verifyEmail"}, {"emailPassword"}}));
    // With the image captcha the two key rows are hidden; turnstile brings both back as a pair.
    EXPECT_EQ(keysOf(visibleIn(SettingsSection::general, form)),
              (QStringList{"serverName", "captcha", "captchaProvider"}));
    form.setValue("captchaProvider", "turnstile");
    // 800 is above the pairing limit, so the two rows that have just appeared share the last line.
    EXPECT_EQ(lines(layoutRows(visibleIn(SettingsSection::general, form), 800)).last(),
              (QStringList{"captchaSiteKey", "captchaSecret"}));
}

TEST(ServerSettingRows, SearchMatchesTitlesSectionTitlesAndWordsOfVisibleRows)
{
    ServerSettingsForm form;
    // The SMTP port is missing here because e-mail is off in a fresh form; the same word finds it
    // once the switch is on.
    EXPECT_EQ(searched("port", form), (QStringList{"portApi", "portTcp"}));
    form.setValue("emailEnabled", true);
    // Outer spaces and letter case do not matter to the search.
    EXPECT_EQ(searched("  PORT ", form), (QStringList{"smtpPort", "portApi", "portTcp"}));
    // The word matches the section's title, which brings in its visible rows whatever their own
    // titles say.
    EXPECT_EQ(searched("general", form), (QStringList{"serverName", "captcha", "captchaProvider"}));
    // A row's title in the active language finds it.
    for (const ServerSettingDescriptor &row : serverSettingTable()) {
        for (const QString language : {"en", "zh", "och"}) {
            if (!form.isVisible(row, true))
                continue;
            // The title and the search use the same language; a title in another language is not
            // claimed to match.
            EXPECT_TRUE(matchesSettingSearch(row, row.titleIn(language), language)) << row.key;
        }
    }
    EXPECT_TRUE(searched("nothing like this", form).isEmpty());
}

TEST(ServerSettingRows, SectionsHaveTitlesAndSixHaveDescriptions)
{
    int described = 0;
    for (int i = 0; i < kSettingsSectionCount; ++i) {
        // The cast needs the enumerators to run from 0 without gaps up to kSettingsSectionCount -
        // 1.
        const auto s = SettingsSection(i);
        // Turning a section into its name and back must return the same section, so two sections
        // cannot share a name.
        EXPECT_EQ(settingsSectionNamed(settingsSectionName(s)), s);
        EXPECT_FALSE(settingsSectionTitle(s, "och").isEmpty());
        // A description is optional, while a title is required for each section.
        described += settingsSectionDescription(s, "en") ? 1 : 0;
    }
    EXPECT_EQ(described, 6);
    EXPECT_EQ(settingsSectionName(SettingsSection::rateLimits), QStringLiteral("rateLimits"));
    EXPECT_EQ(settingsSectionTitle(SettingsSection::auth, "zh"), QStringLiteral("认证与令牌"));
}
