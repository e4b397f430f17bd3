// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"

#include <QTest>

using namespace pm;

namespace {

// Opens an EscapeOverlayPanel over a small scene and checks what closes it: Escape, a click on the
// dimmed layer, or its own content. The scene records each close in results, with "none" standing
// for a close without a value, so the tests can check both how often it closed and with what. Its
// title area counts clicks, which shows whether the top 40 pixels stay reachable while the panel
// is open.
const QByteArray kPanelQml = R"(
import QtQuick
import QtQuick.Controls
import Pellmar
Item {
    id: root
    width: 800; height: 600
    property var results: []
    property int titleClicks: 0
    property bool dismissible: true
    MouseArea {
        objectName: "titleArea"
        x: 0; y: 0; width: root.width; height: 40
        onClicked: root.titleClicks++
    }
    EscapeOverlayPanel {
        objectName: "panel"
        dismissible: root.dismissible
        builder: Component {
            Rectangle {
                signal closeRequested(var result)
                implicitWidth: 200; implicitHeight: 100
                color: "white"
                Button {
                    objectName: "contentButton"
                    anchors.centerIn: parent
                    text: "Done"
                    onClicked: parent.closeRequested("done")
                }
            }
        }
        onClosed: (result) => root.results = root.results.concat([result === undefined ? "none" : result])
    }
}
)";

class OverlayPanelTest : public test::AppTest {
protected:
    test::QmlHarness harness;

    bool load(bool dismissible)
    {
        if (!harness.loadText(kPanelQml, {{QStringLiteral("dismissible"), dismissible}}))
            return false;
        // Opened: faded in and holding the focus.
        QQuickItem *panel = harness.find(QStringLiteral("panel"));
        // Input sent earlier could miss: Escape needs the panel to have the focus. A panel that
        // never opens makes load return false, just like QML that fails to load.
        return test::waitUntil([&] { return panel->hasActiveFocus() && panel->childItems().first()->opacity() == 1; });
    }
    QVariantList results() { return harness.root()->property("results").toList(); }
    // Clicks a point of the window instead of an item, so a test can hit the dimmed layer or
    // whatever lies under the panel.
    void clickAt(QPoint p) { QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, p); }
    // Settled: open and not closing, or closed with its fade-out over; then what the panel deferred has run.
    void settle()
    {
        QQuickItem *panel = harness.find(QStringLiteral("panel"));
        ASSERT_TRUE(test::waitUntil([&] { return !panel->property("closing").toBool() || !panel->isVisible(); }));
        ASSERT_TRUE(harness.waitFrames());
    }
};

} // namespace

TEST_F(OverlayPanelTest, NonDismissibleIgnoresEscapeAndBarrierButItsContentCloses)
{
    ASSERT_TRUE(load(false)) << harness.errors().toStdString();
    harness.keyClick(Qt::Key_Escape);
    clickAt({20, 300});
    // An empty list right after the input would prove little, as a close could still be under way.
    // The same holds for the other checks that follow settle().
    settle();
    EXPECT_TRUE(results().isEmpty());
    EXPECT_FALSE(harness.find(QStringLiteral("panel"))->property("closing").toBool());

    // The content closes the panel through its closeRequested signal, which works even when
    // dismissible is false and carries "done" as the result.
    harness.click(test::findItem(harness.root(), QStringLiteral("contentButton")));
    ASSERT_TRUE(test::waitUntil([&] { return results().size() == 1; }));
    EXPECT_EQ(results().first().toString(), QStringLiteral("done"));
}

TEST_F(OverlayPanelTest, EscapeTwiceClosesOnce)
{
    ASSERT_TRUE(load(true)) << harness.errors().toStdString();
    harness.keyClick(Qt::Key_Escape);
    // The second key arrives while the first may still be closing the panel. Settling after the
    // first result gives a second close time to show up, and the list must still hold exactly one
    // entry.
    harness.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return results().size() == 1; }));
    settle();
    EXPECT_EQ(results(), QVariantList{QStringLiteral("none")});
}

TEST_F(OverlayPanelTest, BarrierClosesWhenDismissibleAndTitleBarStaysUsable)
{
    ASSERT_TRUE(load(true)) << harness.errors().toStdString();
    // The top 40 is not covered: the click reaches what lies there.
    clickAt({400, 20});
    EXPECT_EQ(harness.root()->property("titleClicks").toInt(), 1);
    EXPECT_TRUE(results().isEmpty());
    // A click on the content itself does not close it; one on the dimmed layer does.
    QQuickItem *content = test::findItem(harness.root(), QStringLiteral("overlayContent"));
    // Ten pixels in from the left and bottom edges stays clear of the centred button, which would
    // close the panel itself.
    clickAt(content->mapToScene(QPointF(10, content->height() - 10)).toPoint());
    settle();
    EXPECT_TRUE(results().isEmpty()) << results().value(0).toString().toStdString();
    clickAt({20, int(harness.root()->height()) - 20});
    ASSERT_TRUE(test::waitUntil([&] { return results().size() == 1; }));
    EXPECT_EQ(results().first().toString(), QStringLiteral("none"));
}
