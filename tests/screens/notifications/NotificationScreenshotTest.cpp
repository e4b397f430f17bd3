// SPDX-License-Identifier: GPL-3.0-or-later
// The notifications page and the invites inbox in light and dark, rendered in full on the test
// display; the PNGs go to <build>/screenshots.
#include "NotificationsScreenFixture.h"
#include "shell/theme/AppTheme.h"

#include <QDir>

namespace pm::test {
namespace {

// Six entries are filed and one is marked read, then the page and the invites sheet are each
// rendered in light and in dark and saved as pictures. The pictures are not compared with a
// reference: the test fails when the QML does not load, a view does not appear or settle in time,
// or a grab gives nothing. The entries and the sign-in are shared by all four pictures; each one
// gets a harness of its own.
class NotificationScreenshotTest : public NotificationScreenTest {};

TEST_F(NotificationScreenshotTest, ThePageAndTheInboxInLightAndDark)
{
    // The last argument locks the entry, so the page also shows the look of one that cannot be
    // deleted.
    fileAs(QStringLiteral("punishment.mute"), QStringLiteral("Muted for a day"),
           QStringLiteral("You cannot send messages until tomorrow."), QStringLiteral("system"), Json::object(), true);
    fileAs(QStringLiteral("forum.comment.new"), QStringLiteral("New comment"),
           QStringLiteral("carol replied to your post"), QStringLiteral("U8"), Json{{"fid", 3}, {"pid", 9}});
    fileAs(QStringLiteral("announcement.created"), QStringLiteral("New announcement"),
           QStringLiteral("The server restarts at midnight."), QStringLiteral("U1"));
    fileAs(QStringLiteral("group.invited"), QStringLiteral("Sailing club"), QStringLiteral("bob invited you"),
           QStringLiteral("U9"), Json{{"gid", 5}});
    // The entries from here and just above and below, the invitation, the join request and the
    // friend request, are the ones the invites sheet lists; the page shows all six.
    fileAs(QStringLiteral("group.join.request"), QStringLiteral("Sailing club"), QStringLiteral("dave asks to join"),
           QStringLiteral("U4"), Json{{"gid", 5}, {"rid", 3}});
    fileAs(QStringLiteral("friend.request"), QStringLiteral("bob"), QStringLiteral("Hi, it's Bob from the harbour"),
           QStringLiteral("U7"));
    startSignedIn();
    // One read entry for the plain look.
    ASSERT_TRUE(awaitTask(inbox().markOneRead(inbox().forumNotifications().first()), 20'000).value_or(false));
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    // Succeeds as well when the directory is there from an earlier run; pictures of the same name
    // are then written again.
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const bool dark : {false, true}) {
        setSetting(QStringLiteral("theme"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The setting reaches the theme through the app. Loading the QML before the theme has
        // followed could save a light picture under the dark name.
        ASSERT_TRUE(waitUntil([&] { return AppTheme::instance().dark() == dark; }));
        const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            // The block ends this harness before the next one is made, so only one view exists at
            // a time.
            QmlHarness h(QmlHarness::Animations::Off);
            h.view().resize(480, 800);
            ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.notifications\n"
                                   "ThemeScope { width: 480; height: 800\n"
                                   " NotificationsPage { anchors.fill: parent } }"))
                << h.errors().toStdString();
            ASSERT_TRUE(
                waitUntil([&] { return h.findVisible(QStringLiteral("notificationsList")) != nullptr; }, 20'000));
            // A visible list may still be changing. The app comes to rest first and the view after
            // it, so that the picture shows the final state.
            ASSERT_TRUE(idle());
            ASSERT_TRUE(h.waitSettled());
            // With the tone in the name, the two rounds give notifications-light.png and
            // notifications-dark.png.
            ASSERT_FALSE(h.grab(dir + QStringLiteral("/notifications-") + tone + QStringLiteral(".png")).isEmpty());
        }
        {
            QmlHarness h(QmlHarness::Animations::Off);
            h.view().resize(480, 800);
            ASSERT_TRUE(h.loadText("import QtQuick\nimport QtQuick.Controls\nimport Pellmar\n"
                                   "import Pellmar.screens.notifications\n"
                                   "ThemeScope { width: 480; height: 800\n"
                                   " AppBottomSheet { id: sheet; objectName: \"sheet\"\n"
                                   "  builder: Component { InvitesInbox { maxHeight: 800 } } }\n"
                                   "}"))
                << h.errors().toStdString();
            // The sheet starts closed, so unlike the page it has to be found by its name and
            // opened before there is something to grab.
            QObject *sheet = h.view().rootObject()->findChild<QObject *>(QStringLiteral("sheet"));
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(h.waitFrames());
            QMetaObject::invokeMethod(sheet, "open");
            ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }, 20'000));
            // "opened" tells only that the sheet is up. The list takes the spinner's place once
            // the reload that opening starts is done.
            ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("invitesList")) != nullptr; }, 20'000));
            ASSERT_TRUE(idle());
            ASSERT_TRUE(h.waitSettled());
            ASSERT_FALSE(h.grab(dir + QStringLiteral("/invites-") + tone + QStringLiteral(".png")).isEmpty());
        }
    }
}

} // namespace
} // namespace pm::test
