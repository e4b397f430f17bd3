// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screen's selection title and typing line in each language.
#include "TestApp.h"
#include "screens/chat/ChatDetailState.h"
#include "screens/chat/RemoteTyping.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"

namespace pm::test {
namespace {

class ChatLayoutTextsTest : public AppTest {};

TEST_F(ChatLayoutTextsTest, TheSelectionTitleCountsWithEnglishSingular)
{
    const struct {
        const char *language;
        int count;
        // A count of 0 gives the prompt and not "0 selected". Other counts put the number into the
        // language's own wording.
        const char *title;
    } cases[] = {{"en", 0, "Select messages"}, {"en", 1, "1 selected"}, {"en", 3, "3 selected"},
                 {"zh", 0, "选择消息"},        {"zh", 3, "3 条已选"},   {"och", 1, "1 條已選"}};
    for (const auto &c : cases) {
        const std::string language = c.language;
        // The first two choices are cast to the base class because a conditional expression cannot
        // join pointers to different derived classes. The last one then converts by itself.
        L10n::instance().setActive(
            language == "zh"        ? static_cast<const AppLocalizations *>(&AppLocalizationsZh::instance())
                : language == "och" ? static_cast<const AppLocalizations *>(&AppLocalizationsOch::instance())
                                    : &AppLocalizationsEn::instance());
        EXPECT_EQ(ChatDetailState::selectionTitle(c.count), QString::fromUtf8(c.title)) << c.language << c.count;
    }
    // The active language is shared by the whole process, so English is put back for the tests
    // that follow. The loop uses EXPECT_EQ, which does not return early, so a failed case cannot
    // skip this line.
    L10n::instance().setActive(&AppLocalizationsEn::instance());
}

TEST_F(ChatLayoutTextsTest, TheTypingLineNamesDistinctTypersAndIgnoresUploads)
{
    const auto entry = [](qint64 uid, const char *scope) {
        RemoteTypingState e;
        e.uid = uid;
        e.scope = QString::fromLatin1(scope);
        return e;
    };
    // The upload of user 8 does not count, which leaves one typer and the singular "is typing".
    const QList<RemoteTypingState> one{entry(7, "typing"), entry(8, "uploading")};
    // User 7 is listed twice, so three entries make two distinct typers. Without that the line
    // would speak of others instead of naming both.
    const QList<RemoteTypingState> two{entry(7, "typing"), entry(9, "typing"), entry(7, "typing")};
    // Four typers are too many to name: the first is shown and 4 - 1 = 3 become "others".
    const QList<RemoteTypingState> four{entry(7, "typing"), entry(9, "typing"), entry(10, "typing"),
                                        entry(11, "typing")};
    EXPECT_EQ(ChatDetailState::typingLine({entry(8, "uploading")}, "en"), QString());
    EXPECT_EQ(ChatDetailState::typingLine(one, "en"), QStringLiteral("User 7 is typing..."));
    EXPECT_EQ(ChatDetailState::typingLine(two, "en"), QStringLiteral("User 7 and User 9 are typing..."));
    EXPECT_EQ(ChatDetailState::typingLine(four, "en"), QStringLiteral("User 7 and 3 others are typing..."));
    // The language comes in as an argument, apart from the active one set through L10n. The "User
    // 7" form of the name stays the same in all three languages.
    EXPECT_EQ(ChatDetailState::typingLine(two, "zh"), QStringLiteral("User 7 和 User 9 正在输入..."));
    EXPECT_EQ(ChatDetailState::typingLine(four, "och"), QStringLiteral("User 7 與餘 3 人方輸入中..."));
}

} // namespace
} // namespace pm::test
