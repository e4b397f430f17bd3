// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/AppTheme.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm;

// Checks the snackbar from two sides: the service's message, type and hide timer, and the QML host
// that draws them. The tests move time on with advance(), so the three seconds are checked to the
// millisecond. A new message replaces the shown one and starts the time again, and the host shows
// the current one without taking the clicks meant for what lies below.
class SnackbarTest : public test::AppTest {
protected:
    SnackbarService &snackbar() { return SnackbarService::instance(); }
};

TEST_F(SnackbarTest, ANewMessageReplacesTheShownOneAndRestartsTheThreeSeconds)
{
    // Attached before the first call, so that every notification is counted.
    QSignalSpy changed(&snackbar(), &SnackbarService::changed);
    EXPECT_FALSE(snackbar().message().has_value());
    EXPECT_FALSE(snackbar().hideTimerActive());

    snackbar().show(QStringLiteral("Saved"));
    EXPECT_EQ(snackbar().message(), QStringLiteral("Saved"));
    EXPECT_EQ(snackbar().type(), SnackbarType::Info);
    advance(2000);
    snackbar().showError(QStringLiteral("Upload failed"));
    EXPECT_EQ(snackbar().message(), QStringLiteral("Upload failed"));
    EXPECT_EQ(snackbar().type(), SnackbarType::Error);
    // 4999 ms after the first call and 2999 after the second. Had the first timer gone on, the
    // message would have vanished at 3000.
    advance(2999);
    EXPECT_TRUE(snackbar().isVisible()) << "stays until 3 s after the second call";
    advance(1);
    EXPECT_FALSE(snackbar().isVisible());
    EXPECT_FALSE(snackbar().hideTimerActive());
    // The type keeps its last value; nothing more is notified.
    EXPECT_EQ(snackbar().type(), SnackbarType::Error);
    // One for each of the two messages and one for hiding.
    EXPECT_EQ(changed.count(), 3);
    advance(10'000);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(SnackbarTest, HostDrawsTheTypesColoursAndLetsClicksThrough)
{
    test::QmlHarness harness;
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import QtQuick.Controls
import Pellmar
ThemeScope {
    width: 600; height: 400
    property int clicks: 0
    SnackbarHost {
        anchors.fill: parent
        Button {
            objectName: "under"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            width: 400; height: 60
            onClicked: clicks++
        }
    }
}
)")) << harness.errors().toStdString();
    // The bar exists from the start and is only hidden, so the same pointer serves the whole test.
    QQuickItem *bar = test::findItem(harness.root(), QStringLiteral("snackbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());

    const ColorScheme colors = AppTheme::instance().colors();
    const struct {
        SnackbarType type;
        QColor fill;
        bool icon;
    } cases[] = {{SnackbarType::Info, colors.inverseSurface, false},
                 {SnackbarType::Success, colors.primary, true},
                 {SnackbarType::Error, colors.error, true}};
    for (const auto &c : cases) {
        // Each message is shown over the one before, without hiding in between, so colour and icon
        // must change on a bar already visible.
        snackbar().show(QStringLiteral("Message"), c.type);
        processEvents();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(test::findItem(bar, QStringLiteral("snackbarCard"))->property("color").value<QColor>(), c.fill);
        EXPECT_EQ(test::findItem(bar, QStringLiteral("snackbarIcon"))->isVisible(), c.icon);
    }
    // The button under the snackbar still takes the click.
    harness.click(bar);
    // The button is 400 by 60 and centred, 20 above the bottom edge, so the middle of the bar lies
    // over it.
    EXPECT_EQ(harness.root()->property("clicks").toInt(), 1);

    // Counted from the last message in the loop, since each one restarted the time.
    advance(3000);
    EXPECT_FALSE(bar->isVisible());
}
