// SPDX-License-Identifier: GPL-3.0-or-later
// The user profile and the friends section's sheets in light and dark, rendered in full on the test
// display; the PNGs go to <build>/screenshots.
#include "ItemTree.h"
#include "SocialFixture.h"
#include "shell/theme/AppTheme.h"

#include <QDir>

namespace pm::test {
namespace {

// The fixture adds nothing to SocialTest beyond a suite name of its own. Its one test prepares the
// account data once, then walks both themes. Per theme it grabs the profile page, and after that
// one pass per sheet grabs the friends section and the opened sheet.
class SocialScreenshotTest : public SocialTest {};

TEST_F(SocialScreenshotTest, TheProfileAndTheSheetsInLightAndDark)
{
    const qint64 bob = addUser(QStringLiteral("bob"));
    const qint64 carol = addUser(QStringLiteral("carol"));
    // The key is the account id as a string. The data has to be on the server before a page loads,
    // since the test never reloads an open page.
    server().state().table(QStringLiteral("profile_fields"))[std::to_string(bob)] = Json{
        {"personal_sign", "Out sailing"},
        {"introduction", "Likes *boats* and maps."},
        {"create_time", "1700000000"},
        {"email", "bob@example.org"}};
    serveContacts({{bob, QStringLiteral("bob")}, {carol, QStringLiteral("carol")}});
    presence(bob, "online");
    // The first argument is the blocking side, so carol lands in the own account's blocked list
    // and the blocked card has a tile to draw.
    block(uid(), carol);
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const bool dark : {false, true}) {
        setSetting(QStringLiteral("theme"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The loop goes on only once the theme reports the new tone. Without this wait a page
        // could be drawn in the previous tone and saved under the wrong file name.
        ASSERT_TRUE(waitUntil([&] { return AppTheme::instance().dark() == dark; }));
        const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            QmlHarness h(QmlHarness::Animations::Off);
            h.view().resize(480, 800);
            ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.social\n"
                                   "ThemeScope { width: 480; height: 800\n"
                                   "UserProfileScreen { anchors.fill: parent; args: ({ userId: \""
                                   + QByteArray::number(bob) + "\" }) } }"))
                << h.errors().toStdString();
            QQuickItem *intro = nullptr;
            // The visible introduction is the sign that the profile has arrived, as it comes from
            // the server data set above.
            ASSERT_TRUE(waitUntil(
                [&] { return (intro = h.findVisible(QStringLiteral("profileIntroduction"))) != nullptr; }, 20'000));
            ASSERT_TRUE(h.waitSettled());
            ASSERT_FALSE(h.grab(dir + QStringLiteral("/profile-") + tone + QStringLiteral(".png")).isEmpty());
        }
        for (const char *sheet : {"friendsCard", "blockedCard"}) {
            QmlHarness h(QmlHarness::Animations::Off);
            h.view().resize(480, 800);
            ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.social\n"
                                   "ThemeScope { width: 480; height: 800\n"
                                   "AccountFriendsSection { anchors.left: parent.left; anchors.right: parent.right;"
                                   " anchors.margins: 16; y: 16 } }"))
                << h.errors().toStdString();
            // Both cards have their tiles: the blocked list is in.
            ASSERT_TRUE(waitUntil(
                [&] {
                    QQuickItem *card = h.findVisible(QStringLiteral("blockedCard"));
                    return card && findItem(card, QStringLiteral("cardTiles"), true);
                },
                20'000));
            ASSERT_TRUE(h.waitSettled());
            ASSERT_FALSE(h.grab(dir + QStringLiteral("/friends-section-") + tone + QStringLiteral(".png")).isEmpty());
            // Both cards have an item named cardHeader, so the search starts inside the wanted
            // card. A search over the whole page could open the other sheet.
            h.click(findItem(h.findVisible(QString::fromLatin1(sheet)), QStringLiteral("cardHeader")));
            // Wrapping the name in QByteArray compares the text. Comparing two char pointers with
            // == would compare addresses.
            const char *list = QByteArray(sheet) == "friendsCard" ? "friendsSheetList" : "blockedSheetList";
            ASSERT_TRUE(waitUntil([&] { return h.findVisible(QString::fromLatin1(list)) != nullptr; }, 20'000))
                << sheet;
            ASSERT_TRUE(h.waitSettled());
            // The drawer slides in: the shot waits until it stands open.
            QObject *drawer = h.view().rootObject()->findChild<QObject *>(
                QByteArray(sheet) == "friendsCard" ? QStringLiteral("friendsSheet") : QStringLiteral("blockedSheet"));
            // The property reads below dereference the drawer, so a missing one has to end the
            // test here.
            ASSERT_NE(drawer, nullptr);
            ASSERT_TRUE(waitUntil([&] { return drawer->property("opened").toBool(); }, 20'000)) << sheet;
            ASSERT_TRUE(h.waitSettled());
            // The list gets the frame's share of the window, not just the title bar.
            EXPECT_GT(drawer->property("height").toDouble(), 0.5 * 800) << sheet;
            const QString name = QByteArray(sheet) == "friendsCard" ? QStringLiteral("friends-sheet-")
                                                                    : QStringLiteral("blocked-sheet-");
            // The dark pass over the friends card gives friends-sheet-dark.png, for example.
            ASSERT_FALSE(h.grab(dir + u'/' + name + tone + QStringLiteral(".png")).isEmpty());
        }
    }
}

} // namespace
} // namespace pm::test
