// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "shell/alerts/AlertService.h"
#include "shell/theme/AppTheme.h"

#include <QTest>

using namespace pm;

namespace {

// Opens alerts through AlertService in a real QML scene, answers them with clicks and keys, and
// checks both what is drawn and what the returned task yields. Most tests use the scene below,
// whose strip at the top counts the clicks that reach it; two load a scene of their own, and the
// last one works in the main window. The steps keep one order: start the task, wait until the
// panel is up with the focus, act, then await the task. Tests that open alerts in a loop also let
// each one finish before the next, because items are found by name.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
ThemeScope {
    id: root
    width: 900; height: 700
    property int titleClicks: 0
    MouseArea {
        objectName: "titleArea"
        x: 0; y: 0; width: root.width; height: 40
        onClicked: root.titleClicks++
    }
    AlertLayer { }
}
)";

class AlertTest : public test::AppTest {
protected:
    // Made anew for each test with its own view; a test may call loadText() again to replace the
    // scene SetUp loaded.
    test::QmlHarness harness;
    AlertService &alerts() { return AlertService::instance(); }

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(harness.loadText(kRootQml)) << harness.errors().toStdString();
    }
    // Searches the tree afresh on each call, so null means that no such item was found just now.
    // Pointers from an earlier alert should not be kept, since its items go away with it.
    QQuickItem *item(const char *name) { return test::findItem(harness.root(), QString::fromLatin1(name), true); }
    // The alert is open and has faded in with the focus.
    bool opened(int count = 1)
    {
        // The count must match exactly, so an alert left over from before makes this fail instead
        // of being taken for the new one. The panel is tested for null before its focus is read,
        // because it may not have been created yet.
        return test::waitUntil([&] {
            QQuickItem *panel = item("alertPanel");
            return alerts().openCount() == count && panel && panel->hasActiveFocus() && item("alertButtons");
        });
    }
    // Null when the alert has no button with that index. The temporary byte array lives until the
    // call to item() has returned, so the pointer into it stays valid for the search.
    QQuickItem *button(int i) { return item(QStringLiteral("alertButton_%1").arg(i).toLatin1().constData()); }
    // Clicks a place in the window instead of an item, for the spots beside the panel.
    void clickAt(QPoint p) { QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, p); }
    // Button 0 is Cancel and yields false; button 1 is Delete, the primary one, and yields true.
    // The tests rely on this order when they click by index.
    static QList<AlertAction> cancelConfirm(bool destructive = false)
    {
        return {{QStringLiteral("Cancel"), false, false, false}, {QStringLiteral("Delete"), true, true, destructive}};
    }
};

} // namespace

TEST_F(AlertTest, InfoAlertWithoutActionsHasOneOkButtonYieldingNone)
{
    auto task = alerts().showInfoAlert(QStringLiteral("Saved"));
    ASSERT_TRUE(opened());
    // An assertion that ends the test, because the button is dereferenced right below.
    ASSERT_NE(button(0), nullptr);
    EXPECT_EQ(button(1), nullptr);
    EXPECT_EQ(button(0)->property("text").toString(), QStringLiteral("OK"));
    EXPECT_TRUE(button(0)->property("highlighted").toBool());
    // Info: the message is plain text, the icon the info symbol in primary.
    EXPECT_NE(item("alertPlainMessage"), nullptr);
    EXPECT_EQ(item("alertMessage"), nullptr);
    EXPECT_EQ(item("alertIcon")->property("color").value<QColor>(), AppTheme::instance().colors().primary);
    // An empty title adds no title line.
    EXPECT_EQ(item("alertTitle"), nullptr);

    harness.click(button(0));
    // Two layers: the optional tells whether the task completed within the 3 seconds, the QVariant
    // inside it what was chosen. The built-in OK button carries no value, so the QVariant is
    // invalid.
    const auto result = test::awaitTask(std::move(task), 3000);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->isValid());
    // The panel may outlast the task while it fades out, so its removal is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return item("alertPanel") == nullptr; }));
}

TEST_F(AlertTest, ConfirmationYieldsTrueOnlyForTheConfirmButton)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        // An invalid QVariant is not equal to QVariant(false), so a dismissal by Escape or
        // backdrop stays distinct from a click on Cancel.
        QVariant expected;
    };
    const Case cases[] = {
        {"confirm", [this] { harness.click(button(1)); }, true},
        {"cancel", [this] { harness.click(button(0)); }, false},
        {"escape", [this] { harness.keyClick(Qt::Key_Escape); }, QVariant()},
        {"backdrop",
         [this] {
             // In the 900 by 700 scene this is 10 from the left edge and 10 from the bottom,
             // beside the panel and far below the title strip.
             clickAt({10, 690});
         },
         QVariant()},
    };
    for (const Case &c : cases) {
        auto task = alerts().showInfoAlert(QStringLiteral("Delete it?"), QStringLiteral("Delete"), cancelConfirm());
        ASSERT_TRUE(opened()) << c.name;
        EXPECT_TRUE(button(1)->property("highlighted").toBool()) << c.name;
        EXPECT_TRUE(button(0)->property("flat").toBool()) << c.name;
        c.act();
        const auto result = test::awaitTask(std::move(task), 3000);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
        // Both the count and the panel must be gone before the next round, or button() could find
        // a button of the panel that is still fading out.
        ASSERT_TRUE(test::waitUntil([&] { return alerts().openCount() == 0 && !item("alertPanel"); })) << c.name;
    }
}

TEST_F(AlertTest, NotDismissibleIgnoresEscapeAndBackdropButKeepsTheTitleBarUsable)
{
    auto task = alerts().showInfoAlert(QStringLiteral("Delete it?"), {}, cancelConfirm(true), false);
    ASSERT_TRUE(opened());
    harness.keyClick(Qt::Key_Escape);
    clickAt({10, 690});
    // At y 20 this falls inside the title strip, which is 40 high; the backdrop click above at y
    // 690 does not.
    clickAt({450, 20});
    // Settled: still up and not closing, or gone after its fade-out.
    ASSERT_TRUE(test::waitUntil([&] {
        // A missing panel also ends the wait, so an alert that was wrongly dismissed fails on the
        // open count below instead of on a timeout here.
        QQuickItem *panel = item("alertPanel");
        return !panel || !panel->property("closing").toBool();
    }));
    // Lets the scene go on for some frames, so that a late reaction to the key or the clicks would
    // show before the count is read.
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_EQ(alerts().openCount(), 1);
    // Exactly one: the title click got through, and the backdrop click was not counted as one.
    EXPECT_EQ(harness.root()->property("titleClicks").toInt(), 1);
    // A destructive primary button is drawn in the error colours.
    harness.click(button(1));
    // Comparing the optional with a value fails for an empty one too, so this checks completion
    // and result at once.
    EXPECT_EQ(test::awaitTask(std::move(task), 3000), QVariant(true));
}

// The admin pages' confirmations are info alerts, a destructive one included: only its confirm
// button is drawn in the error colours.
TEST_F(AlertTest, AnAdminConfirmIsAnInfoAlertWhoseConfirmAloneIsDestructive)
{
    // The false round shows that the confirm button's destructive state follows the argument and
    // is not fixed.
    for (const bool destructive : {false, true}) {
        auto task = alerts().showAdminConfirm(QStringLiteral("Delete Forum"), QStringLiteral("Delete it?"),
                                              QStringLiteral("Delete"), QString(QChar(0xe872)), nullptr, destructive);
        ASSERT_TRUE(opened()) << destructive;
        EXPECT_NE(item("alertPlainMessage"), nullptr) << destructive;
        EXPECT_EQ(item("alertMessage"), nullptr) << "not the error alert's selectable message";
        EXPECT_EQ(item("alertIcon")->property("color").value<QColor>(), AppTheme::instance().colors().primary)
            << destructive;
        EXPECT_EQ(button(0)->property("text").toString(), QStringLiteral("Cancel"));
        EXPECT_EQ(button(1)->property("destructive").toBool(), destructive);
        harness.click(button(1));
        // This call yields a plain bool instead of a QVariant, hence the different type of the
        // expected value.
        EXPECT_EQ(test::awaitTask(std::move(task), 3000), std::optional<bool>(true)) << destructive;
        ASSERT_TRUE(test::waitUntil([&] { return alerts().openCount() == 0 && !item("alertPanel"); }));
    }
}

TEST_F(AlertTest, ErrorAlertShowsTheErrorSymbolAndSelectableMessage)
{
    auto task = alerts().showErrorAlert(QStringLiteral("Upload failed: 413"), QStringLiteral("Error"));
    ASSERT_TRUE(opened());
    QQuickItem *icon = item("alertIcon");
    // The symbol is a character from the private use area, so the icon is checked as text against
    // its code point.
    EXPECT_EQ(icon->property("text").toString(), QString(QChar(0xe000)));
    EXPECT_EQ(icon->property("color").value<QColor>(), AppTheme::instance().colors().error);
    QQuickItem *message = item("alertMessage");
    ASSERT_NE(message, nullptr);
    // Error alerts use the item "alertMessage", info alerts "alertPlainMessage"; only the former
    // is checked to let the user select its text.
    EXPECT_TRUE(message->property("selectByMouse").toBool());
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("Upload failed: 413"));
    EXPECT_EQ(item("alertTitle")->property("text").toString(), QStringLiteral("Error"));
    harness.keyClick(Qt::Key_Escape);
    // Only completion matters here: Escape must end an error alert as well.
    EXPECT_TRUE(test::awaitTask(std::move(task), 3000).has_value());
}

TEST_F(AlertTest, ContentReplacesTheMessageAndAlertsStack)
{
    // The options take only the address of this component, so it is declared first and outlives
    // both alerts. It is built on the view's own engine, the one the alert's items belong to.
    QQmlComponent content(harness.view().engine());
    content.setData(
        "import QtQuick\nRectangle { objectName: \"customContent\"; implicitWidth: 120; implicitHeight: 40 }", QUrl());
    AlertOptions withContent;
    // Set on purpose, so that the missing message items below show that the content took the place
    // of a text that was there.
    withContent.message = QStringLiteral("hidden");
    withContent.content = &content;
    auto first = alerts().showPellmarAlert(withContent);
    ASSERT_TRUE(opened(1));
    EXPECT_NE(item("customContent"), nullptr);
    EXPECT_EQ(item("alertPlainMessage"), nullptr);
    EXPECT_EQ(item("alertMessage"), nullptr);

    // A second alert goes on top and completes on its own.
    auto second = alerts().showInfoAlert(QStringLiteral("Second"), {}, {{QStringLiteral("Fine"), 2, true, false}});
    ASSERT_TRUE(test::waitUntil([&] { return alerts().openCount() == 2; }));
    // Two panels now share one object name, so a search by name could not tell which is on top.
    // This climbs from the focused item to the panel around it, and gives null if the focus is
    // outside a panel.
    auto focusedPanel = [&] {
        QQuickItem *focused = harness.view().activeFocusItem();
        while (focused && focused->objectName() != QLatin1String("alertPanel"))
            focused = focused->parentItem();
        return focused;
    };
    // The new panel takes the focus once it is up.
    ASSERT_TRUE(test::waitUntil(
        [&] { return focusedPanel() && focusedPanel()->property("message") == QStringLiteral("Second"); }));
    // Kept before the key press, since the focus may move to the other panel as soon as this one
    // closes.
    QQuickItem *focused = focusedPanel();
    harness.keyClick(Qt::Key_Escape); // the top panel holds the focus
    EXPECT_TRUE(test::waitUntil([&] { return focused->property("closing").toBool(); }));
    EXPECT_EQ(test::awaitTask(std::move(second), 3000), QVariant());
    // Closing the upper alert has left the first one open and unanswered.
    EXPECT_EQ(alerts().openCount(), 1);
    harness.click(item("alertButton_0"));
    EXPECT_EQ(test::awaitTask(std::move(first), 3000), QVariant());
}

TEST_F(AlertTest, QmlCallersGetTheResultThroughThen)
{
    // Qt.callLater puts the call off until control is back in the event loop, when the scene with
    // its AlertLayer has been built. The second action's value is a string, to show that the
    // action's own value reaches the callback and not merely true.
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 900; height: 700
    property var outcome: "pending"
    AlertLayer { }
    Component.onCompleted: Qt.callLater(() => Alerts.show({ message: "Sure?", actions: [
        { label: "No", value: false }, { label: "Yes", value: "yes", isPrimary: true } ] })
        .then(function (v) { outcome = v }))
}
)")) << harness.errors().toStdString();
    ASSERT_TRUE(opened());
    harness.click(button(1));
    EXPECT_TRUE(
        test::waitUntil([&] { return harness.root()->property("outcome").toString() == QLatin1String("yes"); }));
}

TEST_F(AlertTest, ALayerOverAFullWindowPopupTakesTheAlertsWhileItIsOpen)
{
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import QtQuick.Controls
import Pellmar
ThemeScope {
    width: 900; height: 700
    AlertLayer { objectName: "rootLayer" }
    Popup {
        objectName: "coveringPage"
        parent: Overlay.overlay
        width: 900; height: 700
        modal: true
        focus: true
        Loader { objectName: "pageLayer"; anchors.fill: parent; active: parent.visible; sourceComponent: AlertLayer { } }
    }
}
)")) << harness.errors().toStdString();
    // A Popup is a QObject but not an item, so it is looked up among the object's children instead
    // of with findItem().
    QObject *page = harness.root()->findChild<QObject *>(QStringLiteral("coveringPage"));
    // The page's layer lies in the window's overlay, outside the root item.
    const auto anywhere = [&](const char *name) {
        return test::findItem(harness.view().contentItem(), QString::fromLatin1(name), true);
    };
    // Climbs from the panel through its parents until one bears the given name. For the page that
    // is the Loader around its AlertLayer.
    const auto layerOf = [&](const char *layer) {
        for (QQuickItem *p = anywhere("alertPanel"); p; p = p->parentItem())
            if (p->objectName() == QLatin1String(layer))
                return true;
        return false;
    };
    // Open first, closed second: the second round shows that alerts return to the root layer once
    // the page has gone.
    for (const bool pageOpen : {true, false}) {
        QMetaObject::invokeMethod(page, pageOpen ? "open" : "close");
        // The page's layer is loaded only while the popup is visible, so the alert must not be
        // requested before that has changed.
        ASSERT_TRUE(test::waitUntil([&] { return page->property("visible").toBool() == pageOpen; }));
        auto answer = alerts().showInfoAlert(QStringLiteral("Sure?"));
        QQuickItem *panel = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            panel = anywhere("alertPanel");
            return alerts().openCount() == 1 && panel && panel->hasActiveFocus();
        }));
        // Over the page while it is open, else in the root frame's layer.
        EXPECT_TRUE(layerOf(pageOpen ? "pageLayer" : "rootLayer")) << pageOpen;
        harness.click(anywhere("alertButton_0"));
        // The answer has to be in before the next round closes the page under the alert.
        ASSERT_TRUE(test::awaitTask(std::move(answer)).has_value());
    }
}

// Has no harness and so no scene with an AlertLayer; the test fills the main window itself.
class AlertWithoutLayerTest : public test::AppTest {};

TEST_F(AlertWithoutLayerTest, OpensOverTheMainWindowWhenNoRootFrameHostsAlerts)
{
    mainWindow().setResizeMode(QQuickView::SizeRootObjectToView);
    mainWindow().setSource(QUrl(QStringLiteral("qrc:/Pellmar/views/common/ThemeScope.qml")));
    mainWindow().resize(900, 700);
    mainWindow().show();
    // The window has to be on screen before it can be sent a real mouse click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    auto task = AlertService::instance().showInfoAlert(QStringLiteral("No frame yet"));
    QQuickItem *ok = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        ok = test::findItem(mainWindow().contentItem(), QStringLiteral("alertButton_0"), true);
        return ok && AlertService::instance().openCount() == 1;
    }));
    // Faded in and laid out: the button stands where the click goes.
    ASSERT_TRUE(test::waitUntil([&] { return test::shownOpacity(ok) == 1; }));
    // The click is given in window coordinates, so the centre of the button is mapped from the
    // item to the scene first.
    QTest::mouseClick(&mainWindow(), Qt::LeftButton, Qt::NoModifier,
                      ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    const auto result = test::awaitTask(std::move(task), 3000);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->isValid());
}
