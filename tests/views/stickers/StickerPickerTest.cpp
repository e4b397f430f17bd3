// SPDX-License-Identifier: GPL-3.0-or-later
// The sticker panel and the code completion against the fake server's packs, offscreen.
#include "../../screens/stickers/StickerScreensFixture.h"
#include "ItemTree.h"
#include "views/stickers/StickerAutocompleteState.h"
#include "views/stickers/StickerPickerState.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the sticker panel and the code completion in real QML scenes, with three owned packs
// seeded on the fake server before sign-in. A test loads a scene, takes the C++ state object from
// it, then acts through clicks or direct calls on that state and checks models, signals and
// visible items. Pack data passes from the server store through a fetch into the state, so a test
// that edits the store must reload or press retry and then wait for the models to follow. The
// completion fixture further down derives from this one and reuses its packs, swapping the panel
// for a text field with a suggestion popup.
class StickerPickerTest : public StickerScreenTest {
protected:
    void SetUp() override
    {
        StickerScreenTest::SetUp();
        // The last number is the pack's order and differs from the order of creation on purpose:
        // sorted, the rows are dogs 0, cats 1, empty 2. Indices passed to setSelectedPack() in the
        // tests rely on that.
        cats = addOwnedPack("Cats", "cat", {"smile", "wave", "sleep", "jump", "purr", "hiss"}, 2);
        dogs = addOwnedPack("Dogs", "dog", {"bark"}, 1);
        empty = addOwnedPack("Empty", "none", {}, 3);
        signIn();
    }
    // Succeeds once the scene has loaded and the Dogs chip exists. It searches with findAll() and
    // not findVisible(), because with the Recent tab in front the packs page is built but not on
    // view. A timeout also returns false, in which case the printed QML errors may be blank.
    bool loadPicker(QmlHarness &h, bool recentTab)
    {
        h.view().resize(400, 360);
        const bool loaded = h.loadText(
            QByteArray("import QtQuick\nimport Pellmar\nStickerPicker { anchors.fill: parent; showRecentTab: ")
            + (recentTab ? "true" : "false") + " }");
        if (!loaded)
            return false;
        return waitUntil([&] { return h.findAll(QStringLiteral("pack-") + dogs).size() == 1; }, 20'000);
    }
    static StickerPickerState *pickerState(QmlHarness &h)
    {
        // qvariant_cast gives null when the property is missing or of another type, so the first
        // test checks the pointer before using it.
        return qvariant_cast<StickerPickerState *>(h.root()->property("pickerState"));
    }
    QString cats, dogs, empty;
};

} // namespace

TEST_F(StickerPickerTest, PacksComeByOrderAndAChoiceGoesToTheHostAndToTheFrontOfRecent)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadPicker(h, true)) << h.errors().toStdString();
    StickerPickerState *state = pickerState(h);
    ASSERT_NE(state, nullptr);
    // A spy counts from its construction, so it is made before the first pick. The later sizes are
    // running totals: three picks from the grid, then one from Recent, make four.
    QSignalSpy picked(state, &StickerPickerState::picked);
    // A new panel opens on its Recent tab, empty so far.
    EXPECT_EQ(h.find(QStringLiteral("stickerPickerTabs"))->property("currentIndex").toInt(), 0);
    EXPECT_TRUE(h.findVisible(QStringLiteral("stickerRecentEmpty")));

    h.click(QStringLiteral("stickerTabPacks"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("pack-") + dogs) != nullptr; }));
    // Ordered 1, 2, 3: dogs first and selected; its grid shows its one sticker.
    EXPECT_EQ(state->packs()->get(0).value(QStringLiteral("packId")).toString(), dogs);
    EXPECT_EQ(state->packs()->get(1).value(QStringLiteral("packId")).toString(), cats);
    // No icon: the first sticker's file draws the chip; an empty pack shows the default icon.
    EXPECT_EQ(state->packs()->get(1).value(QStringLiteral("chipIconHash")).toString(), QStringLiteral("cat-smile"));
    EXPECT_EQ(state->packs()->get(2).value(QStringLiteral("chipIconHash")).toString(), QString());
    // Nothing has been clicked on the packs page yet, so one row here proves that the first pack
    // is selected by default and that its stickers are already in the model.
    EXPECT_EQ(state->stickers()->rowCount(), 1);

    h.click(h.findVisible(QStringLiteral("pack-") + cats));
    ASSERT_TRUE(waitUntil([&] { return state->stickers()->rowCount() == 6; }));
    // Five square cells a row.
    QQuickItem *grid = h.findVisible(QStringLiteral("stickerPackGrid"));
    ASSERT_NE(grid, nullptr);
    const qreal cell = grid->property("cellWidth").toReal();
    // In a grid 400 wide this is 384 / 5 = 76.8. The half pixel of tolerance allows for a cell
    // size that is rounded.
    EXPECT_NEAR(cell, (grid->width() - 24 + 8) / 5, 0.5);
    EXPECT_EQ(grid->property("cellHeight").toReal(), cell);

    // The index counts within the selected pack, here Cats, so 1 is "wave". The signal carries the
    // pack's prefix first and the sticker's slug second.
    state->pickSticker(1); // wave
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), QStringLiteral("cat"));
    EXPECT_EQ(picked.at(0).at(1).toString(), QStringLiteral("wave"));
    state->pickSticker(0); // smile
    state->pickSticker(1); // wave again: first once more, kept once
    // Step by step the list is [wave], then [smile, wave], then [wave, smile]. A repeat moves the
    // entry to the front without adding a row, which leaves two rows after three picks.
    ASSERT_EQ(state->recent()->rowCount(), 2);
    EXPECT_EQ(state->recent()->get(0).value(QStringLiteral("code")).toString(), QStringLiteral(":cat+wave:"));
    EXPECT_EQ(state->recent()->get(1).value(QStringLiteral("code")).toString(), QStringLiteral(":cat+smile:"));

    // The recent grid resolves its entry against the owned packs again.
    h.click(QStringLiteral("stickerTabRecent"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerRecentGrid")) != nullptr; }));
    // Row 1 is "smile" after the reordering above. The index counts in the Recent list, not in the
    // pack.
    state->pickRecent(1);
    ASSERT_EQ(picked.size(), 4);
    EXPECT_EQ(picked.last().at(1).toString(), QStringLiteral("smile"));
}

TEST_F(StickerPickerTest, WithoutTheRecentTabThePacksShowAloneAndTheSelectionFollowsTheList)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadPicker(h, false)) << h.errors().toStdString();
    EXPECT_FALSE(h.findVisible(QStringLiteral("stickerPickerTabs")));
    EXPECT_TRUE(h.findVisible(QStringLiteral("stickerPackGrid")));
    StickerPickerState *state = pickerState(h);
    // Selects the last row, so that the shorter list fetched below leaves the old index 2 out of
    // range.
    state->setSelectedPack(2);
    EXPECT_EQ(state->selectedPack(), 2);
    EXPECT_EQ(state->stickers()->rowCount(), 0); // the empty pack: an empty grid

    // Two packs go elsewhere; the next fetch leaves one, and it is selected.
    store().owned[uid].clear();
    // Editing the store changes just the server's side. The panel keeps its three packs until the
    // reload brings the new list, which is why the wait comes after it.
    store().own(uid, cats, 0);
    reloadOwnedPacks();
    ASSERT_TRUE(waitUntil([&] { return state->packs()->rowCount() == 1; }));
    EXPECT_EQ(state->selectedPack(), 0);
    // The sticker model was empty for the pack selected before. Six rows show that it was refilled
    // for Cats and that more than the index was reset.
    EXPECT_EQ(state->stickers()->rowCount(), 6);
}

TEST_F(StickerPickerTest, ARecentStickerOfAPackNoLongerOwnedDrawsButDoesNothing)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadPicker(h, true)) << h.errors().toStdString();
    StickerPickerState *state = pickerState(h);
    QSignalSpy picked(state, &StickerPickerState::picked);
    state->setSelectedPack(0);
    // Picked while the pack is still owned, so that the sticker enters Recent and the signal fires
    // once. That single signal is the baseline for the check after the pack is gone.
    state->pickSticker(0); // dog+bark
    ASSERT_EQ(picked.size(), 1);
    store().owned[uid].clear();
    reloadOwnedPacks();
    // The wait must come before pickRecent(): until the empty list has arrived, the entry would
    // still resolve against the old packs and be sent to the host.
    ASSERT_TRUE(waitUntil([&] { return state->packs()->rowCount() == 0; }));
    ASSERT_EQ(state->recent()->rowCount(), 1);
    state->pickRecent(0);
    EXPECT_EQ(picked.size(), 1);
    // The empty packs view offers the market.
    h.click(QStringLiteral("stickerTabPacks"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerBrowseMarket")) != nullptr; }));
    // The signal is looked up by its text signature because the root is held as a plain item, with
    // no C++ type here that declares it.
    QSignalSpy browse(h.root(), SIGNAL(browseMarketRequested()));
    h.click(h.findVisible(QStringLiteral("stickerBrowseMarket")));
    EXPECT_EQ(browse.size(), 1);
}

TEST_F(StickerPickerTest, AFailedOwnedListOffersARetryWhileTheRecentTabStillWorks)
{
    // Set before the scene loads so that the panel's first fetch fails. loadPicker() cannot serve
    // here, since it waits for a pack chip that a failed list never produces.
    store().ownedListBroken = true;
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(400, 360);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nStickerPicker { anchors.fill: parent }"))
        << h.errors().toStdString();
    h.click(QStringLiteral("stickerTabPacks"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerPacksRetry")) != nullptr; }, 20'000));
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("stickerPacksRetry"))),
              QStringLiteral("Failed to load, tap to retry"));
    // Lets the tab change be drawn before the next click, so that the click finds the tabs where
    // they are shown.
    ASSERT_TRUE(h.waitFrames());
    h.click(QStringLiteral("stickerTabRecent"));
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerRecentEmpty")) != nullptr; }));
}

TEST_F(StickerPickerTest, AFailedOwnedListOffersARetryAndTheRecentTabStillWorks)
{
    // The same start as the test before, carried on further: once the failure has been seen and
    // Recent has been visited, the server is mended and the retry button must bring the packs in.
    store().ownedListBroken = true;
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(400, 360);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nStickerPicker { anchors.fill: parent }"))
        << h.errors().toStdString();
    h.click(QStringLiteral("stickerTabPacks"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerPacksRetry")) != nullptr; }, 20'000));
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("stickerPacksRetry"))),
              QStringLiteral("Failed to load, tap to retry"));
    ASSERT_TRUE(h.waitFrames());
    h.click(QStringLiteral("stickerTabRecent"));
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerRecentEmpty")) != nullptr; }));

    // Mending the server loads nothing by itself. The button is still on the packs page
    // afterwards, and it is the press that starts a new fetch.
    store().ownedListBroken = false;
    ASSERT_TRUE(h.waitFrames());
    h.click(QStringLiteral("stickerTabPacks"));
    // The pages slide to Packs: a press before they rest lands beside the button, where the page
    // was, and asks nothing. Pressed once it is in view and still.
    QQuickItem *retry = nullptr;
    // The view that slides the pages is their content item, and its moving and flicking properties
    // tell when the slide is over.
    auto *pages = h.find(QStringLiteral("stickerPickerPages"))->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(pages, nullptr);
    // Each pass looks the button up again and accepts it when the slide has ended, its centre lies
    // within the window's width, and the centre is unchanged one frame later. The order of the
    // conditions matters: waitFrames(1) stands between the two measurements, so they come from
    // different frames.
    ASSERT_TRUE(waitUntil([&] {
        retry = h.findVisible(QStringLiteral("stickerPacksRetry"));
        if (!retry || pages->property("moving").toBool() || pages->property("flicking").toBool())
            return false;
        const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
        return centre.x() > 0 && centre.x() < h.view().width() && h.waitFrames(1)
            && retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)) == centre;
    }));
    // Earlier loads have already asked for this list, so the count is taken just before the press
    // and a rise above it is what proves the retry.
    const qsizetype asked = server->requestsTo(QStringLiteral("/sticker/mine")).size();
    h.click(retry);
    ASSERT_TRUE(waitUntil([&] { return server->requestsTo(QStringLiteral("/sticker/mine")).size() > asked; }));
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("pack-") + dogs) != nullptr; }, 20'000));
}

namespace {
// Puts a text field and its suggestion popup in place of the panel. A test loads the field, calls
// ownedReady() so that there are packs to suggest from, gives the field focus and then types.
class StickerCompletionTest : public StickerPickerTest {
protected:
    bool loadField(QmlHarness &h)
    {
        h.view().resize(400, 400);
        // The field sits at y 300, which leaves room above it for the popup. The host's handler
        // sets the text before the caret, since a caret position is valid only within the text
        // already in the field. The button is there to take the focus away.
        return h.loadText(R"(
import QtQuick
import QtQuick.Controls
import Pellmar
Item {
    anchors.fill: parent
    property alias popup: popup
    TextArea {
        id: area
        objectName: "area"
        y: 300
        width: 400
        height: 60
        StickerSuggestionPopup {
            id: popup
            parent: area
            anchorItem: area
            textArea: area
            onCompleted: (text, caret) => { area.text = text; area.cursorPosition = caret }
        }
    }
    Button { objectName: "elsewhere"; text: "x" }
}
)");
    }
    static QQuickItem *area(QmlHarness &h) { return h.find(QStringLiteral("area")); }
    static QObject *popup(QmlHarness &h) { return qvariant_cast<QObject *>(h.root()->property("popup")); }
    // The state is reached through the popup, which the root exposes by an alias, so this works
    // only after loadField() has succeeded.
    static StickerAutocompleteState *completion(QmlHarness &h)
    {
        return qvariant_cast<StickerAutocompleteState *>(popup(h)->property("completion"));
    }
    void ownedReady() { ASSERT_NO_FATAL_FAILURE(reloadOwnedPacks()); }
};
} // namespace

TEST_F(StickerCompletionTest, AFragmentOpensTheListAChoiceReplacesItAndKeepsTheRest)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadField(h)) << h.errors().toStdString();
    ownedReady();
    QQuickItem *field = area(h);
    field->forceActiveFocus();
    h.typeText(field, QStringLiteral("hi :ca"));
    StickerAutocompleteState *state = completion(h);
    ASSERT_TRUE(waitUntil([&] { return state->open(); }));
    EXPECT_EQ(state->query(), QStringLiteral("ca"));
    // Cats has six stickers and "ca" matches its prefix, yet five rows come back: the list is
    // capped.
    EXPECT_EQ(state->suggestions()->rowCount(), 5);
    QObject *list = popup(h);
    ASSERT_TRUE(waitUntil([&] { return list->property("visible").toBool(); }));
    // Above the field, 4 px up.
    EXPECT_DOUBLE_EQ(list->property("y").toReal(), -list->property("height").toReal() - 4);

    // The caret moved back into the middle of the word: the text after it stays.
    field->setProperty("text", QStringLiteral(":cat"));
    // Caret 3 splits the word into ":ca" and "t". The query is read up to the caret, so it is "ca"
    // and not "cat".
    field->setProperty("cursorPosition", 3);
    ASSERT_TRUE(waitUntil([&] { return state->query() == QStringLiteral("ca"); }));
    ASSERT_TRUE(h.waitFrames(3));
    QQuickItem *wave = h.findVisible(QStringLiteral("stickerSuggestion-:cat+wave:"));
    ASSERT_NE(wave, nullptr);
    h.click(wave);
    // ":ca" gives way to ":cat+wave:", and the "t" behind the caret stays. The code is 10
    // characters long, so the caret ends at 10, right after it and before the "t".
    EXPECT_EQ(field->property("text").toString(), QStringLiteral(":cat+wave:t"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 10);
    EXPECT_FALSE(state->open());
    // A choice from the popup is recorded as a recent sticker too, without the panel being open.
    ASSERT_EQ(RecentStickersNotifier::instance().recent().size(), 1);
    EXPECT_EQ(RecentStickersNotifier::instance().recent().first().stickerSlug, QStringLiteral("wave"));
}

TEST_F(StickerCompletionTest, TheCaretLeavingTheFragmentOrTheFocusLeavingHidesTheList)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadField(h)) << h.errors().toStdString();
    ownedReady();
    QQuickItem *field = area(h);
    field->forceActiveFocus();
    h.typeText(field, QStringLiteral(":dog x"));
    StickerAutocompleteState *state = completion(h);
    EXPECT_FALSE(state->open());
    // Typing leaves the caret at 6, past the space, where there is no fragment. Two steps left
    // bring it to 4, the end of ":dog". One step right, to 5, is past the space again and closes
    // the list at once.
    h.keyClick(Qt::Key_Left);
    h.keyClick(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return state->open(); })) << "the caret is back after the fragment";
    h.keyClick(Qt::Key_Right);
    EXPECT_FALSE(state->open());
    h.keyClick(Qt::Key_Left);
    ASSERT_TRUE(state->open());

    // A time makes "30" the query: no pack starts with it.
    field->setProperty("text", QStringLiteral("at 10:30"));
    // Caret 8 is the end of the text and the colon is at index 5, so a query exists while the list
    // stays closed: a query alone does not open it.
    field->setProperty("cursorPosition", 8);
    EXPECT_EQ(state->query(), QStringLiteral("30"));
    EXPECT_FALSE(state->open());

    field->setProperty("text", QStringLiteral(":do"));
    field->setProperty("cursorPosition", 3);
    ASSERT_TRUE(state->open());
    h.find(QStringLiteral("elsewhere"))->forceActiveFocus();
    ASSERT_FALSE(field->hasActiveFocus());
    // Checks both sides of the limit: one millisecond short of the delay the list is still open,
    // and the last millisecond closes it. Events are processed after each step so that a timer
    // that is due can fire.
    advance(StickerAutocompleteState::kHideAfterFocusLossMs - 1);
    processEvents();
    EXPECT_TRUE(state->open()) << "a click on a suggestion still lands";
    advance(1);
    processEvents();
    EXPECT_FALSE(state->open());
}
