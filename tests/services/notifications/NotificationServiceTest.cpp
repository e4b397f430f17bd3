// SPDX-License-Identifier: GPL-3.0-or-later
// The inbox against the fake server's /notification/ endpoints and its socket pushes.
#include "InboxFixture.h"
#include "services/api/NotificationLocalStore.h"
#include "services/realtime/ChatDataService.h"

#include <QSignalSpy>

namespace pm::test {
namespace {

// Checks the inbox's list, unread count, paging and cache against a fake server. Entries filed
// before the inbox starts come with its first fetch, while those filed with the socket signed in
// arrive as pushes; refresh, polling and loadOlder bring the rest. Several tests replace a server
// route to make it fail or to cap its reply. Where nothing should happen, a later marker entry or
// a count of requests shows that the inbox had its chance to act.
class NotificationServiceTest : public InboxTest {};

TEST_F(NotificationServiceTest, APushIsFiledNewestFirstCountedAndPresentedOnceAndARepeatChangesNothing)
{
    file(QStringLiteral("friend.request"), QStringLiteral("old"));
    startSignedIn();
    ASSERT_EQ(contents(), QStringList{QStringLiteral("old")});
    EXPECT_EQ(inbox().unreadCount(), 1);
    EXPECT_TRUE(PresentedNotifications::list().isEmpty()); // a fetch presents nothing but punishments

    QSignalSpy changed(&inbox(), &NotificationService::changed);
    // file returns the entry as the server stored it, which lets the test push exactly the same
    // one again below.
    const Json pushed = file(QStringLiteral("forum.post.mentioned"), QStringLiteral("new"), QStringLiteral("U8"),
                             Json{{"fid", 3}, {"pid", 8}});
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 2; }, 20'000));
    EXPECT_EQ(contents(), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
    EXPECT_EQ(inbox().unreadCount(), 2);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(PresentedNotifications::list().size(), 1);
    // The route is built from the entry's meta: fid 3 and pid 8 give /forum/3/post/8.
    EXPECT_EQ(PresentedNotifications::list().first().route, QStringLiteral("/forum/3/post/8"));
    EXPECT_EQ(PresentedNotifications::list().first().kind, QStringLiteral("forum.post.mentioned"));

    // The same entry again, then a marker: only the marker arrives.
    ASSERT_EQ(rt().push(uid(), Json{{"type", "NOTIFICATION.NEW"}, {"notification", pushed}}), 1);
    file(QStringLiteral("friend.request"), QStringLiteral("marker"));
    // The marker was pushed after the repeat over the same socket, so once it is listed the repeat
    // has been handled as well.
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 3; }, 20'000));
    processEvents();
    EXPECT_EQ(contents(), (QStringList{QStringLiteral("marker"), QStringLiteral("new"), QStringLiteral("old")}));
    EXPECT_EQ(inbox().unreadCount(), 3);
    // The pushed entry and the marker were presented; "old" came with the fetch, and the repeat
    // added nothing.
    EXPECT_EQ(PresentedNotifications::list().size(), 2);
}

TEST_F(NotificationServiceTest, PacketsThatDoNotReadAreDropped)
{
    startSignedIn();
    // The event is a number where text is expected. The marker that follows shows that the bad
    // packet neither counts nor stops later ones.
    ASSERT_EQ(rt().push(uid(), Json{{"type", "NOTIFICATION.NEW"}, {"notification", {{"info", {{"event", 5}}}}}}), 1);
    file(QStringLiteral("friend.request"), QStringLiteral("marker"));
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 1; }, 20'000));
    EXPECT_EQ(contents(), QStringList{QStringLiteral("marker")});
    EXPECT_EQ(inbox().unreadCount(), 1);
}

TEST_F(NotificationServiceTest, PollingRunsExactlyWhileTheSocketIsSignedOutWithOneCatchUpPerReAuth)
{
    startSignedIn();
    EXPECT_FALSE(inbox().isPolling());
    EXPECT_TRUE(inbox().isSocketAttached());
    EXPECT_TRUE(inbox().isSocketAuthenticated());
    // Drops the lines of the first sign-in, so the counts below cover only this loss and return of
    // the connection.
    appLogger().clearRecent();
    const auto lines = [](const char *text) { return countLogged(LogLevel::Info, QString::fromLatin1(text)); };

    // No network: the socket waits, the inbox polls every 30 s.
    network->set({});
    rt().dropAll();
    ASSERT_TRUE(waitUntil([] { return !socket().isAuthenticated(); }, 20'000));
    EXPECT_TRUE(inbox().isPolling());
    EXPECT_FALSE(inbox().isSocketAuthenticated());
    EXPECT_EQ(lines("NotificationService: WS offline, polling resumed"), 1);
    const qsizetype before = listQueries();
    for (int tick = 1; tick <= 3; ++tick) {
        advance(NotificationService::kPollIntervalMs);
        // listQueries adds up full and incremental fetches, so either kind counts as the poll.
        // Waiting for it to end lets the next tick start its own.
        ASSERT_TRUE(waitUntil([&] { return listQueries() == before + tick && !inbox().isLoading(); }, 20'000));
    }
    // Still one line after three polls: it marks the switch to polling, not each tick.
    EXPECT_EQ(lines("NotificationService: WS offline, polling resumed"), 1);

    network->set({platform::ConnectionKind::Ethernet});
    ASSERT_TRUE(reconnect());
    ASSERT_TRUE(idle());
    EXPECT_FALSE(inbox().isPolling());
    EXPECT_EQ(lines("NotificationService: WS authenticated, polling paused"), 1);
    EXPECT_EQ(lines("NotificationService: WS re-authenticated, catching up"), 1);
    // Three polls and one catch-up fetch make four.
    ASSERT_TRUE(waitUntil([&] { return listQueries() == before + 4 && !inbox().isLoading(); }, 20'000));
    advance(3 * NotificationService::kPollIntervalMs);
    processEvents();
    EXPECT_EQ(listQueries(), before + 4); // signed in: no polls
}

// A full reply that reaches 500 entries is taken as possibly cut off, so hasMore is set; one entry
// fewer means that the server had nothing left.
TEST_F(NotificationServiceTest, AFullReplyOf500MayHaveMoreAndOneOf499HasNot)
{
    fileMany(500);
    startSignedIn();
    EXPECT_EQ(inbox().notifications().size(), 500);
    EXPECT_TRUE(inbox().hasMore());
    // Removes the oldest entry straight from the server's state, without telling the inbox. The
    // refresh then replaces the list instead of adding to it, which is why the size falls to 499.
    serverInbox().erase(serverInbox().begin());
    ASSERT_TRUE(awaitVoid(inbox().refresh(), 20'000));
    EXPECT_EQ(inbox().notifications().size(), 499);
    EXPECT_FALSE(inbox().hasMore());
}

TEST_F(NotificationServiceTest, AnIncrementalFetchKeepsTheNewest300)
{
    fileMany(10, QStringLiteral("first"));
    startSignedIn();
    ASSERT_EQ(inbox().notifications().size(), 10);
    socket().disconnect(); // polling from now on; the server's pushes go nowhere
    ASSERT_TRUE(waitUntil([] { return inbox().isPolling(); }));
    // The server now holds 10 + 310 = 320 entries. Keeping the newest 300 drops all ten "first"
    // ones and later0 to later9, so the list ends with later10.
    fileMany(310, QStringLiteral("later"));
    const qsizetype after = requests("/notification/query_after");
    advance(NotificationService::kPollIntervalMs);
    // The inbox already has entries, so the poll asks only for what came after them, and exactly
    // one such request is expected.
    ASSERT_TRUE(
        waitUntil([&] { return requests("/notification/query_after") == after + 1 && !inbox().isLoading(); }, 20'000));
    ASSERT_EQ(inbox().notifications().size(), 300);
    EXPECT_EQ(inbox().notifications().first().content, QStringLiteral("later309"));
    EXPECT_EQ(inbox().notifications().last().content, QStringLiteral("later10"));
    EXPECT_TRUE(std::is_sorted(inbox().notifications().cbegin(), inbox().notifications().cend(),
                               [](const auto &a, const auto &b) { return a.timeStamp > b.timeStamp; }));
    // The cut to 300 applies to the list only; the unread count still includes the 20 entries that
    // are no longer in it.
    EXPECT_EQ(inbox().unreadCount(), 320); // the server's count
}

TEST_F(NotificationServiceTest, EachScopeShowsItsOwnCacheAndTheSameSnapshotLeavesTheInboxAsItWas)
{
    fileMany(3);
    ASSERT_TRUE(connectNow());
    const SessionContext first = session();
    startInbox(first);
    // The cache is saved after a delay, so the clock has to pass it before the scopes change and
    // the cache is read back.
    advance(NotificationService::kSaveDelayMs); // the cache is written
    ASSERT_EQ(NotificationLocalStore::instance().load(first.baseUrl, first.uid).size(), 3);

    // Another server's scope while the server fails: its own (empty) cache, not the first one's.
    bool failing = true;
    // The route holds a reference to the local flag, so setting it to false later makes the same
    // route answer properly. Entries are stored oldest first and sent in reverse, newest first.
    fake.server->secretRoute(QStringLiteral("/notification/query_all"), [this, &failing](const fake::SecretCall &) {
        if (failing)
            return fake::SecretReply::plain("not json");
        Json all = Json::array();
        for (auto it = serverInbox().rbegin(); it != serverInbox().rend(); ++it)
            all.push_back(*it);
        return fake::SecretReply::json(all);
    });
    SessionContext other = first;
    // The same fake server and user under another host name: the base URL alone makes this a
    // different scope.
    other.baseUrl = QStringLiteral("http://localhost:%1").arg(fake.server->httpPort());
    inbox().detach();
    startInbox(other);
    EXPECT_TRUE(inbox().notifications().isEmpty());
    EXPECT_EQ(countLogged(LogLevel::Warning, QStringLiteral("NotificationService: fetch failed, keep local cache")), 1);

    // Back: the first scope's cache shows although the server still fails.
    inbox().detach();
    startInbox(first);
    EXPECT_EQ(inbox().notifications().size(), 3);

    // The server answers again with the same entries under other titles: the same snapshot,
    // so the inbox keeps what it shows.
    failing = false;
    // Changes the titles in the server's own state and nothing else, so the comparison of
    // snapshots has only the titles to overlook.
    for (Json &e : serverInbox())
        e["info"]["title"] = "renamed";
    inbox().detach();
    startInbox(other);
    ASSERT_EQ(inbox().notifications().size(), 3);
    EXPECT_EQ(inbox().notifications().first().title, QStringLiteral("renamed")); // a new scope takes the reply
    inbox().detach();
    // The first scope still has its three cached entries with the old titles. The reply counts as
    // the same snapshot, so the new titles are not taken over, unlike in the other scope.
    startInbox(first);
    ASSERT_EQ(inbox().notifications().size(), 3);
    for (const ServerNotification &n : inbox().notifications())
        EXPECT_EQ(n.title, QStringLiteral("title"));
}

TEST_F(NotificationServiceTest, PunishmentsArePresentedOnceBetweenStops)
{
    file(QStringLiteral("punishment.mute"), QStringLiteral("muted for a day"), QStringLiteral("system"));
    startSignedIn();
    // Looks at the toasts of the app service itself, since a punishment has to get past its
    // suppression to be seen.
    const auto punished = [] {
        return std::count_if(app().toasts().cbegin(), app().toasts().cend(),
                             [](const InAppToast &t) { return t.content.kind == QLatin1String("punishment.mute"); });
    };
    EXPECT_EQ(punished(), 1); // the start's suppression does not hold punishments back
    app().clearAll();
    // A full refresh brings the same punishment again, but it has been presented since the start
    // and stays quiet.
    ASSERT_TRUE(awaitVoid(inbox().refresh(), 20'000));
    EXPECT_EQ(punished(), 0);
    inbox().detach();
    startInbox(); // an incremental fetch: nothing new comes
    EXPECT_EQ(punished(), 0);
    ASSERT_TRUE(awaitVoid(inbox().refresh(), 20'000)); // after a stop it counts as new again
    EXPECT_EQ(punished(), 1);
}

TEST_F(NotificationServiceTest, AnsweredRequestsStayHiddenFromTheInviteViews)
{
    const qint64 bob = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    Json &requestsTable = fake.server->state().table(QStringLiteral("friend_requests"));
    // The request has to exist at the server as well, or accepting it there could not succeed.
    requestsTable = Json::array({Json{{"from", bob}, {"to", uid()}, {"message", "hi"}, {"request_at", 1.0}}});
    const QString sender = QStringLiteral("U%1").arg(bob);
    file(QStringLiteral("friend.request"), QStringLiteral("first ask"), sender);
    file(QStringLiteral("friend.request"), QStringLiteral("second ask"), sender);
    file(QStringLiteral("friend.request"), QStringLiteral("someone else"), QStringLiteral("U99"));
    startSignedIn();
    ASSERT_EQ(inbox().friendNotifications().size(), 3);
    // The list is newest first, so last() is "first ask", and the sender's second request is still
    // open when it is accepted.
    const ServerNotification asked = inbox().friendNotifications().last();
    ASSERT_TRUE(awaitTask(inbox().acceptFriendRequest(asked), 20'000).value_or(false));
    // Of three requests the accepted one is gone and the other from the same sender is hidden,
    // which leaves the one from U99.
    ASSERT_EQ(inbox().friendNotifications().size(), 1);
    EXPECT_EQ(inbox().friendNotifications().first().content, QStringLiteral("someone else"));
    EXPECT_EQ(inbox().inviteNotifications().size(), 1);
    EXPECT_EQ(inbox().notifications().size(), 2); // the answered one went, the sender's other one is hidden
}

TEST_F(NotificationServiceTest, TheNotifyLevelSkipsOnlyEssenceEntries)
{
    RoomMeta quiet;
    quiet.notifyLevel = 1;
    // Set before any entry arrives, because the level of room G5 decides how the essence entry is
    // treated.
    ChatDataService::instance().replaceRoomMetas({{QStringLiteral("G5"), quiet}});
    startSignedIn();
    QSignalSpy essence(&inbox(), &NotificationService::essenceChanges);
    file(QStringLiteral("group.essence.add"), QStringLiteral("featured"), QStringLiteral("U7"), Json{{"gid", 5}});
    // Same group and same quiet level, but another event, so this entry is listed, counted and
    // presented. Coming second, it also shows that the essence entry has been handled.
    file(QStringLiteral("group.invited"), QStringLiteral("invited to 5"), QStringLiteral("U7"), Json{{"gid", 5}});
    ASSERT_TRUE(waitUntil([] { return inbox().notifications().size() == 1; }, 20'000));
    // The skipped entry still reports its group id through the signal, although it is neither
    // listed nor counted.
    ASSERT_EQ(essence.count(), 1);
    EXPECT_EQ(essence.first().first().toLongLong(), 5);
    EXPECT_EQ(contents(), QStringList{QStringLiteral("invited to 5")});
    EXPECT_EQ(PresentedNotifications::list().size(), 1);
    EXPECT_EQ(inbox().unreadCount(), 1);
}

TEST_F(NotificationServiceTest, AFailedDeletePutsTheEntryAndItsCountBack)
{
    file(QStringLiteral("friend.request"), QStringLiteral("keep me"));
    file(QStringLiteral("friend.request"), QStringLiteral("newer"));
    startSignedIn();
    ASSERT_EQ(inbox().unreadCount(), 2);
    fake.server->secretRoute(QStringLiteral("/notification/delete_ids"), [](const fake::SecretCall &) {
        return fake::SecretReply::error(QStringLiteral("INTERNAL"), QStringLiteral("disk full"));
    });
    // The older of the two entries is deleted, so the check also covers that it returns to its
    // place at the end and not to the top.
    const ServerNotification entry = inbox().notifications().last();
    // Records the unread count at each change, because the lowered value is gone again by the time
    // the call ends.
    QList<qint64> seenCounts;
    QObject::connect(&inbox(), &NotificationService::changed, &inbox(),
                     [&seenCounts] { seenCounts << inbox().unreadCount(); });
    EXPECT_FALSE(awaitTask(inbox().deleteNotification(entry), 20'000).value_or(true));
    EXPECT_EQ(contents(), (QStringList{QStringLiteral("newer"), QStringLiteral("keep me")}));
    EXPECT_EQ(inbox().unreadCount(), 2);
    ASSERT_FALSE(seenCounts.isEmpty());
    EXPECT_EQ(seenCounts.first(), 1); // gone at once, back when the server said no
}

TEST_F(NotificationServiceTest, AFailedUnreadCountKeepsTheLastCount)
{
    fileMany(4);
    startSignedIn();
    ASSERT_EQ(inbox().unreadCount(), 4);
    fake.server->secretRoute(QStringLiteral("/notification/unread_count"),
                             [](const fake::SecretCall &) { return fake::SecretReply::plain("{broken"); });
    // The reply does not parse as JSON. The call still finishes, and the count stays at 4 instead
    // of falling to 0.
    ASSERT_TRUE(awaitVoid(inbox().refreshUnreadCount(), 20'000));
    EXPECT_EQ(inbox().unreadCount(), 4);
}

TEST_F(NotificationServiceTest, MarkingReadLowersTheCountOnceAndSendsNothingForReadEntries)
{
    fileMany(6);
    startSignedIn();
    ASSERT_TRUE(awaitTask(inbox().markOneRead(inbox().notifications().first()), 20'000).value_or(false));
    EXPECT_EQ(inbox().unreadCount(), 5);
    EXPECT_TRUE(inbox().notifications().first().readAt.has_value());
    // Taken after the one marking that does reach the server, so any further request would show.
    const qsizetype sent = requests("/notification/mark_read");
    // The entry is read from the inbox again and now has its read time, so the call returns false
    // without asking the server.
    EXPECT_FALSE(awaitTask(inbox().markOneRead(inbox().notifications().first()), 20'000).value_or(true));
    ServerNotification withoutId = inbox().notifications().last();
    // An entry with id 0 is refused before a request is made, although it is still unread.
    withoutId.id = 0;
    EXPECT_FALSE(awaitTask(inbox().markOneRead(withoutId), 20'000).value_or(true));
    EXPECT_EQ(requests("/notification/mark_read"), sent);
}

// The list grows from 500 to 550 with a full page of 50, which keeps hasMore, and then to 560 with
// a page of 10, which clears it.
TEST_F(NotificationServiceTest, OlderPagesOf50KeepHasMoreAndAShortOneEndsIt)
{
    fileMany(560);
    // The server's full reply stops at its newest 500.
    fake.server->secretRoute(QStringLiteral("/notification/query_all"), [this](const fake::SecretCall &) {
        Json newest = Json::array();
        // Walks the stored entries from the newest back and stops at 500, so e0 to e59 can only
        // come through loadOlder.
        for (auto it = serverInbox().rbegin(); it != serverInbox().rend() && newest.size() < 500; ++it)
            newest.push_back(*it);
        return fake::SecretReply::json(newest);
    });
    startSignedIn();
    ASSERT_TRUE(inbox().hasMore());
    EXPECT_TRUE(awaitTask(inbox().loadOlder(), 20'000).value_or(false));
    EXPECT_EQ(inbox().notifications().size(), 550);
    EXPECT_TRUE(inbox().hasMore());
    EXPECT_TRUE(awaitTask(inbox().loadOlder(), 20'000).value_or(false));
    EXPECT_EQ(inbox().notifications().size(), 560);
    EXPECT_FALSE(inbox().hasMore());
    // The oldest entry ends up last, so older pages are added at the end and the order stays
    // newest first.
    EXPECT_EQ(inbox().notifications().last().content, QStringLiteral("e0"));
}

} // namespace
} // namespace pm::test
