// SPDX-License-Identifier: GPL-3.0-or-later
// The settings schema against the store's key table, its texts and its search.
#include "screens/settings/SettingsSchema.h"
#include "TestApp.h"
#include "screens/settings/SettingsSearch.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/l10n/TextTables.h"
#include "services/settings/SettingsKeys.h"

#include <QSet>

// Holds the settings schema against the tables it has to agree with: the store's keys and
// defaults, the text tables and the search. allKeys() flattens the schema and findItem() leads
// back from a key to its item, so most checks walk keys instead of the nested lists. Tests that
// compare shown texts choose a language first. Several checks pin exact counts and orders, so
// adding or moving a setting means updating them along with the schema.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using namespace pm::settingsschema;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Lists the keys in schema order, each item followed directly by its children. It goes one level
// deep: children of children are not visited.
QStringList allKeys()
{
    QStringList keys;
    for (const SettingsSchemaCategory &c : settingsSchema())
        for (const SettingsSchemaItem &i : c.items) {
            keys.append(i.key);
            // `children` is optional, and an item without any is treated as having an empty list.
            for (const SettingsSchemaItem &child : i.children.value_or(QList<SettingsSchemaItem>{}))
                keys.append(child.key);
        }
    return keys;
}

TEST(SettingsSchema, SevenCategoriesInOrderWithSixtyNineItemsTwoChildrenAndNoDuplicateKey)
{
    const QList<SettingsSchemaCategory> &schema = settingsSchema();
    // Stops the test here if the size is off, because `titles` and the last checks are indexed by
    // these positions.
    ASSERT_EQ(schema.size(), 7);
    const QStringList titles{u("settingsCategoryAppearance"), u("settingsCategoryNotifications"),
                             u("settingsCategoryConnection"), u("settingsCategoryStorage"),
                             u("settingsCategorySecurity"),   u("settingsCategoryDrafts"),
                             u("settingsCategoryAbout")};
    int items = 0;
    int children = 0;
    for (int i = 0; i < schema.size(); ++i) {
        // A category's enum value has to be its place in the schema.
        EXPECT_EQ(int(schema.at(i).category), i);
        EXPECT_EQ(schema.at(i).titleKey, titles.at(i));
        items += int(schema.at(i).items.size());
        for (const SettingsSchemaItem &item : schema.at(i).items)
            children += int(item.children.value_or(QList<SettingsSchemaItem>{}).size());
    }
    // Children are counted apart, so allKeys() gives 69 + 2 = 71 keys.
    EXPECT_EQ(items, 69);
    EXPECT_EQ(children, 2);
    const QStringList keys = allKeys();
    // A set keeps a repeated key once, so it would come out smaller than the list if two items
    // shared a key.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(schema.at(0).items.first().key, u("language"));
    EXPECT_EQ(schema.at(6).items.last().key, u("permissionStatus"));
}

// The default an item states is the one every reader of its key passes to the store.
TEST(SettingsSchema, DefaultsAgreeWithTheStoresKeyTable)
{
    // The store's keys with their fallback values, gathered first so that each item can be looked
    // up by its key.
    QHash<QString, QVariant> table;
    for (const settings::SettingInfo &info : settings::all())
        table.insert(info.key.toString(), info.fallback);
    // Items whose value is never read under their key.
    const QStringList notStored{u("chatNotifications"), u("biometricUnlock")};
    int compared = 0;
    for (const QString &key : allKeys()) {
        const SettingsSchemaItem *item = findItem(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        // An item that states no default has nothing to compare.
        if (!item->defaultValue.isValid() || notStored.contains(key))
            continue;
        ASSERT_TRUE(table.contains(key)) << key.toStdString();
        // The types are compared separately because QVariant calls numbers of different types
        // equal: an int 1 and a double 1.0 would pass the value check below.
        EXPECT_EQ(item->defaultValue.metaType(), table.value(key).metaType()) << key.toStdString();
        EXPECT_EQ(item->defaultValue, table.value(key)) << key.toStdString();
        ++compared;
    }
    // Guards against the loop skipping more than it should: if items lost their defaults, the
    // checks above would pass with nothing compared.
    EXPECT_EQ(compared, 53);
    // The keys the tiles write besides the items.
    for (const QString &key : {kBackgroundImagePathKey, kCustomFontNameKey})
        EXPECT_TRUE(table.contains(key)) << key.toStdString();
    EXPECT_EQ(settings::customColors, kCustomColorsKey);
}

TEST(SettingsSchema, TheSixMobileItemsAreHiddenAndEveryOtherIsShown)
{
    QStringList hidden;
    for (const SettingsSchemaCategory &c : settingsSchema())
        for (const SettingsSchemaItem &i : c.items)
            if (!settingsItemVisible(i))
                hidden.append(i.key);
    // The list is in schema order and covers the items of the categories, not their children.
    EXPECT_EQ(hidden,
              (QStringList{u("notificationLevel"), u("lockscreenReply"), u("showOnLockScreen"),
                           u("builtInKeyboardMode"), u("linkOpenMode"), u("permissionStatus")}));
}

TEST(SettingsTexts, EveryTextKeyOfTheSchemaHasItsThreeTexts)
{
    const TextTable &table = TextTable::settingsTexts();
    for (const SettingsSchemaCategory &c : settingsSchema()) {
        EXPECT_NE(table.find(c.titleKey), nullptr) << c.titleKey.toStdString();
        for (const QString &key : allKeys()) {
            const SettingsSchemaItem *i = findItem(key);
            EXPECT_NE(table.find(i->titleKey), nullptr) << i->titleKey.toStdString();
            // A description is optional, but one that is named must have its text.
            if (i->descKey) {
                EXPECT_NE(table.find(*i->descKey), nullptr) << i->descKey->toStdString();
            }
            for (const SettingsOption &o : i->options.value_or(QList<SettingsOption>{})) {
                // The labels of the search engines need no entry in the text table, so they are
                // left out here.
                if (key != u("browserSearchEngine")) {
                    EXPECT_NE(table.find(o.labelKey), nullptr) << o.labelKey.toStdString();
                }
            }
        }
    }
}

// Takes one item per case and compares its title, or the label of one of its options, with the
// text expected in that language.
TEST(SettingsTexts, TitlesAndLabelsInEachLanguage)
{
    struct Case {
        const char *language;
        const char *key;
        const char *option; // none: the item's title
        const char *shown;
    };
    for (const Case &c : {
             Case{"en", "language", "zh", "简体中文"},
             Case{"zh", "language", "zh", "简体中文"},
             Case{"och", "language", "zh", "簡體中文"},
             Case{"och", "language", "och", "文言（華夏）"},
             Case{"zh", "theme", "dark", "深色"},
             Case{"och", "theme", "dark", "深色"},
             Case{"en", "browserSearchEngine", "duckduckgo", "DuckDuckGo"},
             Case{"zh", "browserSearchEngine", "baidu", "百度"},
             Case{"en", "localStorage", nullptr, "Local storage"},
             Case{"zh", "localStorage", nullptr, "本地存储"},
             Case{"och", "localStorage", nullptr, "本地儲存"},
             Case{"en", "savedRsaKeysSecurity", nullptr, "RSA Key Management"},
         }) {
        // Lives for one pass of the loop, so each case is read in its own language.
        test::ScopedLanguage language(c.language);
        const SettingsSchemaItem *item = findItem(u(c.key));
        ASSERT_NE(item, nullptr);
        // Begins as the title and is replaced when the named option is found. If no option has
        // that value the title stays, and the comparison fails.
        QString shown = settingsText(item->titleKey);
        if (c.option) {
            for (const SettingsOption &o : *item->options)
                if (o.value == u(c.option))
                    shown = optionLabel(*item, o);
        }
        EXPECT_EQ(shown, u(c.shown)) << c.language << " " << c.key;
    }
    test::ScopedLanguage language("och");
    EXPECT_EQ(settingsCategoryTitle(u("settingsCategoryAbout")), u("本"));
    EXPECT_EQ(settingsCategoryTitle(u("settingsCategoryAppearance")), u("觀"));
    // This key names the title of an item and not of a category, so it comes back unchanged.
    EXPECT_EQ(settingsCategoryTitle(u("settingsLanguageTitle")), u("settingsLanguageTitle"));
    // A key without a text is shown as it is, not as an empty string.
    EXPECT_EQ(settingsText(u("noSuchKey")), u("noSuchKey"));
}

// Reduces the hits to their keys and keeps the order in which the search returned them.
QStringList hitKeys(const char *query)
{
    QStringList keys;
    for (const SettingsSearchHit &hit : searchSettings(QString::fromUtf8(query)))
        keys.append(hit.item->key);
    return keys;
}

TEST(SettingsSearch, QueriesFindTheirItemsInSchemaOrder)
{
    struct Case {
        const char *language;
        const char *query;
        QStringList keys;
    };
    // Blanks around a query are ignored and so is case: "  Dark " finds the label "Dark", and
    // "ipoverride" finds the three keys that begin with ipOverride. An empty or blank query finds
    // nothing, not everything.
    const QList<Case> cases{
        // The label "Dark" by text, and the theme keys through the synonym.
        {"en", "  Dark ", {u("theme"), u("themeColor"), u("customTheme")}},
        {"en", "声音", {u("chatVoiceButtonInInputBar"), u("notificationSound")}},
        {"zh", "声音", {u("chatVoiceButtonInInputBar"), u("notificationSound")}},
        {"en", "ipoverride", {u("ipOverrideMode"), u("ipOverrideDomains"), u("ipOverrideEntries")}},
        {"en", "隐私", {}},
        // A hidden item is found like the others.
        {"en", "User-Agent", {u("browserUserAgent")}},
        // Synonyms count for the whole query only.
        {"en", "dark mode", {}},
        {"en", "   ", {}},
        {"en", "", {}},
        {"en", "localstorage", {u("localStorage")}},
        {"zh", "草稿", {u("saveChatDrafts"), u("saveForumDrafts")}},
    };
    for (const Case &c : cases) {
        test::ScopedLanguage language(c.language);
        EXPECT_EQ(hitKeys(c.query), c.keys) << c.language << " [" << c.query << "]";
    }
}

TEST(SettingsSearch, SearchTextHoldsTitleKeyCategoryDescriptionAndLabelsInOrder)
{
    test::ScopedLanguage language("en");
    const SettingsSchemaCategory &appearance = categoryEntry(SettingCategory::appearance);
    // Seven parts in lower case, each closed by a line break: title, key, category, description
    // and the three option labels. The first two are equal here because the title is "Theme" and
    // the key is "theme".
    EXPECT_EQ(settingSearchText(appearance, *findItem(u("theme"))),
              u("theme\ntheme\nappearance\nappearance theme of the application\nsystem default\nlight\ndark\n"));
    const SettingsSchemaCategory &storage = categoryEntry(SettingCategory::storage);
    // This item adds no description and no labels, so its text ends after the category and no
    // empty lines stand in for them.
    EXPECT_EQ(settingSearchText(storage, *findItem(u("localStorage"))), u("local storage\nlocalstorage\nstorage\n"));
}

} // namespace
