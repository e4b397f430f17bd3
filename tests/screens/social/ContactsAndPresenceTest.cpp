// SPDX-License-Identifier: GPL-3.0-or-later
// The online dot of an avatar and the contacts tab, offscreen.
#include "ItemTree.h"
#include "SocialFixture.h"
#include "screens/social/ContactsListState.h"

namespace pm::test {
namespace {

// Loads small QML scenes through QmlHarness and compares what they show with what the fake server
// has pushed or served. The avatar test follows one user through presence and feature changes; the
// list test goes from an empty store to a click that opens a profile. Items are found by object
// name, so those names in the QML are relied on here. The last test needs no server or scene: it
// feeds keys straight into FriendRows and checks the route and uid made from them.
class ContactsAndPresenceTest : public SocialTest {
protected:
    // Null if the avatar was not found or has no dot, so the result of a find can be passed
    // straight in.
    static QQuickItem *dot(QQuickItem *avatar)
    {
        return avatar ? avatar->findChild<QQuickItem *>(QStringLiteral("online-badge-dot")) : nullptr;
    }
};

TEST_F(ContactsAndPresenceTest, TheDotShowsOnlyForAnOnlineUidWithPresenceOnAndScalesWithTheAvatar)
{
    const qint64 bob = addUser(QStringLiteral("bob"));
    presence(bob, "online");
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(
        h.loadText(QByteArray("import QtQuick\nimport Pellmar.screens.chat\nRow {\n")
                   + "PresenceAvatar { objectName: \"small\"; avatarRadius: 20; uid: " + QByteArray::number(bob)
                   + " }\nPresenceAvatar { objectName: \"tile\"; avatarRadius: 22; uid: " + QByteArray::number(bob)
                   + " }\nPresenceAvatar { objectName: \"nobody\"; avatarRadius: 20; uid: null }\n"
                     "PresenceAvatar { objectName: \"stranger\"; avatarRadius: 20; uid: 777 } }"))
        << h.errors().toStdString();
    // Visibility and geometry are read only after frames have passed, so that the bindings have
    // caught up with the presence entry.
    ASSERT_TRUE(h.waitFrames());
    const struct {
        const char *name;
        double diameter;
    } sizes[] = {{"small", 8.0}, {"tile", 8.8}};
    // The dot is 0.4 of the avatar radius wide: 20 gives 8.0 and 22 gives 8.8. Its border is 0.2
    // of that diameter, so 1.6 for the small one.
    for (const auto &s : sizes) {
        QQuickItem *d = dot(h.find(QString::fromLatin1(s.name)));
        ASSERT_NE(d, nullptr) << s.name;
        EXPECT_TRUE(d->isVisible()) << s.name;
        EXPECT_DOUBLE_EQ(d->width(), s.diameter) << s.name;
        // border is a grouped property, reached as an object of its own before its width can be
        // read.
        EXPECT_DOUBLE_EQ(d->property("border").value<QObject *>()->property("width").toDouble(), 0.2 * s.diameter);
        EXPECT_EQ(d->property("color").value<QColor>(), QColor(76, 175, 80));
        // One unit out beyond the avatar's lower right corner.
        EXPECT_DOUBLE_EQ(d->x() + d->width(), d->parentItem()->width() + 1);
        EXPECT_DOUBLE_EQ(d->y() + d->height(), d->parentItem()->height() + 1);
    }
    // Without a uid the dot still exists and is merely hidden, so it is isVisible() that is tested
    // and not a null result.
    EXPECT_FALSE(dot(h.find(QStringLiteral("nobody")))->isVisible());
    EXPECT_FALSE(dot(h.find(QStringLiteral("stranger")))->isVisible()) << "unknown to presence: offline";

    // Only the third flag, presence, is turned off. Bob's entry stays, so the dot comes back when
    // the flag returns, with no new push from the server.
    features(true, true, false);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(dot(h.find(QStringLiteral("small")))->isVisible()) << "the server's presence switch is off";
    features(true, true, true);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(dot(h.find(QStringLiteral("small")))->isVisible());
    presence(bob, "offline");
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(dot(h.find(QStringLiteral("small")))->isVisible());
}

TEST_F(ContactsAndPresenceTest, TheContactsTabListsTheStoreAndOpensProfiles)
{
    const qint64 bob = addUser(QStringLiteral("bob"));
    Json entries = Json::array({fake::ChatRooms::directEntry(bob, QStringLiteral("bob")),
                                fake::ChatRooms::directEntry(31, QStringLiteral("pic"))});
    // Only the second entry gets a picture, so the two rows cover both the icon and the image
    // case.
    entries[1]["avatar"] = "/avatar/get_avatar/user/31";
    // This fills the list at the server only. The store is loaded further down, so the tab first
    // has to show its empty state.
    chats().setChatList(uid(), entries);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar.screens.social\n"
                           "Item { id: root; width: 400; height: 600\n"
                           "property string opened\n"
                           "QtObject { id: router; function push(route) { root.opened = route } }\n"
                           "ContactsList { anchors.fill: parent; router: router } }"))
        << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("contactsEmpty")) != nullptr; }));

    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    presence(bob, "online");
    QQuickItem *row = nullptr;
    // The predicate also stores the item it finds, so row is set once the wait succeeds. Rows are
    // named after the contact key, "contact_U" plus the uid.
    ASSERT_TRUE(waitUntil([&] { return (row = h.findVisible(QStringLiteral("contact_U%1").arg(bob))) != nullptr; }));
    QQuickItem *avatar = findItem(row, QStringLiteral("userAvatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(dot(avatar)->isVisible());
    EXPECT_FALSE(avatar->property("showsImage").toBool()) << "no picture: the person icon";
    QQuickItem *pictured = findItem(h.findVisible(QStringLiteral("contact_U31")), QStringLiteral("userAvatar"));
    ASSERT_NE(pictured, nullptr);
    // Only the address is checked, not a loaded image, so the result does not depend on the
    // picture being delivered.
    EXPECT_FALSE(pictured->property("url").toString().isEmpty()) << "a picture is asked for";
    EXPECT_DOUBLE_EQ(pictured->width(), 40.0);

    // The click is aimed at the row on screen, so the layout has to be at rest first.
    ASSERT_TRUE(h.waitSettled());
    h.click(row);
    EXPECT_EQ(h.root()->property("opened").toString(), QStringLiteral("/user/%1").arg(bob));
}

TEST(ContactRoutes, AKeyWithoutTheLeadingUIsPassedOnWholeAndHasNoUid)
{
    social::FriendRows rows;
    // Three kinds of key: U plus digits gives route and uid 12; "bob" has no U and goes into the
    // route whole; "Ux1" loses its U, but "x1" is no number, so it has a route and no uid.
    rows.setRows({{{QStringLiteral("U12"), QStringLiteral("a"), std::nullopt}, {}},
                  {{QStringLiteral("bob"), QStringLiteral("b"), std::nullopt}, {}},
                  {{QStringLiteral("Ux1"), QStringLiteral("c"), std::nullopt}, {}}});
    const QHash<int, QByteArray> names = rows.roleNames();
    // Finds the role number from its name, the way QML addresses it, so a renamed role breaks this
    // test.
    auto at = [&](int row, const char *role) { return rows.index(row).data(names.key(role)); };
    EXPECT_EQ(at(0, "route").toString(), QStringLiteral("/user/12"));
    EXPECT_EQ(at(0, "uid").toLongLong(), 12);
    EXPECT_EQ(at(1, "route").toString(), QStringLiteral("/user/bob"));
    // A missing uid is an invalid value in the model, while friendUid() reports it as -1.
    EXPECT_FALSE(at(1, "uid").isValid());
    EXPECT_EQ(at(2, "route").toString(), QStringLiteral("/user/x1"));
    EXPECT_FALSE(at(2, "uid").isValid());
    EXPECT_EQ(social::friendUid(QStringLiteral("U12")), 12);
    EXPECT_EQ(social::friendUid(QStringLiteral("G5x")), -1);
}

} // namespace
} // namespace pm::test
