// SPDX-License-Identifier: GPL-3.0-or-later
// A family member lives while something holds it, in C++ or in a view, and goes with its
// listeners when the last holder lets go; the room then starts over from a fresh state.
#include "HoldersFixture.h"
#include "QmlHarness.h"
#include "screens/chat/MessageScrollController.h"

#include <QPointer>
#include <QQmlProperty>

using namespace pm;
using namespace pm::test;

namespace {

// Takes and drops handles on the per-room families of RoomStateRegistry and checks which members
// remain. Letting go happens in two stages: the member leaves its family as soon as the last
// handle is reset, and the object itself is deleted once the event loop runs. The tests therefore
// keep QPointers, which do not hold a member, and call processEvents before expecting them to be
// null. The last test lets QML watch items inside a Loader be the holders instead of C++ handles.
const QString kRoom = QStringLiteral("G8");

class HolderLifetimeTest : public HoldersTest {
protected:
    // Counts how many of the four families have a member for the key, from 0 to 4. It uses
    // contains, so counting does not itself create a member.
    [[nodiscard]] static int membersOf(const QString &key)
    {
        RoomStateRegistry &r = registry();
        return int(r.chatRoomStateProvider().contains(key)) + int(r.roomMessagesProvider().contains(key))
            + int(r.unreadCountProvider().contains(key)) + int(r.imageGalleryProvider().contains(key));
    }
};

} // namespace

TEST_F(HolderLifetimeTest, OneMemberPerKeyUntilTheLastHandleGoes)
{
    auto &family = registry().chatRoomStateProvider();
    HolderHandle<ChatRoomStateNotifier> screen = family.watch(kRoom);
    HolderHandle<ChatRoomStateNotifier> composer = family.watch(kRoom);
    EXPECT_EQ(screen, composer);
    // The handle made here is a temporary and is gone at the end of the statement.
    EXPECT_NE(family.watch(QStringLiteral("G9")), screen);
    EXPECT_EQ(family.peek(QStringLiteral("G9")), nullptr); // that one had no holder left

    // Selection, pinned index and scroll offset are moved off their defaults, so a reused member
    // would be noticed after reopening.
    screen->enterSelection(QStringLiteral("k"));
    screen->setPinnedIndex(2);
    screen->scrollController()->setOffset(640);
    const QPointer<ChatRoomStateNotifier> first = screen.get();
    const QPointer<MessageScrollController> firstScroll = screen->scrollController();
    screen.reset();
    EXPECT_EQ(family.peek(kRoom), composer); // a read sees what the other holder keeps alive
    composer.reset();
    // True before the event loop has run: a new watch at this moment would not find the old
    // member.
    EXPECT_FALSE(family.contains(kRoom));
    processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(firstScroll.isNull());

    const HolderHandle<ChatRoomStateNotifier> reopened = family.watch(kRoom);
    // The scroll controller goes with its member, so the 640 set earlier is lost and the new one
    // starts at 0.
    EXPECT_EQ(reopened->scrollController()->offset(), 0);
    EXPECT_FALSE(reopened->selectionMode());
    EXPECT_TRUE(reopened->state().selectedKeys().isEmpty());
    EXPECT_EQ(reopened->pinnedIndex(), 0);
    EXPECT_FALSE(reopened->hasReplyTarget());
}

TEST_F(HolderLifetimeTest, ADroppedMemberStopsListeningAtOnce)
{
    data().replaceRoomList({room(kRoom)}, {});
    HolderHandle<RoomMessagesNotifier> messages = registry().roomMessagesProvider().watch(kRoom);
    HolderHandle<UnreadCountHolder> unread = registry().unreadCountProvider().watch(kRoom);
    // The spies connect to the raw objects and hold no handle, so they do not keep the members
    // alive.
    QSignalSpy published(messages.get(), &RoomMessagesNotifier::messagesChanged);
    QSignalSpy counted(unread.get(), &UnreadCountHolder::countChanged);
    const QPointer<RoomMessagesNotifier> messagesHolder = messages.get();
    const QPointer<UnreadCountHolder> unreadHolder = unread.get();
    messages.reset();
    unread.reset();

    // Not deleted yet (that waits for the event loop), and already deaf to the store.
    ASSERT_FALSE(messagesHolder.isNull());
    // This and the new unread count below are changes that would be signalled if the dropped
    // members were still connected.
    data().putRoomMessages(kRoom, HoldersTest::messages(2));
    ChatRoomSummary counted5 = room(kRoom);
    counted5.unreadCount = 5;
    data().replaceRoomList({counted5}, {});
    processEvents();
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(counted.count(), 0);
    EXPECT_TRUE(messagesHolder.isNull());
    EXPECT_TRUE(unreadHolder.isNull());
    // The store keeps the room's cached messages for the next watcher.
    EXPECT_EQ(registry().roomMessagesProvider().watch(kRoom)->count(), 2);
}

TEST_F(HolderLifetimeTest, AGalleryHoldsTheRoomsMessages)
{
    HolderHandle<ImageGalleryNotifier> gallery = registry().imageGalleryProvider().watch(kRoom);
    // Nobody asked for the messages member directly; the gallery holds it for itself. Releasing
    // the gallery must therefore free both.
    EXPECT_TRUE(registry().roomMessagesProvider().contains(kRoom));
    gallery.reset();
    EXPECT_EQ(membersOf(kRoom), 0);
}

TEST_F(HolderLifetimeTest, DestroyingTheViewThatWatchesFreesItsMembers)
{
    ChatRoomSummary summary = room(kRoom);
    summary.unreadCount = 3;
    data().replaceRoomList({summary}, {});
    // One image and one plain message, so the view should show 2 messages but 1 image, besides the
    // 3 unread set above.
    data().putRoomMessages(kRoom, {image(QStringLiteral("1"), 1'000), message(QStringLiteral("2"), 2'000)});
    processEvents();

    QmlHarness harness;
    // The watches live inside the Loader's item, so setting open to false destroys them and
    // releases their holds. The -1 fallbacks separate a missing member from an empty list.
    ASSERT_TRUE(harness.loadText(
        "import QtQuick\nimport Pellmar\n"
        "Item {\n"
        "  width: 200; height: 100\n"
        "  property bool open: true\n"
        "  Loader {\n"
        "    objectName: 'screen'\n"
        "    active: parent.open\n"
        "    sourceComponent: Item {\n"
        "      readonly property int unread: unreadWatch.count\n"
        "      readonly property int shown: messagesWatch.messages ? messagesWatch.messages.count : -1\n"
        "      readonly property int images: galleryWatch.gallery ? galleryWatch.gallery.images.count : -1\n"
        "      readonly property bool selecting: stateWatch.state ? stateWatch.state.selectionMode : false\n"
        "      ChatRoomStateWatch { id: stateWatch; roomKey: 'G8' }\n"
        "      RoomMessagesWatch { id: messagesWatch; roomKey: 'G8' }\n"
        "      UnreadCountWatch { id: unreadWatch; roomKey: 'G8' }\n"
        "      ImageGalleryWatch { id: galleryWatch; roomKey: 'G8' }\n"
        "    }\n"
        "  }\n"
        "}\n"))
        << harness.errors().toStdString();
    QQuickItem *loader = harness.find(QStringLiteral("screen"));
    ASSERT_NE(loader, nullptr);
    QObject *screen = QQmlProperty::read(loader, QStringLiteral("item")).value<QObject *>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->property("unread").toInt(), 3);
    EXPECT_EQ(screen->property("shown").toInt(), 2);
    EXPECT_EQ(screen->property("images").toInt(), 1);
    // One member for each family. The messages member is counted once, although both its own watch
    // and the gallery use it.
    EXPECT_EQ(membersOf(kRoom), 4);

    // The view follows the holders.
    registry().chatRoomStateProvider().peek(kRoom)->enterSelection(QStringLiteral("id:1"));
    EXPECT_TRUE(screen->property("selecting").toBool());
    summary.unreadCount = 4;
    data().replaceRoomList({summary}, {});
    processEvents();
    EXPECT_EQ(screen->property("unread").toInt(), 4);

    // Only a QPointer is kept. A handle held here would keep the member alive after the view is
    // gone.
    const QPointer<ChatRoomStateNotifier> state = registry().chatRoomStateProvider().peek(kRoom).get();
    harness.root()->setProperty("open", false);
    // Lets the deferred deletions run; the null check on the state below depends on it.
    processEvents();
    EXPECT_EQ(membersOf(kRoom), 0);
    EXPECT_TRUE(state.isNull());

    // Opened again: a fresh room state.
    harness.root()->setProperty("open", true);
    processEvents();
    ASSERT_EQ(membersOf(kRoom), 4);
    // The selection made before closing must not come back with the reopened view.
    EXPECT_FALSE(registry().chatRoomStateProvider().peek(kRoom)->selectionMode());
}
