// SPDX-License-Identifier: GPL-3.0-or-later
// The completion's trigger, its suggestions and the insertion; the editor's code rules.
#include "services/stickers/StickerSuggest.h"
#include "core/JsonType.h"
#include "services/stickers/StickerEditing.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Checks how a half-typed sticker code is found before the caret, matched against the owned packs
// and replaced in the text, then the rules for default names, valid names, reordering and upload
// replies. The suggestion tests build their packs in memory from a prefix and a list of slugs, and
// compare the matches as code strings, so the order of packs and stickers counts too. The other
// tests pass literals straight in.
OwnedStickerPack pack(const QString &prefix, const QStringList &slugs)
{
    OwnedStickerPack owned;
    owned.packId = prefix;
    owned.pack.id = prefix;
    owned.pack.prefix = prefix;
    for (const QString &slug : slugs) {
        Sticker s;
        s.id = prefix + u'-' + slug;
        s.slug = slug;
        owned.pack.stickers.append(s);
    }
    return owned;
}

QStringList codes(const QList<StickerMatch> &matches)
{
    QStringList out;
    for (const StickerMatch &m : matches)
        out.append(m.code());
    return out;
}

// numbered("s", 7) gives s0 to s6, so the digit in an expected code is the sticker's place in its
// pack.
QStringList numbered(const QString &stem, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(stem + QString::number(i));
    return out;
}

} // namespace

TEST(StickerTrigger, TheFragmentBeforeTheCaretIsTheQuery)
{
    // The end of each text is the caret: "hi :ca" gives "ca", while in ":ca t" the space breaks
    // the fragment.
    const struct {
        const char *text;
        std::optional<QString> query;
    } cases[] = {
        {"hi :ca", QStringLiteral("ca")},
        {":CAT+SM", QStringLiteral("CAT+SM")},
        {":cat+", QStringLiteral("cat+")},
        {"10:30", QStringLiteral("30")}, // digits may start a prefix
        {":cat+smile:", std::nullopt},   // a whole code is no fragment
        {"hi :", std::nullopt},
        {":my-pack", std::nullopt}, // no "-" in a prefix
        {":ca t", std::nullopt},
        {"", std::nullopt},
        {":cat+a-b_c", QStringLiteral("cat+a-b_c")},
    };
    // The query comes back as typed: "CAT+SM" is not folded, so ignoring case is the search's
    // work.
    for (const auto &c : cases)
        EXPECT_EQ(stickerTriggerQuery(QString::fromUtf8(c.text)), c.query) << c.text;
}

TEST(StickerSuggestions, FiveAPackWithoutASlugTenAtMostCaseInsensitive)
{
    const QList<OwnedStickerPack> packs{pack("cat", numbered("s", 7)), pack("cake", numbered("w", 7)),
                                        pack("catalog", {"small", "big"}), pack("dog", {"smile"})};
    // "ca": five of cat, five of cake, then the cut at ten.
    const QStringList ca = codes(findStickerSuggestions(packs, "ca"));
    // Uncut this would be 5 + 5 + 2 = 12; catalog, the last match in pack order, drops out.
    ASSERT_EQ(ca.size(), 10);
    EXPECT_EQ(ca.first(), ":cat+s0:");
    EXPECT_EQ(ca.at(4), ":cat+s4:");
    EXPECT_EQ(ca.at(5), ":cake+w0:");
    // An empty slug after "+" still counts as no slug, so cat stops at five. The part before "+"
    // matches as a beginning, which lets catalog in and leaves cake out.
    EXPECT_EQ(
        codes(findStickerSuggestions(packs, "cat+")),
        (QStringList{":cat+s0:", ":cat+s1:", ":cat+s2:", ":cat+s3:", ":cat+s4:", ":catalog+small:", ":catalog+big:"}));
    // The slug fragment filters, and the code keeps the server's spelling.
    QList<OwnedStickerPack> mixed{pack("Cat", {"Smile", "sad", "wave"}), pack("catalog", {"small", "big"})};
    EXPECT_EQ(codes(findStickerSuggestions(mixed, "CAT+SM")), (QStringList{":Cat+Smile:", ":catalog+small:"}));
    // "30" is a valid query from "10:30", but no pack begins with it, so typing a time suggests
    // nothing here.
    EXPECT_TRUE(findStickerSuggestions(packs, "30").isEmpty());
    EXPECT_TRUE(findStickerSuggestions({}, "ca").isEmpty());
    // One pack of 25 that all match: exactly ten.
    EXPECT_EQ(findStickerSuggestions({pack("cat", numbered("s", 25))}, "cat+s").size(), 10);
}

TEST(StickerSuggestions, InsertionReplacesTheFragmentAndKeepsWhatFollows)
{
    const QString code = QStringLiteral(":cat+smile:");
    // The caret is inside the word: ":ca" is replaced, the "t" after it stays, and the new caret
    // is 11, the code's length.
    EXPECT_EQ(insertStickerCompletion(":cat", 3, code), (StickerTextEdit{":cat+smile:t", 11}));
    // The new caret is the start of the fragment plus the code: 3 + 11 = 14.
    EXPECT_EQ(insertStickerCompletion("hi :ca there", 6, code), (StickerTextEdit{"hi :cat+smile: there", 14}));
    EXPECT_EQ(insertStickerCompletion("10:30", 5, code), (StickerTextEdit{"10:cat+smile:", 13}));
    EXPECT_EQ(insertStickerCompletion("no colon", 8, code), std::nullopt);
    EXPECT_EQ(insertStickerCompletion(":ca", -1, code), std::nullopt);
}

TEST(StickerEditing, TheDefaultCodeOfAFileName)
{
    // The name is cut at its first dot, then each character a slug cannot hold becomes one "-".
    // Runs are not merged: " (" gives "--". "猫" gives a single "-", so characters are counted, not
    // UTF-8 bytes. ".png" leaves an empty code, which isValidStickerSlug refuses.
    const struct {
        const char *file;
        const char *code;
    } cases[] = {
        {"my cat.png", "my-cat"},
        {"a.b.png", "a"},
        {"x+y (2).gif", "x-y--2-"},
        {".png", ""},
        {"plain", "plain"},
        {"猫.png", "-"},
        {"under_score-dash.tgs", "under_score-dash"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultStickerCode(QString::fromUtf8(c.file)), QString::fromUtf8(c.code)) << c.file;
}

TEST(StickerEditing, PrefixesCarryNoDashSlugsDo)
{
    EXPECT_TRUE(isValidStickerPrefix("cat_2"));
    EXPECT_FALSE(isValidStickerPrefix("my-pack"));
    EXPECT_FALSE(isValidStickerPrefix(""));
    EXPECT_FALSE(isValidStickerPrefix("ca t"));
    EXPECT_TRUE(isValidStickerSlug("my-cat_2"));
    EXPECT_FALSE(isValidStickerSlug(""));
    // "+" parts the prefix from the slug in a code, so a slug cannot contain it.
    EXPECT_FALSE(isValidStickerSlug("a+b"));
    EXPECT_FALSE(isValidStickerSlug("猫"));
}

TEST(StickerEditing, AMoveCountsTheNewIndexBeforeTheRowIsTakenOut)
{
    const QStringList abc{"a", "b", "c"};
    // Index 3 is the slot after the last row. Once "a" is out, the slots behind it shift down by
    // one, so it lands at 2.
    EXPECT_EQ(movedEntry(abc, 0, 3), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(movedEntry(abc, 2, 0), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(movedEntry(abc, 0, 2), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(movedEntry(abc, 1, 1), abc);
    EXPECT_EQ(movedEntry(abc, 1, 2), abc); // before itself taken out: the same place
    EXPECT_EQ(movedEntry(abc, -1, 0), abc);
    // The list's size is the last valid target; 4 is past it, and the list comes back unchanged.
    EXPECT_EQ(movedEntry(abc, 0, 4), abc);
}

TEST(StickerEditing, TheUploadedHashIsTheReplysHashAsText)
{
    EXPECT_EQ(uploadedStickerHash(Json{{"hash", "abc"}}), QStringLiteral("abc"));
    EXPECT_EQ(uploadedStickerHash(Json{{"hash", 42}}), QStringLiteral("42"));
    // An empty, null, array or absent hash gives the same empty result, so a caller has one case
    // to handle.
    EXPECT_EQ(uploadedStickerHash(Json{{"hash", ""}}), std::nullopt);
    EXPECT_EQ(uploadedStickerHash(Json{{"hash", nullptr}}), std::nullopt);
    EXPECT_EQ(uploadedStickerHash(Json{{"hash", Json::array()}}), std::nullopt);
    EXPECT_EQ(uploadedStickerHash(Json{{"success", true}}), std::nullopt);
}
