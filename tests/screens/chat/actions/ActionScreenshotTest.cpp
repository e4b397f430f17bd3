// SPDX-License-Identifier: GPL-3.0-or-later
// The message actions (hover bar, menu, sheet), the forward cards, the pinned sheet and the chat's
// bars in light and dark; the PNGs go to <build>/screenshots.
#include "AwaitTask.h"
#include "DisplaySession.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "screens/chat/actions/MessageActions.h"
#include "screens/chat/actions/MessageHoverBars.h"
#include "services/settings/SettingsStore.h"
#include "shell/theme/AppTheme.h"

#include <QDir>
#include <QImage>
#include <QSet>

using namespace pm;

namespace {

// Wraps six QML snippets in a themed 640x480 page, renders each one in light and in dark, and
// saves the pictures. A snippet and its name travel as one parameter from the table through the
// test to the file name. Menus and sheets open themselves through a timer in their snippet, while
// the hover bar is brought up from C++ through the MessageHoverBars singleton. The final check
// asks whether the saved picture shows something, so a changed look alone does not fail. The
// display is chosen in this initializer, before any test body runs.
const bool kFullRendering = test::useTestDisplay("offscreen", true);

// A chat stand-in for the presentations: the actions of a manager on a pinned message.
const QByteArray kChat = R"(
    property var fakeChat: ({
        texts: { actionsTitle: "Message Actions" },
        messageActions: function(key, where) {
            const all = [
                { kind: "copy", icon: MaterialIcons.contentCopy, label: "Copy", highlighted: false, divider: false },
                { kind: "reply", icon: MaterialIcons.reply, label: "Reply", highlighted: false, divider: where === "sheet" },
                { kind: "forward", icon: MaterialIcons.forward, label: "Forward", highlighted: false, divider: false },
                { kind: "selectMultiple", icon: MaterialIcons.checkCircle, label: "Select multiple", highlighted: false, divider: false },
                { kind: "pin", icon: MaterialIcons.pushPin, label: "Unpin", highlighted: true, divider: true },
                { kind: "essence", icon: MaterialIcons.star, label: "Add to essence", highlighted: false, divider: true },
                { kind: "recall", icon: MaterialIcons.undo, label: "Recall", highlighted: true, divider: true }
            ]
            if (where === "sheet")
                return all
            const menu = all.filter(i => i.kind !== "selectMultiple")
            if (where === "menu")
                return menu
            return menu.filter(i => i.kind !== "copy").map((i, n) => Object.assign({}, i, { divider: n > 0 && i.kind !== "forward" }))
        },
        runMessageAction: function() { return true }
    })
    Rectangle {
        id: fakeBubble
        objectName: "fakeBubble"
        x: 260; y: 160; width: 300; height: 56; radius: 12
        color: AppTheme.colors.surfaceVariant
        property string rowKey: "k1"
        property string localId: "1"
        property var chatState: parent.fakeChat
    }
)";

// One picture to take. The body is pasted straight into the root ThemeScope, so it may open with
// property declarations, as kChat does, and needs no imports of its own.
struct Shot {
    // Serves as file name and, with hyphens turned into underscores, as test name, so it has to be
    // unique in the table.
    const char *name;
    QByteArray body;
    // Set it for a body that contains an item named fakeBubble; the test looks that item up and
    // stops if it is missing.
    bool hover = false;
};

// Built from kChat at start-up. Objects in one source file are initialized from top to bottom, so
// this table has to stay below kChat.
const Shot kShots[] = {
    {"message-hover-bar", kChat + R"(MessageHoverBar { chat: fakeChat })", true},
    {"message-menu", kChat + R"(MessageContextMenu { id: menu; chat: fakeChat }
        Timer { running: true; interval: 20; onTriggered: menu.openFor("k1", Qt.point(120, 80)) })"},
    {"message-sheet", kChat + R"(MessageActionsSheet { id: sheet; chat: fakeChat }
        Timer { running: true; interval: 20; onTriggered: sheet.openFor("k1") })"},
    {"forward-cards", R"(Column { x: 40; y: 40; spacing: 16
        Rectangle { width: 340; height: inline.implicitHeight + 16; radius: 12; color: AppTheme.colors.surfaceVariant
            ForwardCard { id: inline; x: 8; y: 8; width: 320; color: AppTheme.colors.onSurfaceVariant
                bundle: ({ version: 1, sourceRoomName: "Design", messages: [{ sender_uid: 42, sender_name: "Ann", content: "See **this** sketch" }] }) } }
        Rectangle { width: 340; height: merged.implicitHeight + 16; radius: 12; color: AppTheme.colors.primaryContainer
            ForwardCard { id: merged; x: 8; y: 8; width: 320; color: AppTheme.colors.onPrimaryContainer
                bundle: ({ version: 2, sourceRoomName: "Team", sourceIsGroup: true, messageCount: 3,
                           messages: [{ sender_uid: 1, content: "a" }, { sender_uid: 2, content: "b" }, { sender_uid: 3, content: "c" }] }) } } })"},
    {"pinned-sheet", R"(PinnedMessagesSheet { id: pins
            source: ({ roomKey: "G5", mayManage: true, pins: [{ pinId: 1, mid: 123, pinnedByUid: 7, createdAt: 1767000000 }] }) }
        Timer { running: true; interval: 20; onTriggered: pins.open() })"},
    {"chat-bars", R"(Column { width: parent.width; y: 40; spacing: 8
        FailedMessagesBar { width: parent.width; count: 3; text: "3 messages not sent"; retryLabel: "Retry all" }
        SelectionActionBar { width: parent.width; shown: true; selectedCount: 2; countText: "2 selected"
            texts: ({ copy: "Copy", mergeForward: "Merge forward", forwardHere: "Forward to this chat" }) }
        SelectionActionBar { width: 360; shown: true; selectedCount: 0; countText: "Select messages"
            texts: ({ copy: "Copy", mergeForward: "Merge forward", forwardHere: "Forward to this chat" }) }
        TypingIndicator { width: parent.width; text: "Ann and Bo are typing..." }
        GroupEnterHintBanner { width: parent.width; text: "Be kind. No spam."; closeLabel: "Close" }
        SelectableRow { width: parent.width; height: 48; selectionMode: true; selected: true } })"},
};

// GoogleTest finds this overload through the namespace of Shot and prints the name for a failing
// parameter instead of its raw bytes.
void PrintTo(const Shot &shot, std::ostream *out) { *out << shot.name; }

class ActionScreenshotTest : public test::AppTest, public ::testing::WithParamInterface<Shot> {};

} // namespace

TEST_P(ActionScreenshotTest, RendersInLightAndDark)
{
    const Shot shot = GetParam();
    // The stored settings are loaded before the loop writes the theme, so a load that ends late
    // cannot replace the value set there.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    const QString dir = test::buildDir() + QStringLiteral("/screenshots");
    // mkpath also succeeds when the folder is already there, so repeated runs and the other
    // parameters pass here.
    ASSERT_TRUE(QDir().mkpath(dir));
    for (bool dark : {false, true}) {
        // The theme is set and its change delivered before the page is built. A new harness per
        // round means the dark picture starts from a fresh page and not from a recoloured light
        // one.
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("theme"), dark ? "dark" : "light")));
        processEvents();
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        harness.view().resize(640, 480);
        // The root is named ThemeScope and holds the fakeChat property, which is why the bubble in
        // kChat can reach it as parent.fakeChat.
        ASSERT_TRUE(harness.loadText("import QtQuick\nimport QtQuick.Controls\nimport Pellmar\nimport Pellmar.views\n"
                                     "import Pellmar.shell.theme\nimport Pellmar.screens.chat\nThemeScope {\n"
                                     "width: 640; height: 480\n"
                                     + shot.body + "\n}\n"))
            << shot.name << ": " << harness.errors().toStdString();
        // No pointer is moved: the singleton is told that the bubble was entered, then time moves
        // on by the full show delay, because the bar is not up before that.
        if (shot.hover) {
            QQuickItem *bubble = harness.find(QStringLiteral("fakeBubble"));
            ASSERT_NE(bubble, nullptr);
            QMetaObject::invokeMethod(&MessageHoverBars::instance(), "enterBubble", Q_ARG(QQuickItem *, bubble));
            advance(hoverbar::kShowDelayMs);
        }
        // The frames come before the wait for rest, so the picture is not taken from a page that
        // has yet to draw.
        ASSERT_TRUE(harness.waitFrames(4));
        ASSERT_TRUE(harness.waitSettled()) << shot.name;
        // The shot message-menu in the dark round becomes message-menu-dark.png.
        const QString path = QStringLiteral("%1/%2-%3.png").arg(dir, QLatin1String(shot.name), dark ? "dark" : "light");
        ASSERT_FALSE(harness.grab(path).isEmpty()) << path.toStdString();
        // The image is read back from disk, so this covers the written PNG too. Being an EXPECT, a
        // blank light picture still lets the dark one be made.
        EXPECT_TRUE(test::drewSomething(QImage(path))) << shot.name << (dark ? " dark" : " light") << " looks blank";
    }
    if (!kFullRendering)
        std::cerr << "note: rendered without PM_TEST_DISPLAY (software renderer)\n";
}

// The generator supplies the last part of each test name. GoogleTest allows letters, digits and
// underscores there, so message-hover-bar has to become message_hover_bar.
INSTANTIATE_TEST_SUITE_P(MessageActions, ActionScreenshotTest, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot> &info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
