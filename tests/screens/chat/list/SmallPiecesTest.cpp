// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces built ahead of their screens: the palette's Esc key cap and result row, the
// sticker picker's tabs, and the composer field asked for a single line.
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"

#include <QSignalSpy>
#include <QTest>

namespace pm::test {
namespace {

// Loads small QML scenes as text into a harness with animations off, then reads the resulting
// items back through their object names and properties. Each test builds its own harness, so no
// scene state passes from one to the next. Input goes through the harness or QTest as real mouse
// and key events, and the scene's root or the item itself holds what came of it. Load errors are
// streamed into the first assertion, since later lookups need a scene that loaded.
class SmallPiecesTest : public AppTest {};

TEST_F(SmallPiecesTest, ThePaletteRowShowsItsEntryAndReportsHoverAndTap)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.shell
import Pellmar.views
Column {
    width: 300; height: 200
    property int taps: 0
    property int hovers: 0
    EscKeyHint {}
    CommandPaletteItem {
        objectName: "plain"
        width: 300
        entry: ({ icon: "", title: "A very long title that cannot possibly fit on a single line of this row", subtitle: "" })
        onTapped: parent.taps++
        onHoverEntered: parent.hovers++
    }
    CommandPaletteItem {
        objectName: "withSubtitle"
        width: 300
        selected: true
        entry: ({ icon: "", title: "Settings", subtitle: "Open the settings" })
    }
})")) << h.errors().toStdString();
    // The layout has to have run before widths, line counts and visibility are read below.
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *esc = h.find(QStringLiteral("escKeyHint"));
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(findItem(esc, QStringLiteral("escKeyHintLabel"))->property("text").toString(), QStringLiteral("Esc"));
    QQuickItem *plain = h.find(QStringLiteral("plain"));
    QQuickItem *title = findItem(plain, QStringLiteral("commandPaletteItemTitle"));
    // The implicit width is what the whole title would need on one line. A wrapped title could be
    // narrower than that too, so the line count is checked as well.
    EXPECT_LT(title->width(), title->implicitWidth()) << "a long title is cut to one line";
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
    EXPECT_FALSE(findItem(plain, QStringLiteral("commandPaletteItemSubtitle"))->isVisible());
    QQuickItem *other = h.find(QStringLiteral("withSubtitle"));
    EXPECT_TRUE(findItem(other, QStringLiteral("commandPaletteItemSubtitle"))->isVisible());
    // Only the selected row has a background with any opacity. Both colours are read before the
    // test sends its pointer onto a row, so selection is what tells them apart.
    EXPECT_NE(
        findItem(other, QStringLiteral("commandPaletteItemBackground"))->property("color").value<QColor>().alpha(), 0);
    EXPECT_EQ(
        findItem(plain, QStringLiteral("commandPaletteItemBackground"))->property("color").value<QColor>().alpha(), 0);

    // The row's own point is mapped to the scene because the event is sent to the window. Hover is
    // reported through the event loop, hence the wait on the root's counter.
    QTest::mouseMove(&h.view(), plain->mapToScene(QPointF(20, plain->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("hovers").toInt() == 1; }));
    h.click(plain);
    EXPECT_EQ(h.root()->property("taps").toInt(), 1);
}

TEST_F(SmallPiecesTest, ANewStickerPickerOpensOnItsFirstTab)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.views.stickers
Column {
    width: 300; height: 100
    StickerPickerTabs { objectName: "withTabs"; width: parent.width }
    StickerPickerTabs { objectName: "packsOnly"; width: parent.width; shown: false }
})")) << h.errors().toStdString();
    QQuickItem *tabs = h.find(QStringLiteral("withTabs"));
    EXPECT_EQ(tabs->property("currentIndex").toInt(), 0);
    // Page 0 is the first tab's page and page 1 the packs. Nobody picks a tab in this test, so
    // these are the starting values.
    EXPECT_EQ(tabs->property("page").toInt(), 0);
    EXPECT_EQ(tabs->property("count").toInt(), 2);
    QQuickItem *packs = h.find(QStringLiteral("packsOnly"));
    EXPECT_FALSE(packs->isVisible());
    // The hidden tab bar still gives a page, and it must be 1 even though no tab was ever chosen.
    EXPECT_EQ(packs->property("page").toInt(), 1) << "without the recent tab only the packs show";
}

TEST_F(SmallPiecesTest, ASingleLineFieldTakesNoLineBreak)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.screens.chat
Column {
    width: 300; height: 300
    ComposerTextField { objectName: "one"; width: parent.width; maxLines: 1 }
    ComposerTextField { objectName: "five"; width: parent.width; maxLines: 5 }
})")) << h.errors().toStdString();
    // Both fields get the same keys, so the line limit alone makes the difference.
    for (const auto &[name, breaks] : {std::pair{"one", false}, std::pair{"five", true}}) {
        QQuickItem *field = h.find(QString::fromLatin1(name));
        QQuickItem *area = findItem(field, QStringLiteral("composerTextArea"));
        EXPECT_EQ(field->property("singleLine").toBool(), !breaks) << name;
        h.typeText(area, QStringLiteral("ab"));
        // Return goes in between two pieces of text: with five lines the result is "ab", a break
        // and "c", with one line the key leaves no trace and "c" follows "ab" directly.
        h.keyClick(Qt::Key_Return);
        h.typeText(area, QStringLiteral("c"));
        EXPECT_EQ(area->property("text").toString(), breaks ? QStringLiteral("ab\nc") : QStringLiteral("abc")) << name;
    }
}

} // namespace
} // namespace pm::test
