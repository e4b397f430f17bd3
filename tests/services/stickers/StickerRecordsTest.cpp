// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/stickers/StickerRecords.h"
#include "core/Json.h"
#include "services/stickers/StickerApi.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Checks how sticker JSON and server replies are turned into records, and which addresses are
// asked for. No server runs: fixed texts go straight into the readers, and each test pins where a
// reader skips an item, falls back to a default, returns nothing or throws. Those outcomes differ
// between similar calls, so a rule that holds for one reply must not be carried over to another.
// This helper dereferences the parsed result unchecked and therefore needs valid JSON.
Json parse(const char *text) { return *json::parse(QByteArrayView(text)); }

QString describe(const std::optional<StickerPack> &p)
{
    if (!p)
        return QStringLiteral("fails");
    QStringList stickers;
    for (const Sticker &s : p->stickers)
        stickers.append(s.id + u'/' + s.slug + u'/' + s.name.value_or(QStringLiteral("<none>")) + u'/' + s.fileHash
                        + u'/' + s.fileType);
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 [%8]")
        .arg(p->id)
        .arg(p->creatorUid)
        .arg(p->name, p->description, p->prefix, p->iconHash.value_or(QStringLiteral("<none>")))
        .arg(p->usageCount)
        .arg(stickers.join(u' '));
}

} // namespace

TEST(StickerRecords, PacksReadLenientlyForMissingKeysAndStrictlyForKinds)
{
    struct Row {
        const char *json;
        const char *expected;
    };
    // Numeric ids become texts, so 7 reads as "7", and null counts as absent. A value of the wrong
    // kind fails the whole pack, even when it sits in a key of one sticker that is otherwise
    // dropped.
    const Row rows[] = {
        {R"({})", " 0    <none> 0 []"},
        {R"({"id":7,"creator_uid":3,"name":"Cats","description":"d","prefix":"cat","icon_hash":"h","usage_count":9})",
         "7 3 Cats d cat h 9 []"},
        {R"({"id":"a","creator_uid":null,"icon_hash":null})", "a 0    <none> 0 []"},
        // A text in place of a number fails the pack; an absent one is 0.
        {R"({"id":"a","creator_uid":"3"})", "fails"},
        {R"({"id":"a","usage_count":{}})", "fails"},
        // Stickers: non-maps skipped, name absent stays none, type absent is "unknown".
        {R"({"id":"p","stickers":["x",{"id":1,"slug":"smile","file_hash":"f1"},{"id":"2","name":"Wave","file_type":"png"}]})",
         "p 0    <none> 0 [1/smile/<none>/f1/unknown 2//Wave//png]"},
        // Dropped keys: pack_id in any form, the others only as numbers.
        {R"({"id":"p","stickers":[{"id":1,"pack_id":{"x":1},"order":2,"size":3.5,"mode":0}]})",
         "p 0    <none> 0 [1//<none>//unknown]"},
        {R"({"id":"p","stickers":[{"id":1,"order":"2"}]})", "fails"},
        {R"({"id":"p","stickers":{}})", "fails"},
        {R"([])", "fails"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(describe(StickerPack::fromJson(parse(row.json))), QString::fromUtf8(row.expected)) << row.json;
}

TEST(StickerRecords, OwnedPacksNeedTheirPackMapAndReadBackAsThemselves)
{
    // The three refusals are a missing pack, a pack that is a text, and an order that is a text.
    // In the last one the pack itself is fine, so the order alone decides.
    EXPECT_FALSE(OwnedStickerPack::fromJson(parse(R"({"pack_id":"1","order":2})")));
    EXPECT_FALSE(OwnedStickerPack::fromJson(parse(R"({"pack_id":"1","pack":"x"})")));
    EXPECT_FALSE(OwnedStickerPack::fromJson(parse(R"({"pack_id":"1","order":"2","pack":{}})")));
    const auto owned = OwnedStickerPack::fromJson(
        parse(R"({"pack_id":5,"order":2,"pack":{"id":5,"prefix":"cat","stickers":[{"id":1,"slug":"a"}]}})"));
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->packId, "5");
    EXPECT_EQ(owned->order, 2);
    EXPECT_EQ(owned->pack.stickers.size(), 1);
    // Writing and reading again must give an equal record, although the ids came in as numbers and
    // are held as texts.
    EXPECT_EQ(OwnedStickerPack::fromJson(owned->toJson()), owned);
}

TEST(StickerReplies, ListRepliesFollowTheirOwnRules)
{
    using api::readCreatedPacksReply;
    using api::readOwnedPacksReply;
    EXPECT_TRUE(readOwnedPacksReply(std::nullopt).isEmpty());
    EXPECT_TRUE(readOwnedPacksReply(QStringLiteral(R"({"items":[]})")).isEmpty()); // an object: empty, no failure
    // The number is skipped as no map, but on the next line a map without its pack throws. Only
    // items that are not maps are passed over.
    EXPECT_EQ(readOwnedPacksReply(QStringLiteral(R"([1,{"pack_id":"1","pack":{"id":"1"}}])")).size(), 1);
    EXPECT_THROW((void)readOwnedPacksReply(QStringLiteral(R"([{"pack_id":"1"}])")), std::exception);
    EXPECT_THROW((void)readOwnedPacksReply(QStringLiteral("nope")), std::exception);

    // The shapes are the reverse of the owned list: here the packs sit under "items" in an object,
    // and a bare array counts as empty.
    EXPECT_TRUE(readCreatedPacksReply(std::nullopt).isEmpty());
    EXPECT_TRUE(readCreatedPacksReply(QStringLiteral("[]")).isEmpty());
    EXPECT_EQ(readCreatedPacksReply(QStringLiteral(R"({"items":[{"id":"1"},"x"]})")).size(), 1);
    EXPECT_THROW((void)readCreatedPacksReply(QStringLiteral(R"({"items":{}})")), std::exception);
    // One unreadable pack fails the whole reply, whereas the text "x" above is merely skipped.
    EXPECT_THROW((void)readCreatedPacksReply(QStringLiteral(R"({"items":[{"creator_uid":"x"}]})")), std::exception);
}

TEST(StickerReplies, ChangesSucceedOnlyOnABooleanTrue)
{
    struct Row {
        std::optional<QString> reply;
        bool confirmed;
    };
    // A text "true" and the number 1 do not confirm a change. Parseable replies of another shape
    // are a plain no, while broken JSON throws below, so callers have to handle both.
    const Row rows[] = {
        {std::nullopt, false},
        {QStringLiteral(R"({"success":true})"), true},
        {QStringLiteral(R"( {"success":true} )"), true},
        {QStringLiteral(R"({"success":"true"})"), false},
        {QStringLiteral(R"({"success":1})"), false},
        {QStringLiteral(R"({})"), false},
        {QStringLiteral("True"), false}, // the other calls' convention does not apply
        {QStringLiteral("[true]"), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(api::readConfirmedReply(row.reply), row.confirmed) << row.reply.value_or("<none>").toStdString();
    EXPECT_THROW((void)api::readConfirmedReply(QStringLiteral("{broken")), std::exception);

    // Uploads use a looser rule: with a hash present, a missing "success" or one that is no
    // boolean still passes, and a boolean false refuses.
    EXPECT_TRUE(api::readUploadReply(QStringLiteral(R"({"hash":"h"})")));
    EXPECT_TRUE(api::readUploadReply(QStringLiteral(R"({"hash":"h","success":"no"})")));
    EXPECT_FALSE(api::readUploadReply(QStringLiteral(R"({"hash":"h","success":false})")));
    EXPECT_FALSE(api::readUploadReply(std::nullopt));
}

TEST(StickerReplies, LookupsAndTheMarketByStatusAndShape)
{
    // The status is judged before the body, so a 404 gives nothing even though its body would read
    // as a sticker.
    EXPECT_FALSE(api::readLookupReply(404, R"({"id":"1"})"));
    EXPECT_EQ(api::readLookupReply(200, R"({"id":"1","slug":"smile"})")->slug, "smile");
    // With status 200 a body of the wrong shape throws, which keeps a broken reply apart from a
    // sticker that was not found.
    EXPECT_THROW((void)api::readLookupReply(200, "[]"), std::exception);
    EXPECT_THROW((void)api::readPackReply(200, R"({"creator_uid":"x"})"), std::exception);
    EXPECT_FALSE(api::readPackReply(500, "{}"));

    // The market has no "nothing found" result: a bad status and a bad shape both throw its own
    // error type.
    EXPECT_THROW((void)api::readMarketReply(500, R"({"items":[]})"), api::StickerMarketError);
    EXPECT_THROW((void)api::readMarketReply(200, R"([])"), api::StickerMarketError);
    try {
        (void)api::readMarketReply(404, "");
    } catch (const api::StickerMarketError &e) {
        // The message is one fixed text that does not mention the status.
        EXPECT_STREQ(e.what(), "Failed to load sticker market");
    }
    // The number 2 among the items is skipped, leaving one pack.
    EXPECT_EQ(api::marketPacks(api::readMarketReply(200, R"({"items":[{"id":"1"},2]})")).size(), 1);
}

TEST(StickerAddresses, MarketLookupAndFileAddressesAreEncodedAsGiven)
{
    const QString base = QStringLiteral("http://h:1");
    // An empty search text leaves the query key out altogether instead of sending it empty.
    EXPECT_EQ(api::stickerMarketUrl(base, "usage", "").toString(QUrl::FullyEncoded),
              "http://h:1/sticker/market?offset=0&limit=20&order=usage");
    // The plus must go out as %2B, since servers commonly read a bare plus in a query as a space.
    // The fully encoded form is compared because other forms may show the characters decoded.
    EXPECT_EQ(api::stickerMarketUrl(base, "date", "a+b c").toString(QUrl::FullyEncoded),
              "http://h:1/sticker/market?offset=0&limit=20&order=date&query=a%2Bb%20c");
    EXPECT_EQ(api::stickerLookupPath("cat+smile"), "/sticker/lookup/cat%2Bsmile");
    // The encoded slash keeps the hash a single path segment, where a bare one would address a
    // different route.
    EXPECT_EQ(api::stickerUrl(base, "a/b"), "http://h:1/sticker/get/a%2Fb");
}
