// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/stickers/StickerApi.h"
#include "../api/social/SocialApiFixture.h"
#include "endpoints/StickerEndpoints.h"

#include <functional>

using namespace pm;
using namespace pm::test;

namespace {

// Calls the sticker API against the fixture's fake server and compares both the answers and the
// request bodies it received. SetUp seeds two packs and one sticker, whose ids go into the
// expected bodies. The signed calls run as one ordered table on shared server state, so a row may
// rely on what earlier rows changed. The other tests replace single replies to reach the failure
// paths, or use a raw listener to see the request line itself.
class StickerApiTest : public SocialApiTest {
protected:
    void SetUp() override
    {
        // Has to come first, since the next line dereferences server.
        SocialApiTest::SetUp();
        auto &store = fake::StickerStore::of(*server);
        // The two packs differ on purpose. Alice created Cats and bob created Dogs, which decides
        // the created list and the refused deletion; the usage counts 5 and 9 put Dogs before Cats
        // in the market.
        cats = store.addPack(Json{{"name", "Cats"}, {"prefix", "cat"}, {"creator_uid", alice}, {"usage_count", 5}});
        smile = store.addSticker(cats, Json{{"slug", "smile"}, {"file_hash", "h1"}, {"file_type", "png"}});
        dogs = store.addPack(Json{{"name", "Dogs"}, {"prefix", "dog"}, {"creator_uid", bob}, {"usage_count", 9}});
    }
    QString cats, dogs, smile;
};

} // namespace

TEST_F(StickerApiTest, SignedCallsSendTheirBodiesInOrderAndReadTheFakesAnswers)
{
    const QString pw = kPassword;
    // The call is kept as a function so that it runs in the loop and not while the table is built.
    // Answers become text so that flags, names and hashes fit one column: "1" is true, "0" is
    // false and "none" is an empty answer.
    struct Row {
        QString path;
        std::function<QString()> run;
        QString body;
        QString result;
    };
    const std::vector<Row> rows = {
        {"/sticker/ownership", [&] { return QString::number(await(api::setStickerPackOwned(alice, pw, dogs, true))); },
         QStringLiteral(R"({"pack_id":"%1","owned":true})").arg(dogs), "1"},
        {"/sticker/ownership/reorder",
         [&] { return QString::number(await(api::reorderOwnedStickerPacks(alice, pw, {dogs}))); },
         QStringLiteral(R"({"pack_ids":["%1"]})").arg(dogs), "1"},
        {"/sticker/mine",
         [&] {
             // Dogs is the first pack because the first row made alice an owner of it, so this row
             // must stay after that one.
             const auto packs = await(api::getMyStickerPacks(alice, pw));
             return packs.isEmpty() ? QStringLiteral("none") : packs.first().pack.name;
         },
         "{}", "Dogs"},
        {"/sticker/created",
         [&] {
             // Runs before Owls is created, so Cats is still the one pack alice has made.
             const auto packs = await(api::getCreatedStickerPacks(alice, pw));
             return packs.isEmpty() ? QStringLiteral("none") : packs.first().prefix;
         },
         "{}", "cat"},
        {"/sticker/pack/create",
         [&] {
             const auto reply = await(api::createStickerPack(alice, pw, "Owls", "owl", "hoot"));
             return reply ? QString::number(int(reply->value("success", false))) : QStringLiteral("none");
         },
         R"({"name":"Owls","prefix":"owl","description":"hoot"})", "1"},
        {"/sticker/upload",
         [&] {
             // The first eight characters are enough to recognise the hash; the next row sends it
             // in full, so the upload has to come before it.
             const auto reply = await(api::uploadStickerFile(alice, pw, "a.png", "AAEC"));
             return reply ? QString::fromStdString(reply->value("hash", std::string())).left(8) : "none";
         },
         R"({"filename":"a.png","file_b64":"AAEC"})", "ae4b3280"},
        {"/sticker/item/create",
         [&] {
             // Only the pack, hash and slug are passed. The null name and the zero size and mode
             // in the expected body come from the call's defaults.
             const auto reply = await(api::createSticker(
                 alice, pw, "ae4b3280e56e2faf83f414a6e3dabe9d5fbe18976544c05fed121accb85b53fc", cats, "wave"));
             return reply ? QString::number(int(reply->value("success", false))) : QStringLiteral("none");
         },
         QStringLiteral(R"({"pack_id":"%1","slug":"wave","name":null,"file_hash":)"
                        R"("ae4b3280e56e2faf83f414a6e3dabe9d5fbe18976544c05fed121accb85b53fc","size":0,"mode":0})")
             .arg(cats),
         "1"},
        {"/sticker/item/reorder",
         [&] { return QString::number(await(api::reorderStickers(alice, pw, cats, {smile}))); },
         QStringLiteral(R"({"pack_id":"%1","sticker_ids":["%2"]})").arg(cats, smile), "1"},
        {"/sticker/item/delete", [&] { return QString::number(await(api::deleteSticker(alice, pw, cats, smile))); },
         QStringLiteral(R"({"pack_id":"%1","sticker_id":"%2"})").arg(cats, smile), "1"},
        {"/sticker/pack/delete", [&] { return QString::number(await(api::deleteStickerPack(alice, pw, dogs))); },
         QStringLiteral(R"({"pack_id":"%1"})").arg(dogs), "0"}, // bob's pack: refused
    };
    for (const Row &row : rows) {
        // The call must run before its body is looked up, as sentBody has nothing for this path
        // until then.
        EXPECT_EQ(row.run(), row.result) << row.path.toStdString();
        // Bodies are compared as text, so the order of the keys counts and not just their values.
        EXPECT_EQ(sentBody(row.path), row.body) << row.path.toStdString();
    }
}

TEST_F(StickerApiTest, RepliesThatAreNoJsonFailTheListsAndATextTrueIsNoSuccess)
{
    answer("/sticker/mine", "not json");
    EXPECT_THROW(await(api::getMyStickerPacks(alice, kPassword)), std::exception);
    // An object where a list is expected gives an empty list, unlike a reply that is no JSON,
    // which throws.
    answer("/sticker/mine", R"({"items":[]})");
    EXPECT_TRUE(await(api::getMyStickerPacks(alice, kPassword)).isEmpty());
    answer("/sticker/mine", R"([{"pack_id":"1"}])"); // no pack: the whole call fails
    EXPECT_THROW(await(api::getMyStickerPacks(alice, kPassword)), std::exception);
    // Only a JSON true counts as success. The text "true" gives false here, even though the reply
    // itself is well formed.
    answer("/sticker/ownership", R"({"success":"true"})");
    EXPECT_FALSE(await(api::setStickerPackOwned(alice, kPassword, cats, true)));
    // A hash in the reply is not enough: with success false the caller gets no result.
    answer("/sticker/upload", R"({"hash":"h","success":false})");
    EXPECT_FALSE(await(api::uploadStickerFile(alice, kPassword, "a", "AA==")));
}

TEST_F(StickerApiTest, PublicLookUpsAskThePathsAsGiven)
{
    const Json market = await(api::getStickerMarket(base(), "usage", ""));
    // Stops the test on a wrong size, because indexing a const Json array past its end is
    // undefined.
    ASSERT_EQ(market["items"].size(), 2u);
    EXPECT_EQ(market["items"][0]["name"], "Dogs"); // most used first
    // Offset and limit are filled in by the call, and an empty search text leaves no parameter
    // behind.
    EXPECT_EQ(server->requestsTo("/sticker/market").last().request.query.toString(), "offset=0&limit=20&order=usage");
    EXPECT_EQ(api::marketPacks(await(api::getStickerMarket(base(), "date", "cat"))).size(), 1);

    EXPECT_EQ(await(api::getStickerPack(base(), cats))->stickers.size(), 1);
    // An unknown pack or code is an ordinary empty answer and no exception, unlike the market call
    // further down, which throws when the server fails.
    EXPECT_FALSE(await(api::getStickerPack(base(), "nope")));
    EXPECT_EQ(await(api::lookupSticker(base(), "cat+smile"))->fileHash, "h1");
    EXPECT_FALSE(await(api::lookupSticker(base(), "cat+none")));

    // Takes the place of the fake's own market handler, so it must follow the market calls that
    // are meant to succeed.
    server->route("GET", "/sticker/market",
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("down", 503); });
    EXPECT_THROW(await(api::getStickerMarket(base(), "usage", "")), api::StickerMarketError);

    // The "+" of a code travels encoded, as the request line shows.
    RawHttp raw;
    // The reply has to be set before the call, which waits for it.
    raw.body = R"({"id":"1","slug":"smile"})";
    EXPECT_EQ(await(api::lookupSticker(raw.url(), "cat+smile"))->slug, "smile");
    ASSERT_EQ(raw.requestLines.size(), 1);
    EXPECT_EQ(raw.requestLines.first(), "GET /sticker/lookup/cat%2Bsmile HTTP/1.1");
}
