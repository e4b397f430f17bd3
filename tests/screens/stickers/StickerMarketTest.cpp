// SPDX-License-Identifier: GPL-3.0-or-later
// The sticker market: its one page, search, sort, the owned flags, adding and removing packs and
// reordering the collection by dragging.
#include "ItemTree.h"
#include "StickerScreensFixture.h"
#include "screens/stickers/StickerMarketState.h"

#include <QUrlQuery>

using namespace pm;
using namespace pm::test;

namespace {

// Loads the market screen, keeps its state and reads the server's request log back as lists the
// tests can compare. The state pointer comes from the screen, so it holds only as long as the
// harness that loaded it.
class StickerMarketTest : public StickerScreenTest {
protected:
    bool loadScreen(QmlHarness &h)
    {
        h.view().resize(480, 720);
        if (!h.loadText("import QtQuick\nimport Pellmar\nStickerMarketScreen { anchors.fill: parent }"))
            return false;
        state = qvariant_cast<StickerMarketState *>(h.root()->property("marketState"));
        // A null state ends here, before waitIdle() would dereference it.
        return state && waitIdle();
    }
    bool waitIdle()
    {
        return waitUntil([&] { return !state->loading(); }, 20'000);
    }
    /// The market requests' query items, in order.
    QList<QUrlQuery> marketQueries() const
    {
        // The log keeps the order of the requests, so the index tells which load is meant: 0 is
        // the one made when the screen opens.
        QList<QUrlQuery> out;
        for (const fake::LoggedRequest &r : server->requests()) {
            if (r.request.path == u"/sticker/market")
                out.append(r.request.query);
        }
        return out;
    }
    // The ids come in the order of the rows, so comparing two lists checks the order of the
    // collection as well as its content.
    QStringList shownOwned() const
    {
        QStringList ids;
        for (int i = 0; i < state->owned()->rowCount(); ++i)
            ids.append(state->owned()->get(i).value(QStringLiteral("packId")).toString());
        return ids;
    }
    StickerMarketState *state = nullptr;
};

} // namespace

TEST_F(StickerMarketTest, TheFirstPageComesByPopularityAndTheSortFlipsIt)
{
    // There are 25 packs against a page of 20, so a second page would be there to load, yet only
    // one request may be made.
    for (int i = 0; i < 25; ++i)
        addPack(QStringLiteral("Pack %1").arg(i), QStringLiteral("p%1").arg(i), {"a"});
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    EXPECT_EQ(state->market()->rowCount(), 20) << "one page, however many the server holds";
    ASSERT_EQ(marketQueries().size(), 1);
    const QUrlQuery first = marketQueries().first();
    EXPECT_EQ(first.queryItemValue("offset"), "0");
    EXPECT_EQ(first.queryItemValue("limit"), "20");
    EXPECT_EQ(first.queryItemValue("order"), "usage");
    // Without a search the parameter has to be absent, not empty.
    EXPECT_FALSE(first.hasQueryItem("query"));
    EXPECT_EQ(state->sortTooltip(), QStringLiteral("Sort by date"));

    h.click(QStringLiteral("stickerSortButton"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(marketQueries().last().queryItemValue("order"), "date");
    EXPECT_EQ(state->sortTooltip(), QStringLiteral("Sort by popularity"));
}

TEST_F(StickerMarketTest, TypingLoadsOnce400MsAfterTheLastLetterAndSpacesSendNoQuery)
{
    addPack("Cats", "cat", {"smile"});
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    for (const char *text : {"c", "ca", "cat"}) {
        // Each letter is followed by 300 of the 400 ms and then the next letter. Over the three
        // letters 900 ms pass in total, but each letter starts the wait anew, so no load may
        // happen yet.
        state->setSearchText(QString::fromLatin1(text));
        advance(StickerMarketState::kSearchDebounceMs - 100);
        processEvents();
    }
    EXPECT_EQ(marketQueries().size(), 1);
    // The missing 100 ms after "cat" complete the 400, and a single request carries the whole
    // word.
    advance(100);
    ASSERT_TRUE(waitUntil([&] { return marketQueries().size() == 2; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(marketQueries().last().queryItemValue("query"), "cat");
    EXPECT_EQ(state->market()->rowCount(), 1);

    state->setSearchText(QStringLiteral("dog"));
    // The clock is not moved here, so the third request can only come from the submit itself.
    state->submitSearch(); // Enter: at once
    ASSERT_TRUE(waitUntil([&] { return marketQueries().size() == 3; }));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("marketEmpty")));
    EXPECT_EQ(state->marketEmptyText(), QStringLiteral("No results found"));

    // Text made only of spaces counts as no search. The request goes out without a query, and the
    // text for an empty market is the general one, not the one for a search without results.
    state->setSearchText(QStringLiteral("   "));
    state->submitSearch();
    ASSERT_TRUE(waitUntil([&] { return marketQueries().size() >= 4; }));
    ASSERT_TRUE(waitIdle());
    // Index 3 is the fourth load, after the opening one, "cat" and "dog".
    EXPECT_FALSE(marketQueries().at(3).hasQueryItem("query"));
    EXPECT_EQ(state->marketEmptyText(), QStringLiteral("No sticker packs"));
}

TEST_F(StickerMarketTest, ALateAnswerOfAnOlderSearchNeverReplacesTheNewest)
{
    addPack("Slow cats", "slow", {"a"});
    addPack("Fast dogs", "fast", {"a"});
    // Only the answer to "slow" is held back, so the search sent second is answered first.
    store().marketDelayMs.insert(QStringLiteral("slow"), 1500);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    state->setSearchText(QStringLiteral("slow"));
    state->submitSearch();
    state->setSearchText(QStringLiteral("fast"));
    state->submitSearch();
    // The three requests are the opening load, "slow" and "fast". The second search has to go out
    // although the first is still unanswered.
    ASSERT_TRUE(waitUntil([&] { return marketQueries().size() == 3; }));
    // The state must count as idle once the newest search is answered, even with the older answer
    // still to come.
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(state->market()->rowCount(), 1);
    EXPECT_EQ(state->market()->get(0).value(QStringLiteral("name")).toString(), QStringLiteral("Fast dogs"));
    // The slow answer arrives after the fast one and changes nothing.
    const int before = server->count(QStringLiteral("/sticker/market"));
    // Waits until the log shows the slow request as answered with 200. Checking earlier would pass
    // without the late answer ever having been put to the test.
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::any_of(server->requests().begin(), server->requests().end(), [](const fake::LoggedRequest &r) {
                return r.request.query.queryItemValue("query") == u"slow" && r.status == 200;
            });
        },
        10'000));
    // A few more frames let the client take in the late answer before the list is checked again.
    ASSERT_TRUE(h.waitFrames(3));
    // The late answer must not set off another load either.
    EXPECT_EQ(server->count(QStringLiteral("/sticker/market")), before);
    ASSERT_EQ(state->market()->rowCount(), 1);
    EXPECT_EQ(state->market()->get(0).value(QStringLiteral("name")).toString(), QStringLiteral("Fast dogs"));
}

TEST_F(StickerMarketTest, APackShowsOwnedByItsIdAndTheButtonAddsAndRemovesIt)
{
    const QString owned = addOwnedPack("Mine", "mine", {"a", "b"}, 0);
    const QString other = addPack("Other", "other", {});
    signIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *mineCard = h.findVisible(QStringLiteral("marketPack-") + owned);
    QQuickItem *otherCard = h.findVisible(QStringLiteral("marketPack-") + other);
    ASSERT_TRUE(mineCard && otherCard);
    // Each card has an item named packToggle, so it is looked up inside its own card.
    const auto toggleOf = [&](QQuickItem *card) { return findItem(card, QStringLiteral("packToggle"), true); };
    EXPECT_EQ(textOf(toggleOf(mineCard)), QStringLiteral("Remove pack"));
    EXPECT_EQ(textOf(toggleOf(otherCard)), QStringLiteral("Add pack"));
    // Two stickers: two tiles and two placeholders; no stickers: no preview.
    EXPECT_FALSE(h.findAll(QStringLiteral("packPreview")).isEmpty());

    h.click(toggleOf(otherCard));
    ASSERT_TRUE(waitUntil([&] { return shownOwned().size() == 2; }, 20'000));
    // The added pack goes to the end of the collection, behind the one already owned.
    EXPECT_EQ(store().ownedIds(uid), (QStringList{owned, other}));
    ASSERT_TRUE(h.waitFrames());
    // The card is looked up anew, as its item may have been replaced when the lists changed. The
    // old pointer could then be stale.
    EXPECT_EQ(textOf(toggleOf(h.findVisible(QStringLiteral("marketPack-") + other))), QStringLiteral("Remove pack"));

    // The owned tab's delete removes at once, without a question.
    h.click(QStringLiteral("ownedTab"));
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *row = h.findVisible(QStringLiteral("ownedPack-") + owned);
    ASSERT_NE(row, nullptr);
    h.click(findItem(row, QStringLiteral("ownedPackRemove"), true));
    // The row has to go from the list, and the check after it makes sure that the server dropped
    // the pack too.
    ASSERT_TRUE(waitUntil([&] { return shownOwned() == QStringList{other}; }, 20'000));
    EXPECT_EQ(store().ownedIds(uid), QStringList{other});
}

TEST_F(StickerMarketTest, SignedOutTheMarketLoadsTheOwnedTabIsEmptyAndAddSendsNothing)
{
    const QString pack = addPack("Cats", "cat", {"a"});
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    EXPECT_EQ(state->market()->rowCount(), 1);
    // The market is open to everyone, while the collection belongs to an account. Signed out, it
    // must not even be requested.
    EXPECT_EQ(server->count(QStringLiteral("/sticker/mine")), 0);
    state->setOwned(pack, true);
    // Runs pending events so that a request, had one been started, would have the chance to show
    // up in the count.
    processEvents();
    EXPECT_EQ(server->count(QStringLiteral("/sticker/ownership")), 0);
    h.click(QStringLiteral("ownedTab"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("ownedEmpty")));
}

TEST_F(StickerMarketTest, AFailedMarketShowsTheErrorViewAndRetryLoadsAgain)
{
    // The route is replaced before the screen loads, so its very first request meets the status
    // 500.
    server->route("GET", QStringLiteral("/sticker/market"),
                  [](fake::FakeServer &, const fake::Request &) { return fake::Response::json(Json::object(), 500); });
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    EXPECT_TRUE(state->failed());
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("stickerMarketError")));
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("Sticker market load failed")));
    EXPECT_TRUE(h.findVisible(QStringLiteral("stickerSearchField"))) << "the search bar stays";
}

TEST_F(StickerMarketTest, DraggingAPackToTheEndSendsTheNewOrderAndARefusalBringsTheServersBack)
{
    // The last argument is the place in the collection, which gives the starting order a, b, c.
    const QString a = addOwnedPack("A", "a", {}, 0);
    const QString b = addOwnedPack("B", "b", {}, 1);
    const QString c = addOwnedPack("C", "c", {}, 2);
    signIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    h.click(QStringLiteral("ownedTab"));
    ASSERT_TRUE(h.waitFrames(3));
    EXPECT_EQ(shownOwned(), (QStringList{a, b, c}));
    // The handle is looked up on each use because rows move during the test and several rows have
    // an item of this name.
    const auto handleOf = [&](const QString &id) {
        return findItem(h.findVisible(QStringLiteral("ownedPack-") + id), QStringLiteral("packDragHandle"), true);
    };
    QQuickItem *rowA = h.findVisible(QStringLiteral("ownedPack-") + a);
    QQuickItem *rowC = h.findVisible(QStringLiteral("ownedPack-") + c);
    ASSERT_TRUE(rowA && rowC && handleOf(a));
    // The distance from row A to row C, plus half a row, takes A past the middle of C. With rows
    // 60 high and no gaps, that would be 120 + 30 = 150.
    drag(h, handleOf(a), rowC->y() - rowA->y() + rowC->height() / 2);
    // The list has to show the new order as soon as the drag ends. The server's copy follows
    // later, so it gets a wait.
    EXPECT_EQ(shownOwned(), (QStringList{b, c, a}));
    ASSERT_TRUE(waitUntil([&] { return store().ownedIds(uid) == QStringList{b, c, a}; }, 20'000));
    const Json sent = server->requests().last().inner.value_or(Json());
    // The request carries the ids of the whole collection in their new order, not just the pack
    // that moved.
    EXPECT_EQ(sent.value("pack_ids", Json()), (Json{b.toStdString(), c.toStdString(), a.toStdString()}));

    // Only the reorder path is refused. Loading the collection still works, and that is what
    // brings the server's order back.
    store().refuse = [](const QString &path) { return path == u"/sticker/ownership/reorder"; };
    // Row b is already the first, so dragging it upwards has no place to take it to.
    drag(h, handleOf(b), -50);
    ASSERT_TRUE(h.waitFrames(3));
    // Row a is the last one. Its own y plus 10 carries it just above the top of the list, which
    // asks for the order a, b, c.
    drag(h, handleOf(a), -(h.findVisible(QStringLiteral("ownedPack-") + a)->y() + 10));
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("The new order could not be saved"); }, 20'000));
    // The order shown has to return to the one saved before. The wait also asks for loading() to
    // be false, so that the list is checked when the reload is through and not in the middle of
    // it.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !state->loading() && shownOwned() == QStringList{b, c, a};
        },
        20'000))
        << shownOwned().join(u' ').toStdString();
    // The refused order must not have reached the server's collection.
    EXPECT_EQ(store().ownedIds(uid), (QStringList{b, c, a}));
}
