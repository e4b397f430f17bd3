// SPDX-License-Identifier: GPL-3.0-or-later
// Two accounts on one fake server: alice makes a pack, adds a PNG and an animated sticker, adds
// the pack to her collection and picks a sticker in the composer's panel; the text she would send
// draws both stickers for bob.
#include "StickerScreensFixture.h"
#include "screens/stickers/MyStickerPacksState.h"
#include "screens/stickers/StickerMarketState.h"
#include "screens/stickers/StickerPackEditorState.h"
#include "services/api/session/AuthState.h"
#include "services/stickers/StickerEditing.h"
#include "views/stickers/StickerImage.h"
#include "views/stickers/StickerPickerState.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

// Drives the screens' state objects directly for the first account and uses QML only for the
// second account's view. Each step feeds the next: the made pack goes to the editor, its id to the
// market, the owned pack to the picker, and the picked codes become the message.
TEST_F(StickerScreenTest, APackMadeByOneAccountDrawsInAnotherAccountsMessage)
{
    const qint64 bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    Q_UNUSED(bob);
    signIn();
    MyStickerPacksState mine;
    ASSERT_TRUE(awaitVoid(mine.createNow("Party", "party", "for parties"), 20'000));
    ASSERT_EQ(mine.packs()->rowCount(), 1);
    StickerPackEditorState editor;
    // The editor gets the record that the reloaded list holds, so the pack has to be in that list
    // first.
    editor.setPack(mine.packRecord(0));
    for (const auto &[file, bytes] : {std::pair{QStringLiteral("balloon.png"), pngSticker(40, 40)},
                                      std::pair{QStringLiteral("confetti.tgs"), tgsSticker(12)}}) {
        // The file is chosen before pickFile() runs, as that call takes no path. The code is
        // derived from the file name: balloon.png becomes "balloon".
        chooseFile(makeFile(file, bytes));
        ASSERT_TRUE(awaitVoid(editor.pickFile(), 20'000));
        ASSERT_TRUE(awaitVoid(editor.addPicked(defaultStickerCode(file)), 20'000));
    }
    ASSERT_EQ(editor.stickers()->rowCount(), 2);

    StickerMarketState market;
    ASSERT_TRUE(awaitVoid(market.changeOwnership(editor.packId(), true), 20'000));
    // An ASSERT that fails inside a helper only leaves the helper. This macro makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(reloadOwnedPacks());
    StickerPickerState picker;
    // The spy has to exist before the first pick, since it records only signals sent after it was
    // connected.
    QSignalSpy picked(&picker, &StickerPickerState::picked);
    ASSERT_TRUE(waitUntil([&] { return picker.stickers()->rowCount() == 2; }));
    picker.pickSticker(0);
    picker.pickSticker(1);
    ASSERT_EQ(picked.size(), 2);
    QString message = QStringLiteral("party time");
    // The signal carries the prefix and the sticker code, which are joined as :party+balloon:.
    for (const QList<QVariant> &choice : picked)
        message += QStringLiteral(" :%1+%2:").arg(choice.at(0).toString(), choice.at(1).toString());
    EXPECT_EQ(message, QStringLiteral("party time :party+balloon: :party+confetti:"));

    // bob's bubble: the inline text of the message, both codes looked up and drawn.
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 20'000));
    signIn(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(600, 300);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nStickerInlineText { text: \"" + message.toUtf8() + "\" }"))
        << h.errors().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<QQuickItem *> images = h.findAll(QStringLiteral("stickerImage"));
            // The size is checked first because all_of is true for an empty list, which would end
            // the wait before any image exists.
            return images.size() == 2 && std::all_of(images.begin(), images.end(), [](QQuickItem *i) {
                       return StickerImage::Status(i->property("status").toInt()) == StickerImage::Status::Ready;
                   });
        },
        20'000));
    // One lookup per code, though the message is the only thing bob received.
    EXPECT_EQ(server->count(QStringLiteral("/sticker/lookup/party+balloon")), 1);
    EXPECT_EQ(server->count(QStringLiteral("/sticker/lookup/party+confetti")), 1);
}
