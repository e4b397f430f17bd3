// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen keyboard as the input method (as on a machine without a keyboard): it loads when a
// field first takes the focus, keeps the field in view above it, and Escape or a tap elsewhere hides it.
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QTest>

using namespace pm;

namespace {

// Before the application object exists, as the runner does it.
const bool kKeyboardInputMethod = [] {
    qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    qputenv("QT_VIRTUALKEYBOARD_DESKTOP_DISABLE", "1");
    return true;
}();

class OnScreenKeyboardTest : public test::AppTest {};

} // namespace

TEST_F(OnScreenKeyboardTest, FocusedFieldStaysAboveTheKeyboardWhichEscapeAndATapHide)
{
    test::QmlHarness harness;
    harness.view().resize(600, 760);
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import QtQuick.Controls
import Pellmar
ShellFrame {
    width: 600; height: 760
    page: Item {
        TextField { objectName: "nameField"; x: 20; y: parent.height - 60; width: 300 }
    }
}
)")) << harness.errors().toStdString();
    QQuickItem *loader = harness.find(QStringLiteral("onScreenKeyboardLoader"));
    QQuickItem *field = harness.find(QStringLiteral("nameField"));
    ASSERT_TRUE(loader && field);
    EXPECT_FALSE(loader->property("active").toBool()) << "nothing of the keyboard before a field wants it";

    harness.click(field);
    ASSERT_TRUE(test::waitUntil([&] { return harness.find(QStringLiteral("onScreenKeyboard")) != nullptr; }, 10000));
    QQuickItem *keyboard = harness.find(QStringLiteral("onScreenKeyboard"));
    ASSERT_TRUE(test::waitUntil([&] { return keyboard->property("active").toBool(); }, 5000));
    QQuickItem *frame = harness.root();
    ASSERT_TRUE(test::waitUntil([&] { return frame->property("keyboardHeight").toDouble() > 100; }, 5000));
    // The field's bottom clears the keyboard's top.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const double fieldBottom = field->mapToScene(QPointF(0, field->height())).y();
            return fieldBottom <= frame->height() - frame->property("keyboardHeight").toDouble();
        },
        5000));

    harness.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !qGuiApp->inputMethod()->isVisible(); }, 5000));
    EXPECT_EQ(frame->property("pageShift").toDouble(), 0);

    // Back with a tap on the field; a tap on the empty page hides it again.
    harness.click(field);
    ASSERT_TRUE(test::waitUntil([&] { return qGuiApp->inputMethod()->isVisible(); }, 5000));
    QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
    ASSERT_TRUE(test::waitUntil([&] { return !qGuiApp->inputMethod()->isVisible(); }, 5000));

    // And the hide button above it.
    harness.click(field);
    ASSERT_TRUE(test::waitUntil([&] { return qGuiApp->inputMethod()->isVisible(); }, 5000));
    QQuickItem *hide = harness.find(QStringLiteral("hideKeyboardButton"));
    ASSERT_TRUE(hide && test::waitUntil([&] { return hide->isVisible(); }));
    harness.click(hide);
    EXPECT_TRUE(test::waitUntil([&] { return !qGuiApp->inputMethod()->isVisible(); }, 5000));
}
