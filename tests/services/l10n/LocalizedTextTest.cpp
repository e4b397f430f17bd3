// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/l10n/LocalizedText.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"

#include "TestApp.h"

#include <QSignalSpy>

using namespace pm;

namespace {

// Checks the text lookup over plain row tables and the L10n singleton that supplies the language
// when a caller names none. The table tests pass the language themselves and so depend on no
// shared state. The singleton test starts with no active language, then switches it with setActive
// and follows the effect through the signal, the lookups, the server error messages and the
// settings vocabulary. Its steps build on each other and must keep their order.
const LocalizedText kRows[] = {
    {"retry", "Retry", "重试", "再試"},
    {"wait", "Wait %1 s", "等待 %1 秒", "候 %1 秒"},
};

TEST(LocalizedTextLookup, EachLanguageItsOwnFormEnglishForAnyOtherAndTheKeyWhenMissing)
{
    struct Case {
        const char *language;
        const char *key;
        const char *text;
    };
    // An empty or unknown language falls back to the English column, while an unknown key comes
    // back as itself. "retr" returns "retr", so a prefix of a key is no match.
    for (const Case &c : {
             Case{"en", "retry", "Retry"},
             Case{"zh", "retry", "重试"},
             Case{"och", "retry", "再試"},
             Case{"", "retry", "Retry"},
             Case{"fr", "wait", "Wait %1 s"},
             Case{"zh", "missing", "missing"},
             // Keys compare exactly.
             Case{"en", "Retry", "Retry"},
             Case{"en", "retr", "retr"},
         })
        EXPECT_EQ(lookupText(kRows, QString::fromLatin1(c.key), QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text))
            << c.language << " " << c.key;
    // textMap reduces the table to one language, one entry per key, and leaves placeholders such
    // as %1 for the caller to fill.
    const QVariantMap och = textMap(kRows, QStringLiteral("och"));
    EXPECT_EQ(och.size(), 2);
    EXPECT_EQ(och.value(QStringLiteral("wait")).toString(), QStringLiteral("候 %1 秒"));
}

class L10nTest : public test::AppTest {};

TEST(LocalizedTextLookup, SeveralTablesTheFirstWithTheKeyWins)
{
    // "retry" is also in kRows with other texts, so the result shows which table was used;
    // "keySha" is only here and is reached after kRows has no match.
    const LocalizedText shared[] = {
        {"retry", "Try again", "再试一次", "復試"},
        {"keySha", "Key SHA", "密钥 SHA", "密鑰 SHA"},
    };
    EXPECT_EQ(lookupText({kRows, shared}, QStringLiteral("retry"), QStringLiteral("en")), QStringLiteral("Retry"));
    EXPECT_EQ(lookupText({shared, kRows}, QStringLiteral("retry"), QStringLiteral("en")), QStringLiteral("Try again"));
    EXPECT_EQ(lookupText({kRows, shared}, QStringLiteral("keySha"), QStringLiteral("zh")), QStringLiteral("密钥 SHA"));
    EXPECT_EQ(lookupText({kRows, shared}, QStringLiteral("missing"), QStringLiteral("en")), QStringLiteral("missing"));
    const QVariantMap all = textMap({kRows, shared}, QStringLiteral("och"));
    // Two tables of two rows share one key, so 2 + 2 - 1 = 3 entries remain, and the shared key
    // keeps the text of the table listed first.
    EXPECT_EQ(all.size(), 3);
    EXPECT_EQ(all.value(QStringLiteral("retry")).toString(), QStringLiteral("再試"));
    EXPECT_EQ(all.value(QStringLiteral("keySha")).toString(), QStringLiteral("密鑰 SHA"));
}

TEST_F(L10nTest, TextsFollowTheOneLanguageSource)
{
    L10n &l10n = L10n::instance();
    // Attached before the first setActive, so that the counts below include that change.
    QSignalSpy changed(&l10n, &L10n::languageChanged);
    // Before the window chose: no language, English texts, the server's own error message.
    EXPECT_EQ(l10n.language(), QString());
    EXPECT_EQ(lookupText(kRows, QStringLiteral("retry")), QStringLiteral("Retry"));
    EXPECT_EQ(l10n.apiErrorMessage(QStringLiteral("AUTH_FAILED"), QStringLiteral("bad login")),
              QStringLiteral("bad login"));
    // This read also fills the cached vocabulary in English; without it the check after the switch
    // could not reveal a stale cache.
    EXPECT_EQ(l10n.settingsTexts().value(QStringLiteral("settingsThemeSystem")).toString(),
              QStringLiteral("System Default"));

    l10n.setActive(&AppLocalizationsZh::instance());
    EXPECT_EQ(changed.count(), 1);
    // With no object to start from, of() returns the very instance given to setActive.
    EXPECT_EQ(AppLocalizations::of(nullptr), &AppLocalizationsZh::instance());
    EXPECT_EQ(lookupText(kRows, QStringLiteral("retry")), QStringLiteral("重试"));
    EXPECT_EQ(l10n.texts(kRows).value(QStringLiteral("retry")).toString(), QStringLiteral("重试"));
    EXPECT_EQ(l10n.apiErrorMessage(QStringLiteral("AUTH_FAILED"), QStringLiteral("bad login")),
              QStringLiteral("身份验证失败"));
    // The cached settings vocabulary is the new language's, not the one read before.
    EXPECT_EQ(l10n.settingsTexts().value(QStringLiteral("settingsThemeSystem")).toString(), QStringLiteral("跟随系统"));
    EXPECT_EQ(l10n.settingsText(QStringLiteral("settingsThemeSystem")), QStringLiteral("跟随系统"));

    // Setting the same language again is no change.
    l10n.setActive(&AppLocalizationsZh::instance());
    // Still 1: the signal reports a different language, not each call of setActive.
    EXPECT_EQ(changed.count(), 1);
    l10n.setActive(&AppLocalizationsOch::instance());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(l10n.language(), QStringLiteral("och"));
    EXPECT_EQ(l10n.settingsTexts().value(QStringLiteral("settingsThemeSystem")).toString(), QStringLiteral("從系"));
}

} // namespace
