// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/l10n/TextTables.h"

#include "core/Log.h"

#include <gtest/gtest.h>

// Checks the two built-in text tables, server errors and settings texts, and the JSON loader that
// builds such tables. The built-in tables are probed with sample rows in the three languages, with
// their fallbacks, and the settings table is then walked in full. The loader is fed damaged input,
// and the log shows what it dropped. PrintTo lets GoogleTest print a QString as readable text when
// a comparison fails; it sits outside the unnamed namespace, in the global one like QString, so
// that argument-dependent lookup finds it.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

// Decodes as UTF-8, which the Chinese literals need; a Latin-1 conversion would garble them.
QString u(const char *s) { return QString::fromUtf8(s); }

TEST(ServerErrorTexts, KnownCodesUseTheClientsWordingInTheActiveLanguage)
{
    const TextTable &t = TextTable::serverErrors();
    // The exact size stops the test at once when a row is lost or added, so a new error code means
    // changing this number as well.
    ASSERT_EQ(t.size(), 64);
    EXPECT_EQ(t.keys().first(), u("AUTH_TOKEN_EXPIRED"));
    EXPECT_EQ(t.keys().last(), u("search_keyword_too_short"));

    struct Case {
        const char *language;
        const char *code;
        // The fallback for a code without a row. If it is empty too, the result is empty and the
        // code itself is not shown, unlike lookupText, which returns an unknown key.
        const char *serverMessage;
        const char *shown;
    };
    for (const Case &c : {
             Case{"och", "AUTH_FAILED", "bad login", "驗證不成"},
             Case{"en", "AUTH_FAILED", "bad login", "Authentication failed"},
             Case{"zh", "AUTH_FAILED", "bad login", "身份验证失败"},
             // Case matters: only the two old spellings have lower-case rows.
             Case{"en", "auth_failed", "bad login", "bad login"},
             Case{"zh", "rate_limited", "slow down", "请求过于频繁"},
             Case{"och", "RATE_LIMITED", "slow down", "所請過頻"},
             Case{"en", "search_keyword_too_short", "", "Search keyword is too short"},
             Case{"och", "FILE_UNAVAILABLE", "", "文件不可用"},
             Case{"en", "FILE_MISSING_FILE_ID", "", "file_id is required"},
             Case{"zh", "UNKNOWN_ERROR", "server says no", "server says no"},
             Case{"en", "NOT_IN_TABLE", "", ""},
             // Before a language is chosen the server's message stands, even for a known code.
             Case{"", "AUTH_FAILED", "bad login", "bad login"},
         })
        EXPECT_EQ(apiErrorMessage(u(c.code), u(c.serverMessage), u(c.language)), u(c.shown)) << c.code;
}

TEST(SettingsTexts, KeysResolveInEachLanguageAndUnknownKeysComeBackAsThemselves)
{
    const TextTable &t = TextTable::settingsTexts();
    ASSERT_EQ(t.size(), 190);
    struct Case {
        const char *key;
        const char *en;
        // A null zh or och means that this language is not checked for the row, not that its text
        // is missing.
        const char *zh;
        const char *och;
    };
    for (const Case &c : {
             Case{"settingsLanguageZh", "简体中文", "简体中文", "簡體中文"},
             Case{"settingsLanguageCc", "文言（華夏）", "文言（華夏）", "文言（華夏）"},
             Case{"settingsLanguageEn", "English", "English", "English"},
             Case{"settingsThemeSystem", "System Default", "跟随系统", "從系"},
             Case{"settingsLanguageSystem", "System Default", "跟随系统", "從系"},
             Case{"settingsFontSystem", "System Default", nullptr, nullptr},
             Case{"settingsSeconds60", "1 minute", "1 分钟", "1 分鐘"},
             Case{"maxCachedRooms", "Cached chat rooms", nullptr, nullptr},
             Case{"settingsNotificationLevelPerSender", "Level 2: Per sender (default)", "二级：按联系人（默认）",
                  "二級：按聯絡人（默）"},
             Case{"settingsTrustedDomainsDesc",
                  "One domain per line, e.g. example.com or *.example.com. The current server is always trusted.",
                  nullptr, nullptr},
             Case{"settingsNoSuchKey", "settingsNoSuchKey", "settingsNoSuchKey", "settingsNoSuchKey"},
             Case{"settingslanguagetitle", "settingslanguagetitle", "settingslanguagetitle", "settingslanguagetitle"},
         }) {
        EXPECT_EQ(lookupText(t, u(c.key), u("en")), u(c.en)) << c.key;
        // An empty language reads as English here, whereas apiErrorMessage then keeps the server's
        // message.
        EXPECT_EQ(lookupText(t, u(c.key), QString()), u(c.en)) << c.key;
        if (c.zh) {
            EXPECT_EQ(lookupText(t, u(c.key), u("zh")), u(c.zh)) << c.key;
        }
        if (c.och) {
            EXPECT_EQ(lookupText(t, u(c.key), u("och")), u(c.och)) << c.key;
        }
    }
    // Every row has its three texts (none left empty by accident).
    for (const QString &key : t.keys()) {
        const LocalizedText *row = t.find(key);
        // The texts are C strings, so a first character of zero means an empty one.
        EXPECT_FALSE(!*row->en || !*row->zh || !*row->och) << key.toStdString();
        EXPECT_EQ(QString::fromUtf8(row->key), key);
    }
}

TEST(TextTableData, DamagedRowsAreSkippedAndLogged)
{
    // Drops earlier log entries so that the count below belongs to this load alone.
    appLogger().clearRecent();
    // Of five entries, "b" lacks two texts, 7 is no object and the second "a" repeats a key. These
    // three are skipped with one log entry each, leaving "a" and "c" in their original order.
    const TextTable t = TextTable::fromJson(
        R"([{"key":"a","en":"A","zh":"甲","och":"甲"},{"key":"b","en":"B"},7,{"key":"a","en":"X","zh":"X","och":"X"},{"key":"c","en":"C","zh":"丙","och":"丙"}])",
        u("key"), u("test"));
    EXPECT_EQ(t.keys(), (QStringList{u("a"), u("c")}));
    EXPECT_STREQ(t.find(u("a"))->en, "A"); // the first of two rows with one key wins
    EXPECT_EQ(appLogger().recent().size(), 3);
    // Valid JSON that is not an array, and on the next line broken JSON, both give an empty table
    // instead of an exception.
    EXPECT_EQ(TextTable::fromJson("{}", u("key"), u("test")).size(), 0);
    EXPECT_EQ(TextTable::fromJson("[", u("key"), u("test")).size(), 0);
}

} // namespace
