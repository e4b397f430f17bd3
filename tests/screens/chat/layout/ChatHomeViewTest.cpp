// SPDX-License-Identifier: GPL-3.0-or-later
// The chat home page offscreen: its tabs, the new-chat button by the server's switches, and the
// collapsed rail.
#include "ChatDetailFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/home/ChatHomeState.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/info/ServerInfo.h"

namespace pm::test {
namespace {

// Loads the chat home page with chosen properties and checks which of its parts are visible. Three
// things outside the page steer it: the feature flags, the contacts and rooms held by the data
// layer, and the last tab, which outlives a page. Flags and rooms are set before the load where
// the first frame must show them, and the flags are also changed while the page is up. Tiles are
// counted by walking the item tree and matching object name prefixes.
class ChatHomeViewTest : public ChatDetailTest {
protected:
    // The last tab is kept outside the page and so survives a test. Without this reset the
    // Contacts tab picked in one test would be the opening tab of the next one in the same
    // process.
    void TearDown() override
    {
        ChatHomeState::resetLastTabIndexForTests();
        ChatDetailTest::TearDown();
    }
    // The flags are copied, changed and stored back, so features other than these two keep their
    // values.
    static void switches(bool friendRequest, bool groupCreate)
    {
        ServerFeatures f = FeatureFlags::instance().features();
        f.friendRequest = friendRequest;
        f.groupCreate = groupCreate;
        FeatureFlags::instance().update(f);
    }
    // The properties are pasted in as QML source, separated by semicolons; an empty string loads
    // the page with its defaults.
    bool load(QmlHarness &h, const char *props)
    {
        const QByteArray qml = QByteArray(
                                   "import QtQuick\nimport Pellmar.screens.chat\nItem { width: 420; height: 700\n"
                                   "ChatHomePage { anchors.fill: parent; ")
            + props + " } }";
        return h.loadText(qml);
    }
    static int visibleCount(QmlHarness &h, const QString &prefix)
    {
        int n = 0;
        for (QQuickItem *item : allItems(h.root()))
            if (item->objectName().startsWith(prefix) && item->isVisible())
                ++n;
        return n;
    }
    static std::vector<QQuickItem *> allItems(QQuickItem *root)
    {
        std::vector<QQuickItem *> out{root};
        // The vector grows while it is walked, so the loop uses an index: a push can move the
        // storage and would break iterators. The result lists the root first and then its
        // descendants level by level.
        for (std::size_t i = 0; i < out.size(); ++i)
            for (QQuickItem *child : out[i]->childItems())
                out.push_back(child);
        return out;
    }
};

TEST_F(ChatHomeViewTest, TheNewChatButtonAndSheetFollowTheServersSwitches)
{
    switches(false, false);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, "")) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("chatFab")), nullptr);

    // The page stays loaded while the switch changes, so the button has to appear through the
    // flags' update and not through a reload.
    switches(false, true);
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *fab = h.findVisible(QStringLiteral("chatFab"));
    ASSERT_NE(fab, nullptr);
    h.click(fab);
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("newChatCreateGroup")) != nullptr; }));
    // With friend requests still off, the sheet offers the group entry alone.
    EXPECT_EQ(h.findVisible(QStringLiteral("newChatAddFriend")), nullptr);
}

TEST_F(ChatHomeViewTest, TheContactsTabIsKeptForTheNextHomeAndShowsTheEmptyContactList)
{
    {
        // The inner block destroys the first page before the second is made, so the tab can only
        // come from what is kept outside the page.
        QmlHarness h(QmlHarness::Animations::Off);
        ASSERT_TRUE(load(h, "")) << h.errors().toStdString();
        ASSERT_TRUE(h.waitFrames());
        EXPECT_NE(h.findVisible(QStringLiteral("chatList")), nullptr);
        h.click(h.findVisible(QStringLiteral("chatHomeTabContacts")));
        ASSERT_TRUE(h.waitFrames());
        EXPECT_NE(h.findVisible(QStringLiteral("friendRequestsRow")), nullptr);
        QQuickItem *empty = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (empty = h.findVisible(QStringLiteral("contactsEmpty"))) != nullptr; }));
        EXPECT_EQ(empty->property("title").toString(), QStringLiteral("No contacts yet"));
    }
    // No tab is clicked this time; the empty contact list can show only if the new page opens on
    // Contacts.
    QmlHarness again(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(again, "")) << again.errors().toStdString();
    ASSERT_TRUE(again.waitFrames());
    EXPECT_TRUE(waitUntil([&] { return again.findVisible(QStringLiteral("contactsEmpty")) != nullptr; }));
}

TEST_F(ChatHomeViewTest, TheCollapsedRailListsAtMostTenRoomsAndTheHandleWaitsForThePointer)
{
    Json many = Json::array();
    // Fourteen rooms with ids 201 to 214, more than the rail shows. Only the first has unread
    // messages, 150, which is past what the badge spells out.
    for (int i = 1; i <= 14; ++i)
        many.push_back(fake::ChatRooms::directEntry(200 + i, QStringLiteral("peer %1").arg(i), i == 1 ? 150 : 0));
    chats().setChatList(uid(), many);
    // The rooms are loaded before the page is built, so the count below does not depend on when a
    // request finishes.
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, "embedded: true; collapsed: true; showCollapseHandle: false")) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("chatHomeHeader")), nullptr);
    // Of the fourteen rooms, ten get a tile.
    EXPECT_EQ(visibleCount(h, QStringLiteral("roomListTile_")), 10);
    QQuickItem *first = h.findVisible(QStringLiteral("roomListTile_U201"));
    ASSERT_NE(first, nullptr);
    // The badge is looked for inside the first tile only, and 150 unread messages must read as
    // 99+.
    bool sawBadge = false;
    for (QQuickItem *item : allItems(first))
        if (item->objectName() == QLatin1String("roomListBadgeText"))
            sawBadge = item->property("text").toString() == QStringLiteral("99+");
    EXPECT_TRUE(sawBadge);

    // The handle exists from the start and is merely transparent and disabled, so the same item
    // can be checked before and after the property changes.
    QQuickItem *handle = h.find(QStringLiteral("chatHomeCollapseHandle"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->opacity(), 0);
    EXPECT_FALSE(handle->isEnabled());
    h.find(QStringLiteral("chatHomeColumn"))->setProperty("showCollapseHandle", true);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(handle->opacity(), 1);
    EXPECT_TRUE(handle->isEnabled());
}

} // namespace
} // namespace pm::test
