// SPDX-License-Identifier: GPL-3.0-or-later
// The announcements and their notifications panel in light and dark, as an admin sees them,
// rendered in full on the test display; the PNGs go to <build>/screenshots.
#include "AnnouncementsFixture.h"
#include "shell/theme/AppTheme.h"

#include <QDir>

namespace pm::test {
namespace {

// Fills the fake server with two announcements and three inbox entries, signs alice in as an
// admin, then draws the screen once per theme and saves two pictures each time: the list, and the
// notifications panel over it. The pictures are not compared with anything; the test fails only if
// an item does not appear, the panel does not open or a grab comes back empty.
class AnnouncementScreenshotTest : public AnnouncementsTest {};

TEST_F(AnnouncementScreenshotTest, TheListAndThePanelInLightAndDark)
{
    makeAliceAdmin();
    // bob's post is 86,400 seconds newer than alice's, one day, so it is the upper card. Together
    // they show a heading, bold, italics and code.
    post(bob, QStringLiteral("## Maintenance\nThe server restarts at **midnight**; expect a few minutes offline."),
         1'767'225'600);
    post(uid(), QStringLiteral("Welcome to the *harbour* server. Read the `rules` before posting."), 1'767'139'200);
    // One entry for each kind of event, so that the panel shows all three.
    fileAs(QStringLiteral("announcement.created"), QStringLiteral("New announcement"), QStringLiteral("Maintenance"),
           QStringLiteral("U%1").arg(bob));
    fileAs(QStringLiteral("announcement.edited"), QStringLiteral("Announcement edited"), QStringLiteral("Welcome"),
           QStringLiteral("U%1").arg(uid()));
    fileAs(QStringLiteral("announcement.deleted"), QStringLiteral("Announcement deleted"), QStringLiteral("Old notice"),
           QStringLiteral("U%1").arg(bob));
    startSignedIn();
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const bool dark : {false, true}) {
        setSetting(QStringLiteral("theme"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The theme follows the setting through AppTheme; without this wait the scene could be
        // drawn in the previous tone.
        ASSERT_TRUE(waitUntil([&] { return AppTheme::instance().dark() == dark; }));
        const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Created anew in each round, so the panel opened in light does not carry over into the
        // dark list picture.
        QmlHarness h(QmlHarness::Animations::Off);
        h.view().resize(900, 700);
        ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.announcements\n"
                               "ThemeScope { width: 900; height: 700\n"
                               " AnnouncementScreen { anchors.fill: parent } }"))
            << h.errors().toStdString();
        // Card 1 is the second row; once it is visible, both announcements are loaded.
        ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("announcementCard_1")) != nullptr; }, 20'000));
        ASSERT_TRUE(h.waitSettled());
        ASSERT_FALSE(h.grab(dir + QStringLiteral("/announcements-") + tone + QStringLiteral(".png")).isEmpty());
        h.click(QStringLiteral("announcementNoticesButton"));
        // Searched in the object tree from the root, because the sheet is needed as an object
        // whose opened property can be read.
        QObject *sheet = h.view().rootObject()->findChild<QObject *>(QStringLiteral("announcementNoticesSheet"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }, 20'000));
        ASSERT_TRUE(h.waitSettled());
        ASSERT_FALSE(h.grab(dir + QStringLiteral("/announcement-notices-") + tone + QStringLiteral(".png")).isEmpty());
    }
}

} // namespace
} // namespace pm::test
