// SPDX-License-Identifier: GPL-3.0-or-later
// 500 random moves, adds and deletes of the collection's packs and of a pack's stickers while
// the fake server turns one change in ten down: after each, the lists shown are the server's.
#include "StickerScreensFixture.h"
#include "screens/stickers/StickerMarketState.h"
#include "screens/stickers/StickerPackEditorState.h"

#include <random>

using namespace pm;
using namespace pm::test;

namespace {

// Supplies the ids the two screens show, in order, so they can be compared directly with the id
// lists of the fake store.
class StickerStressTest : public StickerScreenTest {
protected:
    // The cast is there because owned() is not a const method; the model is just read.
    QStringList shownOwned(const StickerMarketState &market) const
    {
        QStringList ids;
        auto *model = const_cast<StickerMarketState &>(market).owned();
        for (int i = 0; i < model->rowCount(); ++i)
            ids.append(model->get(i).value(QStringLiteral("packId")).toString());
        return ids;
    }
    QStringList shownStickers(StickerPackEditorState &editor) const
    {
        QStringList ids;
        for (int i = 0; i < editor.stickers()->rowCount(); ++i)
            ids.append(editor.stickers()->get(i).value(QStringLiteral("stickerId")).toString());
        return ids;
    }
};

} // namespace

TEST_F(StickerStressTest, AfterEveryChangeTheListsShownAreTheServers)
{
    QStringList packs;
    for (int i = 0; i < 8; ++i)
        packs.append(addPack(QStringLiteral("Pack %1").arg(i), QStringLiteral("p%1").arg(i), {}));
    // Packs 0 to 3 start in the collection and 4 to 7 stay free, so both adding and removing have
    // something to work on from the start.
    for (int i = 0; i < 4; ++i)
        store().own(uid, packs.at(i), i);
    const QString mine = addPack("Mine", "mine", {"a", "b", "c", "d"}, uid);
    // The same number guards the add step below, so a full pack is never the reason for a refusal.
    store().maxStickersPerPack = 8;
    signIn();
    const QString png = makeFile(QStringLiteral("new.png"), pngSticker(8, 8));

    StickerMarketState market;
    ASSERT_TRUE(awaitVoid(market.loadNow(), 20'000));
    StickerPackEditorState editor;
    editor.setPackRecord(*StickerPack::fromJson(*store().pack(mine)));

    // A fixed seed keeps a failure repeatable. The refusals draw from the same generator as the
    // steps, so the sequence also depends on the order in which requests arrive.
    std::mt19937 random(4242);
    // Gives 0 to n - 1, so n must be at least 1. This is why the steps check for empty lists
    // first.
    const auto roll = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    int refusals = 0;
    // Installed after the sign-in and the first load, so those cannot be turned down.
    store().refuse = [&](const QString &) {
        const bool no = roll(10) == 0;
        refusals += no ? 1 : 0;
        return no;
    };
    // Equal lists are not enough while a request is still running, so both screens must be idle as
    // well.
    const auto settled = [&] {
        return waitUntil(
            [&] {
                return !market.loading() && shownOwned(market) == store().ownedIds(uid) && !editor.busy()
                    && shownStickers(editor) == store().stickerIds(mine);
            },
            20'000);
    };
    for (int step = 0; step < 500; ++step) {
        // The previous step ended settled, so an index drawn from the server's lists also fits the
        // lists shown.
        const QStringList owned = store().ownedIds(uid);
        const QStringList stickers = store().stickerIds(mine);
        switch (roll(6)) {
        case 0:
            // The target has one more choice than the source because it may lie behind the last
            // pack: with four packs the source is 0 to 3 and the target 0 to 4.
            if (owned.size() > 1)
                market.reorderOwned(roll(int(owned.size())), roll(int(owned.size()) + 1));
            break;
        case 1: {
            QStringList free;
            for (const QString &p : packs)
                if (!owned.contains(p))
                    free.append(p);
            if (!free.isEmpty())
                market.setOwned(free.at(roll(int(free.size()))), true);
            break;
        }
        case 2:
            if (!owned.isEmpty())
                market.setOwned(owned.at(roll(int(owned.size()))), false);
            break;
        case 3:
            if (stickers.size() > 1)
                editor.reorderStickers(roll(int(stickers.size())), roll(int(stickers.size()) + 1));
            break;
        case 4:
            // The file must be picked before its code is submitted. The step number keeps the
            // codes unique, such as "s17".
            if (stickers.size() < 8) {
                chooseFile(png);
                ASSERT_TRUE(awaitVoid(editor.pickFile(), 20'000));
                editor.submitCode(QStringLiteral("s%1").arg(step));
            }
            break;
        default:
            if (!stickers.isEmpty())
                editor.deleteSticker(stickers.at(roll(int(stickers.size()))));
            break;
        }
        ASSERT_TRUE(settled()) << "step " << step << ": shown " << shownOwned(market).join(u' ').toStdString() << " / "
                               << shownStickers(editor).join(u' ').toStdString() << ", server "
                               << store().ownedIds(uid).join(u' ').toStdString() << " / "
                               << store().stickerIds(mine).join(u' ').toStdString();
    }
    // Whatever was still on its way has landed, and it changed nothing.
    for (int i = 0; i < 20; ++i)
        processEvents();
    ASSERT_TRUE(settled());
    // Proves that the refusal path was really exercised. One request in each of the 500 steps
    // would give about 50, and 20 leaves room for steps that send nothing.
    EXPECT_GT(refusals, 20) << "the server turned changes down along the way";
}
