// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/stickers/StickerCodes.h"
#include "TestApp.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Checks how a text is split into plain runs and sticker codes, and how the lookup cache ages and
// changes scope. The split tests compare one rendered line per text, in which a code shows as
// <key> and a plain run as quoted text, so order, kind and borders are all checked at once.
QString pieces(const QString &text, int maxCodes = kMaxStickerCodesPerText)
{
    QStringList out;
    for (const StickerTextPiece &p : splitStickerText(text, maxCodes))
        out.append(p.kind == StickerTextPiece::Kind::sticker ? QStringLiteral("<%1>").arg(p.key)
                                                             : QStringLiteral("'%1'").arg(p.text));
    return out.join(u' ');
}

// Only the id is filled in, which is enough to tell cached entries apart.
Sticker sticker(const QString &id)
{
    Sticker s;
    s.id = id;
    return s;
}

} // namespace

TEST(StickerCodes, TextsSplitIntoPlainRunsAndStickers)
{
    // The part before the plus takes letters, digits and underscores but no hyphen, so
    // :my-pack+smile: stays text, while Smi-le_2 after the plus is fine. In ::cat+a:: the spare
    // colons become text of their own.
    const std::pair<const char *, const char *> rows[] = {
        {"hi :cat+smile: there", "'hi ' <cat+smile> ' there'"},
        {":cat+smile::cat+wave:", "<cat+smile> <cat+wave>"},
        {":my-pack+smile:", "':my-pack+smile:'"},
        {":cat+", "':cat+'"},
        {":cat+smile", "':cat+smile'"},
        {":Cat_1+Smi-le_2:", "<Cat_1+Smi-le_2>"},
        {"::cat+a::", "':' <cat+a> ':'"},
        {"", ""},
    };
    for (const auto &[text, expected] : rows) {
        EXPECT_EQ(pieces(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
        // The "<" in the expected line doubles as the answer here, so no row may have that
        // character in its plain text.
        EXPECT_EQ(containsStickerCode(QString::fromUtf8(text)), QString::fromUtf8(expected).contains(u'<')) << text;
    }
}

TEST(StickerCodes, CodesPastTheLimitStayAsTyped)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(":p+s%1:").arg(i);
    const QList<StickerTextPiece> split = splitStickerText(text);
    // Codes s0 to s31 become stickers, and the eight from s32 to s39 stay together as a single
    // text piece.
    ASSERT_EQ(split.size(), kMaxStickerCodesPerText + 1);
    EXPECT_EQ(split.last().kind, StickerTextPiece::Kind::text);
    EXPECT_TRUE(split.last().text.startsWith(QStringLiteral(":p+s32:")));
    EXPECT_EQ(pieces(":a+b: :c+d:", 1), "<a+b> ' :c+d:'");
}

class StickerLookupCacheTest : public pm::test::AppTest {};

TEST_F(StickerLookupCacheTest, KeepsThe200MostRecentlyResolvedOrHit)
{
    auto &cache = StickerLookupCache::instance();
    // Fills the cache exactly to its limit, with p+0 the oldest and p+199 the newest.
    for (int i = 0; i < 200; ++i)
        cache.cacheSticker(QStringLiteral("p+%1").arg(i), sticker(QString::number(i)));
    EXPECT_EQ(cache.size(), 200);
    // take leaves the entry in place and makes it the newest, so p+1 is now the oldest and is the
    // one the next insert pushes out.
    EXPECT_EQ(cache.take("p+0")->id, "0"); // a hit is a use
    cache.cacheSticker("p+new", sticker("new"));
    EXPECT_EQ(cache.size(), 200);
    EXPECT_TRUE(cache.contains("p+0"));
    EXPECT_FALSE(cache.contains("p+1"));         // the least recent one went
    cache.cacheSticker("p+2", sticker("again")); // stored again: newest, no growth
    // keys() lists the entries from the least to the most recently used.
    EXPECT_EQ(cache.keys().last(), "p+2");
    EXPECT_EQ(cache.size(), 200);
}

TEST_F(StickerLookupCacheTest, AnotherServerOrAccountStartsEmpty)
{
    auto &cache = StickerLookupCache::instance();
    cache.enterScope("http://a|1");
    cache.cacheSticker("cat+smile", sticker("a"));
    // Entering the scope that is already active keeps its entries; only a different one empties
    // the cache.
    cache.enterScope("http://a|1");
    EXPECT_TRUE(cache.contains("cat+smile"));
    // Differs from the scope before only after the bar, and that alone must hide the entry stored
    // above.
    cache.enterScope("http://a|2");
    EXPECT_FALSE(cache.take("cat+smile"));
    cache.cacheSticker("cat+smile", sticker("b"));
    cache.enterScope("http://b|2");
    EXPECT_EQ(cache.size(), 0);
}
