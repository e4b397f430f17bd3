// SPDX-License-Identifier: GPL-3.0-or-later
// The packs a user made: loading, the create dialog and its prefix rule, the server's limits, and
// the editor pushed over the list.
#include "StickerScreensFixture.h"
#include "screens/stickers/MyStickerPacksState.h"

using namespace pm;
using namespace pm::test;

namespace {

// Loads the screen and takes its state object from it, so that tests can drive either the QML
// items or the state directly. The pointer comes from the screen inside the harness, so it is used
// only while that harness lives.
class MyStickerPacksTest : public StickerScreenTest {
protected:
    bool loadScreen(QmlHarness &h)
    {
        h.view().resize(480, 720);
        if (!h.loadText("import QtQuick\nimport Pellmar\nMyStickerPacksScreen { anchors.fill: parent }"))
            return false;
        // qvariant_cast gives null if the property is absent or holds another type. The null check
        // comes before waitIdle(), which dereferences the pointer.
        state = qvariant_cast<MyStickerPacksState *>(h.root()->property("packsState"));
        return state && waitIdle();
    }
    bool waitIdle()
    {
        return waitUntil([&] { return !state->loading(); }, 20'000);
    }
    QObject *createDialog(QmlHarness &h)
    {
        for (QObject *o : h.root()->findChildren<QObject *>()) {
            if (o->objectName() == u"createStickerPackDialog")
                return o;
        }
        return nullptr;
    }
    /// Fills the open create dialog's fields.
    void fill(QmlHarness &h, const QString &name, const QString &prefix, const QString &description)
    {
        // The text is set as a property and not typed key by key. The fields are used without a
        // null check, so the dialog has to be open and its fields visible before this is called.
        h.findVisible(QStringLiteral("packNameField"))->setProperty("text", name);
        h.findVisible(QStringLiteral("packPrefixField"))->setProperty("text", prefix);
        h.findVisible(QStringLiteral("packDescriptionField"))->setProperty("text", description);
    }
    MyStickerPacksState *state = nullptr;
};

} // namespace

TEST_F(MyStickerPacksTest, SignedOutTheErrorViewAndTheCreateButtonShowAndNothingIsAsked)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(state->failed());
    EXPECT_TRUE(h.findVisible(QStringLiteral("myPacksError")));
    EXPECT_TRUE(h.findVisible(QStringLiteral("createPackButton")));
    // No test account was signed in, so the error has to appear without the list of packs being
    // requested.
    EXPECT_EQ(server->count(QStringLiteral("/sticker/created")), 0);
}

TEST_F(MyStickerPacksTest, TheDialogCreatesAPackWhosePrefixCanFormCodes)
{
    // The pack belongs to user 999. It exists on the server but must not show in the list of the
    // signed-in user.
    addPack("Theirs", "theirs", {"a"}, 999);
    signIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("myPacksEmpty"))) << "only the packs the user made";

    h.click(QStringLiteral("createPackButton"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("packNameField")) != nullptr; }));
    // The name and the description carry outer spaces on purpose: the request checked below must
    // hold them trimmed.
    fill(h, QStringLiteral("  My cats "), QStringLiteral("my-cats"), QStringLiteral(" meow "));
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *submit = h.findVisible(QStringLiteral("createPackSubmit"));
    EXPECT_FALSE(submit->isEnabled()) << "a prefix with '-' would never render";
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("packPrefixHint"))), QStringLiteral("Only letters, digits and _"));
    // The spaces around my_cats must not count against the prefix rule, which has to judge the
    // trimmed text. The button is then enabled.
    h.findVisible(QStringLiteral("packPrefixField"))->setProperty("text", QStringLiteral(" my_cats "));
    ASSERT_TRUE(waitUntil([&] { return submit->isEnabled(); }));
    h.click(submit);
    // The new row comes with the reloaded list, so by now both the create request and the reload
    // are in the server's log.
    ASSERT_TRUE(waitUntil([&] { return state->packs()->rowCount() == 1; }, 20'000));
    // The last request is the reload, and the one before it is the create. A further request after
    // the create would shift this index.
    const Json sent = server->requests().at(server->requests().size() - 2).inner.value_or(Json());
    EXPECT_EQ(sent.value("name", ""), "My cats");
    EXPECT_EQ(sent.value("prefix", ""), "my_cats");
    EXPECT_EQ(sent.value("description", ""), "meow");
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("myPackSubtitle"))), QStringLiteral("0 stickers  :my_cats:"));
}

TEST_F(MyStickerPacksTest, EveryLimitTheServerRefusesSaysTheCreateFailed)
{
    signIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    // Each case names a limit and changes the store so that a second pack is refused. With one
    // pack already made, a limit of 1 is reached both for packs per user and for daily creations.
    // The third case refuses every path.
    const struct {
        const char *why;
        std::function<void(fake::StickerStore &)> limit;
    } cases[] = {
        {"packs per user", [](fake::StickerStore &s) { s.maxPacksPerUser = 1; }},
        {"daily creations", [](fake::StickerStore &s) { s.dailyCreationLimit = 1; }},
        {"a busy server", [](fake::StickerStore &s) { s.refuse = [](const QString &) { return true; }; }},
    };
    for (const auto &c : cases) {
        // One screen state serves all the cases, so the store is emptied and its limits are lifted
        // before the first pack is made. Otherwise the limit of the previous case would already
        // refuse "First".
        store().packs = Json::array();
        store().creations.clear();
        store().maxPacksPerUser = 24;
        store().dailyCreationLimit = -1;
        store().refuse = {};
        ASSERT_TRUE(awaitVoid(state->createNow("First", "first", ""), 20'000)) << c.why;
        ASSERT_EQ(state->packs()->rowCount(), 1) << c.why;
        // The message is cleared after the first create, so the text checked below can only come
        // from the second.
        clearSnackbar();
        c.limit(store());
        ASSERT_TRUE(awaitVoid(state->createNow("Second", "second", ""), 20'000)) << c.why;
        EXPECT_EQ(snackbar(), QStringLiteral("Failed to create sticker pack")) << c.why;
        // The failed create must leave the list as it was, with the first pack still in it.
        EXPECT_EQ(state->packs()->rowCount(), 1) << c.why;
    }
}

// The reply's shape is no promise: the list after the reload says whether the pack was made.
TEST_F(MyStickerPacksTest, ACreateIsJudgedByTheReloadedListNotByTheReply)
{
    signIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    // The flag stays on for both creates. The first is made and the second is refused, so only the
    // list can tell them apart.
    store().createsSayNoSuccess = true;
    clearSnackbar();
    ASSERT_TRUE(awaitVoid(state->createNow("First", "first", ""), 20'000));
    EXPECT_EQ(state->packs()->rowCount(), 1);
    // After clearSnackbar() a "-" means that no message was shown.
    EXPECT_EQ(snackbar(), QStringLiteral("-")) << "made, though the reply said no \"success\"";
    // One pack exists, so a limit of 1 refuses the next. The list then lacks "Second", and that
    // has to be reported as a failure.
    store().maxPacksPerUser = 1;
    ASSERT_TRUE(awaitVoid(state->createNow("Second", "second", ""), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to create sticker pack"));
    EXPECT_EQ(state->packs()->rowCount(), 1);
}

TEST_F(MyStickerPacksTest, ARowOpensItsEditorAndClosingItLoadsTheListAgain)
{
    const QString mine = addPack("Mine", "mine", {"a", "b"}, uid);
    signIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadScreen(h)) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("myPackSubtitle"))), QStringLiteral("2 stickers  :mine:"));
    // Both counts are taken once the list is loaded, so the checks below measure only what opening
    // and closing the editor adds.
    const int loads = server->count(QStringLiteral("/sticker/created"));
    const int packReads = server->count(QStringLiteral("/sticker/pack/") + mine);
    h.click(QStringLiteral("myPack-") + mine);
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("stickerPackEditor")) != nullptr; }));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("editorTitle"))), QStringLiteral("Mine"));
    EXPECT_EQ(textOf(h.findVisible(QStringLiteral("editorStickerCount"))), QStringLiteral("2 stickers"));
    // The title and the sticker count are already on screen here, so they have to come from the
    // record the list holds.
    EXPECT_EQ(server->count(QStringLiteral("/sticker/pack/") + mine), packReads) << "opening asks nothing";
    h.click(QStringLiteral("editorBack"));
    // Going back has to load the list exactly once more.
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/sticker/created")) == loads + 1; }));
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("myPacksList")) != nullptr; }));
}
