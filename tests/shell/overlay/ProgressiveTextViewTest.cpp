// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "shell/overlay/ProgressiveText.h"

#include <QQmlProperty>
#include <QTest>

using namespace pm;

namespace {
// Ten chunks of 24 lines each: every chunk is taller than the 200-unit box.
QString tenChunks()
{
    QStringList lines;
    for (int c = 0; c < 10; ++c) {
        for (int i = 0; i < 23; ++i)
            lines << QStringLiteral("chunk %1 line %2\\").arg(c).arg(i); // a hard break: one line each
        lines << QString();
    }
    return lines.join(u'\n');
}

class ProgressiveTextViewTest : public test::AppTest {
protected:
    test::QmlHarness harness;
    bool load(const QString &text, bool progressive)
    {
        return harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    id: root
    width: 400; height: 600
    property string text
    property bool progressive
    ProgressiveTextView { objectName: "view"; width: 380; maxHeight: 200; text: root.text; progressive: root.progressive }
}
)",
                                {{QStringLiteral("text"), text}, {QStringLiteral("progressive"), progressive}});
    }
    QQuickItem *view() { return harness.find(QStringLiteral("view")); }
    ProgressiveTextState *state() { return view()->property("chunkState").value<ProgressiveTextState *>(); }
};
} // namespace

TEST_F(ProgressiveTextViewTest, ScrollingToTheEndBringsThreeMoreEachTime)
{
    ASSERT_TRUE(load(tenChunks(), true)) << harness.errors().toStdString();
    ASSERT_EQ(state()->chunks().size(), 10);
    // The frame checks have run: after the one that found the box filled, no more come.
    ASSERT_TRUE(test::waitUntil([&] { return state()->rendered() >= 2; }));
    ASSERT_TRUE(harness.waitFrames(3));
    // Two chunks already overflow the box: the frame check leaves the rest to scrolling.
    EXPECT_EQ(state()->rendered(), 2);
    EXPECT_LE(view()->height(), 200);

    QQuickItem *flick = test::findItem(harness.root(), QStringLiteral("progressiveFlickable"));
    ASSERT_NE(flick, nullptr);
    for (int expected : {5, 8, 10}) {
        ASSERT_TRUE(harness.waitFrames()) << expected; // the added chunks are laid out
        const double end = flick->property("contentHeight").toDouble() - flick->height();
        flick->setProperty("contentY", end);
        ASSERT_TRUE(test::waitUntil([&] { return state()->rendered() == expected; }, 2000)) << expected;
    }
    EXPECT_FALSE(state()->hasMore());
}

TEST_F(ProgressiveTextViewTest, PreviewShowsWholeChunksWithoutScrolling)
{
    const QString big = QString(3000, u'x');
    ASSERT_TRUE(load(big, false)) << harness.errors().toStdString();
    QQuickItem *preview = test::findItem(harness.root(), QStringLiteral("progressivePreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->property("text").toString(), big);
    EXPECT_FALSE(test::findItem(harness.root(), QStringLiteral("progressiveFlickable"))->isVisible());
    // Cut by the box height.
    EXPECT_LE(view()->height(), 200);
}

TEST_F(ProgressiveTextViewTest, BlankTextGivesAnEmptyBox)
{
    ASSERT_TRUE(load(QStringLiteral("  \n \n"), true)) << harness.errors().toStdString();
    EXPECT_TRUE(state()->chunks().isEmpty());
    EXPECT_EQ(state()->rendered(), 0);
}
