// SPDX-License-Identifier: GPL-3.0-or-later
// The group management, profile and search pages in light and dark, rendered in full on the test
// display; the PNGs go to <build>/screenshots.
#include "GroupsFixture.h"
#include "shell/theme/AppTheme.h"

#include <QDir>

namespace pm::test {
namespace {

// Fills the fake server with two groups, then renders three pages in each theme, which makes six
// PNGs. A table pairs each page's QML with the name of an item that shows up once the page has its
// data, and one loop takes them all through loading, waiting, settling and grabbing. It checks
// that the pages load, get that far and give a non-empty image; the pictures are not compared with
// anything.
class GroupScreenshotTest : public GroupsTest {};

TEST_F(GroupScreenshotTest, ManagementProfileAndSearchInLightAndDark)
{
    const qint64 bob = addUser(QStringLiteral("bob"));
    const qint64 carol = addUser(QStringLiteral("carol"));
    const qint64 dave = addUser(QStringLiteral("dave"));
    const qint64 gid = group(uid(), QStringLiteral("Harbour sailing club"),
                             {{bob, QStringLiteral("admin")}, {carol, QStringLiteral("member")}},
                             Json{{"introduction", "We sail on **Saturdays**. Bring a *life jacket*."},
                                  {"enter_hint", "Say hello in the chat"},
                                  {"require_review", true}});
    // This waiting application brings up groupJoinRequests, the item the management shot waits
    // for.
    fake::joinGroupAs(server(), gid, dave, QStringLiteral("I have a boat"));
    // Shares the word "harbour" with the first group, so the search has a second row,
    // groupSearchRow_1, to wait for.
    const qint64 open = group(bob, QStringLiteral("Harbour chess"), {{carol, QStringLiteral("member")}},
                              Json{{"public_messages", true}, {"introduction", "Chess at the harbour cafe."}});
    // Together with public_messages these give the profile shot its preview.
    history().addMessages(QStringLiteral("G%1").arg(open), 4, carol);
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    struct Shot {
        const char *name;
        QByteArray body;
        const char *ready;
    };
    const Shot shots[] = {
        {"group-management",
         "GroupManagement { anchors.fill: parent; groupName: \"Harbour sailing club\"; gid: " + QByteArray::number(gid)
             + " }",
         "groupJoinRequests"},
        {"group-profile",
         "GroupProfileScreen { anchors.fill: parent; args: ({ gid: \"" + QByteArray::number(open) + "\" }) }",
         "groupProfilePreview"},
        {"group-search",
         "GroupSearch { id: s; anchors.fill: parent; Component.onCompleted: "
         "s.searchState.searchGroup(\"harbour\") }",
         "groupSearchRow_1"},
    };
    for (const bool dark : {false, true}) {
        setSetting(QStringLiteral("theme"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The theme follows the setting with a delay; without this wait the first shot could still
        // have the old tone.
        ASSERT_TRUE(waitUntil([&] { return AppTheme::instance().dark() == dark; }));
        const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const Shot &shot : shots) {
            SCOPED_TRACE(shot.name);
            // A new harness for each shot keeps one page's state out of the next picture.
            QmlHarness h(QmlHarness::Animations::Off);
            h.view().resize(480, 860);
            ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.groups\n"
                                   "ThemeScope { width: 480; height: 860\n"
                                   + shot.body + " }"))
                << h.errors().toStdString();
            ASSERT_TRUE(waitUntil([&] { return h.findVisible(QString::fromLatin1(shot.ready)) != nullptr; }, 20'000));
            ASSERT_TRUE(h.waitSettled(10'000));
            // The name joins page and tone, as in group-search-dark.png, so the two rounds do not
            // overwrite each other.
            ASSERT_FALSE(
                h.grab(dir + u'/' + QString::fromLatin1(shot.name) + u'-' + tone + QStringLiteral(".png")).isEmpty());
        }
    }
}

} // namespace
} // namespace pm::test
