// SPDX-License-Identifier: GPL-3.0-or-later
// Renders each shared view in light and dark mode and checks that something was drawn. The PNGs are
// kept under <build>/screenshots for CI. On the test session's display the views render with the
// full Material look (rhi); elsewhere with the software renderer.
#include "AwaitTask.h"
#include "DisplaySession.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/AppTheme.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTest>

#include <iostream>

using namespace pm;

namespace {

// Drives one parameterised test over a table of QML snippets. For a snippet the test stores a
// theme in the settings, lets the theme object follow, builds the snippet in a new window, waits
// until it has settled, and grabs a PNG that it then reads back. The settings, the theme and the
// snackbar service are singletons shared by the shots, so the theme is set before the QML loads
// and the snackbar is cleared before the next pass. This constant is initialised with the other
// namespace-scope objects, so the display is chosen before a test body runs.
const bool kFullRendering = test::useTestDisplay("offscreen", true);

// The name goes into the PNG's file name and, with underscores for dashes, into the test's name,
// so it must be unique in the table. The body is placed inside a ThemeScope and may hold several
// siblings, such as a dialog and the Timer that opens it.
struct Shot {
    const char *name;
    QByteArray body;
};

// An entry here is all a new shot needs. A popup must carry the objectName "shotPopup", because
// the test finds it by that name and waits for it; without the name the grab could come before the
// popup is open.
const Shot kShots[] = {
    {"shell-frame", R"(ShellFrame { anchors.fill: parent; page: EmptyMessageView { message: "Pick a chat" } })"},
    {"alert-info", R"(AlertCard { anchors.centerIn: parent; title: "Saved"; message: "Your profile was saved." })"},
    {"alert-error", R"(AlertCard { anchors.centerIn: parent; tone: Alerts.Error; title: "Upload failed";
        message: "The server refused the file (413)."; selectableMessage: true
        actions: [{ label: "Cancel", value: false }, { label: "Delete", value: true, isPrimary: true, isDestructive: true }] })"},
    {"overlay-panel", R"(AlertPanel { title: "Delete?"; message: "This cannot be undone.";
        actions: [{ label: "Cancel", value: false }, { label: "Delete", value: true, isPrimary: true }] })"},
    {"info-panel", R"(InfoPanel { anchors.centerIn: parent; title: "Connecting"; addDefaultOk: false
        content: Component { BusyIndicator { running: true; implicitWidth: 28; implicitHeight: 28 } } })"},
    {"snackbar",
     R"(SnackbarHost { anchors.fill: parent; Component.onCompleted: SnackbarService.show("Copied to the clipboard", SnackbarService.Success) })"},
    {"progressive-text", R"(ProgressiveTextView { anchors.centerIn: parent; width: 400; maxHeight: 240
        text: "## 0.5.1\n\n- Faster start-up\n- Tray menu in three languages\n\n## 0.5.0\n\n- Themes from a seed colour" })"},
    {"empty-state", R"(EmptyStateView { anchors.fill: parent; title: "No chats yet"; subtitle: "Start a conversation"
        action: AppButton { text: "New chat"; kind: "filled" } })"},
    {"error-state",
     R"(ErrorStateView { anchors.centerIn: parent; message: "Could not load"; detail: "Network unreachable" })"},
    {"load-more", R"(Column { anchors.centerIn: parent; width: 300
        LoadMoreFooter { width: 300; loading: true } LoadMoreFooter { width: 300; loading: false; hasMore: false } })"},
    {"avatar",
     R"(Row { anchors.centerIn: parent; spacing: 12; UserAvatar { avatarRadius: 24 } UserAvatar { avatarRadius: 16 } })"},
    {"skeleton", R"(PageLoadingSkeleton { anchors.fill: parent })"},
    {"hold-to-confirm", R"(HoldToConfirmButton { anchors.centerIn: parent; label: "Delete account" })"},
    // Popups open once the view is in its window.
    {"text-input-dialog",
     R"(TextInputDialog { id: dialog; objectName: "shotPopup"; title: "Rename"; hint: "New name"; initialText: "Notes" }
        Timer { running: true; interval: 20; onTriggered: dialog.open() })"},
    {"bottom-sheet",
     R"(AppBottomSheet { id: sheet; objectName: "shotPopup"; builder: Component { Label { text: "Sheet content"; padding: 24 } } }
        Timer { running: true; interval: 20; onTriggered: sheet.open() })"},
    {"title-bar", R"(WindowTitleBar { width: parent.width })"},
};

// GoogleTest finds this by argument-dependent lookup and prints the shot's name for a parameter
// instead of dumping the bytes of the struct.
void PrintTo(const Shot &shot, std::ostream *out) { *out << shot.name; }

class ScreenshotTest : public test::AppTest, public ::testing::WithParamInterface<Shot> {};

} // namespace

TEST_P(ScreenshotTest, RendersInLightAndDark)
{
    const Shot shot = GetParam();
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    const QString dir = test::buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    // The bool of the loop is the index: 0 holds the light page's lightness, 1 the dark page's.
    int lightness[2] = {0, 0};
    for (bool dark : {false, true}) {
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("theme"), dark ? "dark" : "light")));
        // Gives AppTheme the chance to pick up the stored setting. The check after it stops the
        // shot if that did not happen, as a PNG named dark would otherwise show the light theme.
        processEvents();
        ASSERT_EQ(AppTheme::instance().dark(), dark);
        // A new harness for each theme builds the QML after the theme change, and with animations
        // off the grab does not catch a transition half way.
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        harness.view().resize(640, 480);
        ASSERT_TRUE(harness.loadText("import QtQuick\nimport QtQuick.Controls\nimport Pellmar\nThemeScope {\n"
                                     "width: 640; height: 480\n"
                                     + shot.body + "\n}\n"))
            << shot.name << ": " << harness.errors().toStdString();
        // A popup of the shot ("shotPopup") has opened first: its timer fires after the view is up.
        if (QObject *popup = harness.root()->findChild<QObject *>(QStringLiteral("shotPopup"))) {
            // A Qt Quick Controls popup reports opened once its enter transition is over, which is
            // later than visible. Shots without a popup find null above and skip this wait.
            ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); })) << shot.name;
        }
        ASSERT_TRUE(harness.waitSettled()) << shot.name;
        // The dark pass of shell-frame, for example, writes shell-frame-dark.png.
        const QString path = QStringLiteral("%1/%2-%3.png").arg(dir, QLatin1String(shot.name), dark ? "dark" : "light");
        ASSERT_FALSE(harness.grab(path).isEmpty()) << path.toStdString();
        // Loads the PNG from disk again, so the blank check covers the file that is kept and not
        // just the grabbed image.
        const QImage image(path);
        EXPECT_TRUE(test::drewSomething(image)) << shot.name << (dark ? " dark" : " light") << " looks blank";
        // Takes the bottom-left pixel as the page's lightness, on QColor's scale of 0 to 255. A
        // new shot needs something in that corner that is lighter in the light theme, or the
        // comparison after the loop fails.
        lightness[dark] = QColor(image.pixel(0, image.height() - 1)).lightness();
        SnackbarService::instance().showError({}); // leaves no message behind for the next shot
        advance(SnackbarService::kHideAfterMs);
    }
    // The comparison is strict, so two equal values fail too: that is what a theme without effect
    // on the page would give.
    EXPECT_GT(lightness[0], lightness[1]) << shot.name << ": the dark page is not darker";
    if (!kFullRendering)
        std::cerr << "note: rendered without PM_TEST_DISPLAY (software renderer)\n";
}

INSTANTIATE_TEST_SUITE_P(SharedViews, ScreenshotTest, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot> &info) {
                             // GoogleTest allows letters, digits and underscores in a parameter's
                             // name, so hold-to-confirm becomes hold_to_confirm.
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
