// SPDX-License-Identifier: GPL-3.0-or-later
// The chat home against the fake server: the chat list's rows and actions, the home's tabs and
// badges, its restart of the chat services and the add-friend lookup.
#include "ChatDetailFixture.h"
#include "QmlHarness.h"
#include "core/Json.h"
#include "endpoints/PreferenceEndpoints.h"
#include "screens/chat/home/ChatHomeState.h"
#include "screens/chat/home/ChatListState.h"
#include "services/realtime/PresenceService.h"
#include "shell/alerts/SnackbarService.h"

#include <QTest>

namespace pm::test {
namespace {

class ChatHomeTest : public ChatDetailTest {
protected:
    void TearDown() override
    {
        // The last tab is kept outside the home objects and would carry over into the next test,
        // so it is reset here whatever the test did with it.
        ChatHomeState::resetLastTabIndexForTests();
        ChatDetailTest::TearDown();
    }
    /// The chat list at the server, then loaded.
    void serveRooms(Json entries)
    {
        chats().setChatList(uid(), std::move(entries));
        // The store is loaded through its normal request, so the rows come from the served
        // entries. ASSERT_TRUE can be used here because the helper returns void, and on failure it
        // leaves this helper alone, not the calling test.
        ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
        processEvents();
    }
    static QStringList keys(const ChatListRows &rows)
    {
        QStringList out;
        for (const ChatRoomSummary &r : rows.rows())
            out << r.key;
        return out;
    }
};

TEST_F(ChatHomeTest, RowsSplitIntoPinnedAndOthersAndFollowTheStore)
{
    Json many = Json::array();
    // Twelve direct chats, U101 to U112. The third has 1000 unread messages, one more than the
    // largest count a row shows in full.
    for (int i = 1; i <= 12; ++i)
        many.push_back(fake::ChatRooms::directEntry(100 + i, QStringLiteral("peer %1").arg(i), i == 3 ? 1000 : 0));
    serveRooms(many);
    ChatListState list;
    EXPECT_FALSE(list.showSkeleton());
    EXPECT_FALSE(list.showEmpty());
    ASSERT_EQ(list.otherRows().rowCount(), 12);
    EXPECT_EQ(list.pinnedRows().rowCount(), 0);
    // The rail shows at most kRailEntries rooms, while the list beside it holds all twelve.
    EXPECT_EQ(list.railRoomRows().rowCount(), ChatListState::kRailEntries);
    // The row is looked up by key so that the test does not depend on the sort order. A missing
    // key gives -1, which the next line catches before an index is made from it.
    const int row3 = int(keys(list.otherRows()).indexOf(QStringLiteral("U103")));
    ASSERT_GE(row3, 0);
    const QModelIndex i3 = list.otherRows().index(row3);
    EXPECT_EQ(i3.data(ChatListRows::BadgeRole).toString(), QStringLiteral("999+"));
    EXPECT_EQ(i3.data(ChatListRows::CompactBadgeRole).toString(), QStringLiteral("99+"));
    EXPECT_EQ(i3.data(ChatListRows::PeerUidRole).toLongLong(), 103);

    list.setLocation(QStringLiteral("/chat/U105"));
    EXPECT_EQ(list.selectedKey(), QStringLiteral("U105"));

    // Pinning at the server moves the room into the pinned section and says so.
    list.togglePin(QStringLiteral("U105"));
    // The pin goes through the server, so the row moves some time after the call and has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return list.pinnedRows().rowCount() == 1; }, 20'000));
    EXPECT_EQ(keys(list.pinnedRows()), QStringList{QStringLiteral("U105")});
    // 12 - 1 = 11: the pinned room leaves the other rows and is not listed twice.
    EXPECT_EQ(list.otherRows().rowCount(), 11);
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Chat pinned"));
    // last() must not be called on an empty list, so this check has to stop the test first. The
    // fallback of false in the next line makes an update without is_pinned fail too.
    ASSERT_FALSE(fake::ChatPreferences::of(*fake.server).updates().isEmpty());
    EXPECT_EQ(fake::ChatPreferences::of(*fake.server).updates().last().value("is_pinned", false), true);

    // A refused unpin leaves the pin as it was.
    fake::ChatPreferences::of(*fake.server).setRefusing(true);
    list.togglePin(QStringLiteral("U105"));
    // The snackbar still shows "Chat pinned" from before, so the new text can appear only once the
    // refusal has been handled. Checking the pin earlier would prove nothing.
    ASSERT_TRUE(waitUntil(
        [&] { return SnackbarService::instance().messageText() == QStringLiteral("Operation failed, please retry"); },
        20'000));
    EXPECT_EQ(list.pinnedRows().rowCount(), 1);
}

TEST_F(ChatHomeTest, AnEmptyListShowsSkeletonRowsWhileLoadingAndTheEmptyTextAfter)
{
    chats().setChatList(uid(), Json::array());
    // Holding the answer back for 300 ms leaves time to see the loading state. Without the delay
    // the list could be loaded before the first check.
    chats().delayChatList(300);
    QCoro::Task<void> loading = data().loadContactsAndRooms();
    processEvents();
    // The list state is made while the request is already running, so it has to pick up the
    // loading state from the store and not just from a later change.
    ChatListState list;
    ASSERT_TRUE(waitUntil([&] { return list.loading(); }, 20'000));
    EXPECT_TRUE(list.showSkeleton());
    EXPECT_FALSE(list.showEmpty());
    ASSERT_TRUE(awaitVoid(std::move(loading), 20'000));
    ASSERT_TRUE(waitUntil([&] { return !list.loading(); }, 20'000));
    // The list has no rows before or after the load. The loading flag alone decides between
    // skeleton rows and the empty text, and the two are never expected together.
    EXPECT_FALSE(list.showSkeleton());
    EXPECT_TRUE(list.showEmpty());
}

TEST_F(ChatHomeTest, ClearingLocalDataAsksFirstAndKeepsTheRoom)
{
    serveRooms(Json::array({fake::ChatRooms::directEntry(42, QStringLiteral("bob"))}));
    history().addMessages(QStringLiteral("U42"), 5, 42);
    {
        // Opening the room once brings its five messages into the cache, which outlives the closed
        // screen. Otherwise there would be nothing to clear and the checks below would pass for
        // the wrong reason.
        ChatDetailState &screen = openLoaded(QStringLiteral("U42"));
        ASSERT_EQ(screen.roomMessages().size(), 5);
        close(screen);
    }
    ASSERT_TRUE(data().isRoomCached(QStringLiteral("U42")));
    ChatListState list;
    bool answer = false;
    int asked = 0;
    // The callback holds references to answer and asked, so changing answer further down changes
    // the next reply without setting the callback again.
    list.setConfirmClear([&]() -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    });
    ASSERT_TRUE(awaitVoid(list.runClearLocal(QStringLiteral("U42"))));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(data().isRoomCached(QStringLiteral("U42"))) << "cancelled: nothing goes";

    answer = true;
    ASSERT_TRUE(awaitVoid(list.runClearLocal(QStringLiteral("U42"))));
    EXPECT_FALSE(data().isRoomCached(QStringLiteral("U42")));
    // Clearing has to reach the local message store as well as memory, or the messages would
    // return on the next load. The check after this tells a failed read from an empty result.
    const auto stored = awaitTask(LocalMessageStore::instance().loadMessages(QStringLiteral("U42")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isEmpty());
    // Only the room's messages go. Its row in the chat list stays.
    EXPECT_EQ(keys(list.otherRows()), QStringList{QStringLiteral("U42")});
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Local chat data cleared"));
}

TEST_F(ChatHomeTest, TheLastTabIsRememberedAndBadgesCapAt99)
{
    {
        // The first home is destroyed at the end of this block, so the tab found by the second one
        // cannot come from a living object.
        ChatHomeState home;
        EXPECT_EQ(home.tabIndex(), 0);
        home.setTabIndex(1);
    }
    ChatHomeState again;
    EXPECT_EQ(again.tabIndex(), 1);
    // Zero gives an empty text and not "0", so a tab without unread messages has nothing to show.
    EXPECT_EQ(ChatHomeState::badgeText(0), QString());
    EXPECT_EQ(ChatHomeState::badgeText(5), QStringLiteral("5"));
    EXPECT_EQ(ChatHomeState::badgeText(120), QStringLiteral("99+"));
}

TEST_F(ChatHomeTest, HomesMadeAfterTheSessionStartJoinItWithoutASecondSocketOrReload)
{
    serveRooms(Json::array({fake::ChatRooms::directEntry(42, QStringLiteral("bob"))}));
    // Both baselines are taken after serveRooms(), whose own load and list request would otherwise
    // be counted against the homes.
    const qint64 generation = data().sessionGeneration();
    const int listCalls = fake.server->count(QStringLiteral("/chat/list"));
    {
        // Two homes are alive at once, and a refresh follows. None of the three may attach the
        // store again, fetch the list or open a second connection.
        ChatHomeState first;
        ChatHomeState second;
        ASSERT_TRUE(awaitVoid(ChatHomeState::refreshServices()));
        processEvents();
    }
    EXPECT_EQ(data().sessionGeneration(), generation) << "the store was not attached again";
    EXPECT_EQ(fake.server->count(QStringLiteral("/chat/list")), listCalls);
    EXPECT_EQ(rt().signedInConnections(uid()), 1);
    EXPECT_EQ(data().rooms().size(), 1);
}

TEST_F(ChatHomeTest, AddFriendLooksUpAUidOrANameAndSaysWhenNobodyIsFound)
{
    const qint64 bob = fake.server->state().addAccount(QStringLiteral("bobby"), QStringLiteral("pw-bobby-1"));
    ChatHomeState home;
    QStringList found;
    QObject::connect(&home, &ChatHomeState::profileFound, &home, [&](const QString &u) { found << u; });

    // The spaces around the uid have to be trimmed before the entry is read. The name in the next
    // call leads to the same account, so both report the same uid.
    ASSERT_TRUE(awaitVoid(home.runAddFriend(QStringLiteral(" %1 ").arg(bob)), 20'000));
    ASSERT_TRUE(awaitVoid(home.runAddFriend(QStringLiteral("bobby")), 20'000));
    EXPECT_EQ(found, (QStringList{QString::number(bob), QString::number(bob)}));

    ASSERT_TRUE(awaitVoid(home.runAddFriend(QStringLiteral("nobody-here")), 20'000));
    // A failed lookup emits no profile, so the count stays at 2 and the snackbar is the only
    // answer the user gets.
    EXPECT_EQ(found.size(), 2);
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("User not found"));
    ASSERT_TRUE(awaitVoid(home.runAddFriend(QStringLiteral("   ")), 20'000));
    EXPECT_EQ(found.size(), 2) << "an empty entry looks nothing up";
}

TEST_F(ChatHomeTest, PullingEitherTabOrItsEmptyTextDownReloadsOnceUntilDone)
{
    const Json two = Json::array({fake::ChatRooms::directEntry(42, QStringLiteral("bob")),
                                  fake::ChatRooms::directEntry(43, QStringLiteral("carol"))});
    const struct {
        const char *view; // the tab's list, wired to the home as the home page wires it
        Json entries;
        const char *shown, *whileLoading;
    } rows[] = {
        {"ChatList { listState: ChatListState { } ", two, "chatListView", "pullRefreshIndicator"},
        // An empty chat list shows its skeleton rows while it loads.
        {"ChatList { listState: ChatListState { } ", Json::array(), "chatListEmpty", "chatListSkeleton"},
        {"ContactsList { ", Json::array(), "contactsEmpty", "pullRefreshIndicator"},
    };
    for (const auto &row : rows) {
        // Two of the rows share the same view text, so the entries are added to tell them apart in
        // a failure message.
        SCOPED_TRACE(std::string(row.view) + json::dump(row.entries).toStdString());
        serveRooms(row.entries);
        QmlHarness h(QmlHarness::Animations::Off);
        h.view().resize(400, 600);
        // The row's view text opens an element without closing it. The shared bindings are added
        // inside it, and the last two braces close the element and the Item around it.
        ASSERT_TRUE(h.loadText(QByteArray("import QtQuick\nimport Pellmar.screens.chat\nimport Pellmar.screens.social\n"
                                          "Item { width: 400; height: 600\n"
                                          "readonly property ChatHomeState home: homeState\n"
                                          "ChatHomeState { id: homeState }\n")
                               + row.view
                               + "anchors.fill: parent; refreshing: homeState.refreshing; "
                                 "onRefresh: homeState.pullRefresh() } }"))
            << h.errors().toStdString();
        // A QML id cannot be reached from C++, so the root exposes the home through a property.
        // The pointer belongs to the QML scene and is valid only as long as the harness.
        auto *home = h.root()->property("home").value<ChatHomeState *>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(h.findVisible(QString::fromLatin1(row.shown)), nullptr);
        // Counted after the list was served and the page was built, so just the requests caused by
        // pulling are left in the difference.
        const int before = fake.server->count(QStringLiteral("/chat/list"));
        // The answer has to stay away longer than the second pull takes. Each pull waits 11 times
        // 10 ms, about 110 ms, which fits into 400 ms.
        chats().delayChatList(400);
        const auto pull = [&] {
            QWindow *w = &h.view();
            QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
            // Ten moves of 30 pixels take the pointer from y = 100 to y = 400. The steps make it a
            // drag that the list can follow, where a single jump might not be taken for one.
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(w, QPoint(200, 100 + 30 * step), 10);
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 400), 10);
        };
        pull();
        ASSERT_TRUE(waitUntil([&] { return home->refreshing(); }));
        EXPECT_NE(h.findVisible(QString::fromLatin1(row.whileLoading)), nullptr);
        pull(); // a second pull while the first runs asks nothing more
        ASSERT_TRUE(waitUntil([&] { return !home->refreshing(); }, 20'000));
        // Two pulls, one request: the second found a refresh running and was dropped, not queued
        // for later.
        EXPECT_EQ(fake.server->count(QStringLiteral("/chat/list")), before + 1);
        // The fake server is shared by all rows, so the delay would otherwise slow the next row's
        // serveRooms().
        chats().delayChatList(0);
    }
}

} // namespace
} // namespace pm::test
