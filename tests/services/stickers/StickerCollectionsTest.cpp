// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/stickers/StickerCollections.h"
#include "ServerFixture.h"
#include "SessionTestSupport.h"
#include "core/Json.h"
#include "endpoints/StickerEndpoints.h"
#include "services/settings/PrefsKeys.h"

#include <QRegularExpression>

using namespace pm;
using namespace pm::test;

namespace {

// Checks two per-user sticker lists: the recently used stickers, kept as JSON text in the
// preferences, and the owned packs, fetched from the server after sign-in. The first fixture
// builds packs and stickers by hand and compares the list as one short text. The second fills a
// fake server's store before the notifier is asked for anything. Both lists live in shared
// instances, so the tests either destroy the services or reload to tell what is in memory from
// what is stored.
class RecentStickersTest : public SessionTest {
protected:
    static StickerPack pack(const QString &id, const QString &prefix)
    {
        StickerPack p;
        p.id = id;
        p.prefix = prefix;
        return p;
    }
    static Sticker sticker(const QString &id)
    {
        Sticker s;
        s.id = id;
        s.slug = QStringLiteral("s") + id;
        s.fileHash = QStringLiteral("h") + id;
        s.fileType = QStringLiteral("png");
        return s;
    }
    // Gives "pack/sticker" pairs in list order, such as "2/a 1/a 1/b", so one comparison covers
    // content, order and duplicates.
    static QString ids(const QList<RecentSticker> &list)
    {
        QStringList out;
        for (const RecentSticker &r : list)
            out.append(r.packId + u'/' + r.stickerId);
        return out.join(u' ');
    }
    // Looks the instance up on each call. A reference kept across destroyAllForTests() would point
    // at the destroyed one.
    static RecentStickersNotifier &recent() { return RecentStickersNotifier::instance(); }
};

} // namespace

TEST_F(RecentStickersTest, UsesKeepOneEntryPerStickerNewestFirstAndAtMostThirty)
{
    recent().add(pack("1", "cat"), sticker("a"));
    clock().advance(1000);
    recent().add(pack("1", "cat"), sticker("b"));
    clock().advance(1000);
    // Using "a" again moves its entry to the front with a new time, where a second entry would
    // give 1/a twice.
    recent().add(pack("1", "cat"), sticker("a"));
    recent().add(pack("2", "dog"), sticker("a")); // same id, another pack: its own entry
    EXPECT_EQ(ids(recent().recent()), "2/a 1/a 1/b");
    // The clock has not moved since the repeated use, so the entry must carry the current time and
    // not that of its first use, 2000 ms earlier.
    EXPECT_EQ(recent().recent().at(1).lastUsedMs, clock().nowMs());

    ServiceRegistry::destroyAllForTests(); // read back as stored
    EXPECT_EQ(ids(recent().recent()), "2/a 1/a 1/b");
    const RecentSticker &first = recent().recent().first();
    EXPECT_EQ(first.packPrefix, "dog");
    EXPECT_EQ(first.stickerSlug, "sa");
    EXPECT_EQ(first.fileHash, "ha");

    // With the three entries above, 34 go in. The newest 30 stay, stickers 30 down to 1, so
    // sticker 0 and the three older ones fall off the end.
    for (int i = 0; i < 31; ++i)
        recent().add(pack("9", "z"), sticker(QString::number(i)));
    EXPECT_EQ(recent().recent().size(), 30);
    EXPECT_EQ(recent().recent().first().stickerId, "30");
    EXPECT_EQ(recent().recent().last().stickerId, "1");
}

TEST_F(RecentStickersTest, TheStoredFormHasSevenTextsAndOneBadEntryEmptiesTheList)
{
    recent().add(pack("1", "cat"), sticker("a"));
    const QString stored = *prefs::get(test::prefs(), prefs::recentStickers);
    const Json array = *json::parse(stored);
    ASSERT_EQ(array.size(), 1u);
    QStringList keys;
    for (const auto &[key, value] : array[0].items()) {
        keys.append(QString::fromStdString(key));
        EXPECT_TRUE(value.is_string()) << key;
    }
    // The joined keys pin the order they are written in as well as their names.
    EXPECT_EQ(keys.join(u','), "packId,packPrefix,stickerId,stickerSlug,fileHash,fileType,lastUsed");
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"))
                    .match(QString::fromStdString(array[0]["lastUsed"].get<std::string>()))
                    .hasMatch());

    // The first entry stays whole and only the second loses its time, so an empty result shows
    // that a good entry is not rescued from a bad list.
    Json broken = array;
    broken.push_back(array[0]);
    broken[1].erase("lastUsed");
    for (const QString &text :
         {QString::fromUtf8(json::dump(broken)), QStringLiteral("not json"), QStringLiteral("{}")}) {
        prefs::set(test::prefs(), prefs::recentStickers, text);
        EXPECT_TRUE(RecentStickersNotifier::load().isEmpty()) << text.toStdString();
    }
    // The stored text is now "{}", the last of the loop. Without the reload the entry still in
    // memory could be saved along with the new one, giving two.
    recent().reload();
    recent().add(pack("2", "dog"), sticker("b"));
    EXPECT_EQ(RecentStickersNotifier::load().size(), 1);
}

namespace {
class OwnedPacksTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        fake.start();
        auto &store = fake::StickerStore::of(*fake.server);
        // The packs go in as three, one, two with orders 3, 1, 2. Neither the order of adding nor
        // the alphabet gives "one two three", so only sorting by the order value passes.
        for (const auto &[name, order] : {std::pair{"three", 3}, {"one", 1}, {"two", 2}})
            store.own(fake.uid, store.addPack(Json{{"name", name}, {"prefix", name}}), order);
    }
    static QString names(const QList<OwnedStickerPack> &packs)
    {
        QStringList out;
        for (const OwnedStickerPack &p : packs)
            out.append(p.pack.name);
        return out.join(u' ');
    }
    FakeServerSelection fake;
};
} // namespace

TEST_F(OwnedPacksTest, SignedOutNothingIsAskedAndSignedInThePacksComeByOrder)
{
    auto &mine = MyStickerPacksNotifier::instance();
    mine.ensureLoaded();
    ASSERT_TRUE(waitUntil([&] { return mine.status() == MyStickerPacksNotifier::Status::ready; }));
    EXPECT_TRUE(mine.packs().isEmpty());
    EXPECT_EQ(fake.server->count("/sticker/mine"), 0);

    ASSERT_FALSE(fake.signIn()); // the session change fetches them again
    // Waits for the packs and not for the status, which is already ready from the signed-out load
    // and would end the wait at once.
    ASSERT_TRUE(waitUntil([&] { return !mine.packs().isEmpty(); }, 10'000));
    EXPECT_EQ(names(mine.packs()), "one two three");
    EXPECT_EQ(mine.status(), MyStickerPacksNotifier::Status::ready);

    // Replaces the route's reply with text that does not parse, so the next reload fails after a
    // good list has been loaded.
    fake.server->secretRoute("/sticker/mine",
                             [](const fake::SecretCall &) { return fake::SecretReply::plain("not json"); });
    mine.reload();
    ASSERT_TRUE(waitUntil([&] { return mine.status() == MyStickerPacksNotifier::Status::failed; }, 10'000));
    EXPECT_EQ(names(mine.packs()), "one two three"); // the earlier list stays
}
