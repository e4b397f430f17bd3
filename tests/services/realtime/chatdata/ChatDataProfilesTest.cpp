// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatDataFixture.h"
#include "core/JsonType.h"
#include "services/realtime/GroupInfo.h"

using namespace pm;
using test::awaitVoid;
using test::ChatDataTest;

namespace {

// Checks how user profiles and group details are fetched from the fake server, cached, and written
// into rows, contacts and messages. Setup registers two accounts whose uids the server hands out,
// and the tests count requests by path to prove that lookups are shared or skipped. Requests go
// out when a fetch is called, but answers land only while the event loop runs, so several calls in
// a row, or a sign-out, can be placed before the answer. Tests wait on a task where the call
// returns one and poll the store otherwise.
class ChatDataProfilesTest : public ChatDataTest {
protected:
    void SetUp() override
    {
        // The base setup has to come first, because it creates the server the accounts are added
        // to.
        ChatDataTest::SetUp();
        alice = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("pw"));
        bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw"));
    }
    [[nodiscard]] int lookups(qint64 uid) const
    {
        return server->count(QStringLiteral("/auth/uid/") + QString::number(uid));
    }
    void addGroup(const char *gid, const fake::Json &group)
    {
        server->state().table(QStringLiteral("groups"))[gid] = group;
    }
    [[nodiscard]] QString userAvatar(qint64 uid) const
    {
        return base() + QStringLiteral("/avatar/get_avatar/user/%1?v=0").arg(uid);
    }

    qint64 alice = 0;
    qint64 bob = 0;
};

// The flag is set once the awaited call has finished, so it tells when this waiter was resumed.
// The bool must outlive the task, which keeps only the pointer.
QCoro::Task<void> ensureThenMark(qint64 uid, bool *done)
{
    co_await ChatDataService::instance().ensureUserProfile(uid);
    *done = true;
}

} // namespace

TEST_F(ChatDataProfilesTest, ConcurrentFetchesOfOneUserSendOneRequestAndPatchItsRoom)
{
    const QString key = userRoomKey(alice);
    const QString group = QStringLiteral("G9");
    // The row starts out named by its key and the contact as "?", so both must visibly change when
    // the profile arrives.
    data().replaceRoomList({room(key, 1)}, {{key, QStringLiteral("?"), {}}});
    data().replaceRoomMetas({{key, aliased(QStringLiteral("Ally"))}});
    // Message 3 is bob's but quotes alice, so it needs two profiles: bob's for the sender and
    // alice's for the quote.
    ChatMessageData quoting = message("3", 3, {}, bob).data();
    quoting.quotePreview = quoteOf(1, alice);
    const ChatMessageList list{message("1", 1, {}, alice), message("2", 2, {}, test::kMe), ChatMessage(quoting),
                               message("4", 4, {}, 0)};
    data().putRoomMessages(group, list);
    int roomCalls = 0, changes = 0;
    data().addRoomListener(group, [&] { ++roomCalls; });
    data().addListener([&] { ++changes; });
    processEvents();
    // Registering and filling the room may have queued notices; they are drained and dropped from
    // the count before the fetches begin.
    changes = 0;

    data().fetchMissingSenderProfiles(list, group); // alice and bob, not the user nor uid 0
    // Asks for alice a second time while her first request is still open; the repeated list below
    // does so a third time. None of these may add a request, which the counts of 1 prove.
    data().fetchProfileIfMissing(key, group);
    data().fetchMissingSenderProfiles(list, group);
    EXPECT_TRUE(data().isProfileFetchRunning(key));
    ASSERT_TRUE(test::waitUntil([&] { return data().profileFor(key) && data().profileFor(userRoomKey(bob)); }));
    EXPECT_EQ(lookups(alice), 1);
    EXPECT_EQ(lookups(bob), 1);
    EXPECT_EQ(lookups(test::kMe) + lookups(0), 0);
    EXPECT_FALSE(data().isProfileFetchRunning(key));
    // The same profile answers to the bare uid as well as to the room key used above.
    EXPECT_EQ(data().profileFor(QString::number(alice))->username, u"alice");

    // The row and the contact take the alias over the name, with the avatar.
    EXPECT_EQ(listed(key)->name, u"Ally");
    EXPECT_EQ(listed(key)->avatarUrl, userAvatar(alice));
    EXPECT_EQ(data().contacts().first(), (ContactEntry{key, QStringLiteral("Ally"), userAvatar(alice)}));
    // The room they were asked for gets the sender data, the quote its name.
    const ChatMessageList patched = data().messagesFor(group);
    EXPECT_EQ(patched[0].senderName(), QStringLiteral("alice"));
    EXPECT_EQ(patched[0].senderAvatar(), userAvatar(alice));
    // The user's own message gets no sender name, as no profile was looked up for uid 7.
    EXPECT_EQ(patched[1].senderName(), std::nullopt);
    EXPECT_EQ(patched[2].quotePreview()->senderName, QStringLiteral("alice"));
    EXPECT_EQ(patched[2].senderName(), QStringLiteral("bob"));
    EXPECT_GE(roomCalls, 1);
    // The patched messages reach the database as well, so it is polled until they show. Message 1
    // is the only one alice sent, so this expects it at the end of the stored list.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto kept = stored(group);
        return !kept.isEmpty() && kept.last().senderName() == QStringLiteral("alice");
    }));
    processEvents();
    // Two profiles arrive, in one turn or in two, so the exact number of notices is left open.
    EXPECT_GE(changes, 1);

    // Cached now: no further request.
    data().fetchProfileIfMissing(key);
    EXPECT_FALSE(data().isProfileFetchRunning(key));
}

TEST_F(ChatDataProfilesTest, WaitersOfOneEnsuredProfileShareItsRequest)
{
    bool firstDone = false, secondDone = false;
    // Both tasks start before the event loop runs, so the second finds the first one's request
    // still open and waits on it.
    auto first = ensureThenMark(bob, &firstDone);
    auto second = ensureThenMark(bob, &secondDone);
    ASSERT_TRUE(test::waitUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(lookups(bob), 1);
    EXPECT_EQ(data().profileFor(userRoomKey(bob))->username, u"bob");
    // The profile is cached by now and a negative uid has no user; both tasks must still finish,
    // and bob's count stays at 1.
    ASSERT_TRUE(awaitVoid(data().ensureUserProfile(bob)));
    ASSERT_TRUE(awaitVoid(data().ensureUserProfile(-1)));
    EXPECT_EQ(lookups(bob), 1);

    // An unknown user: nothing cached, and the next ask tries again.
    ASSERT_TRUE(awaitVoid(data().ensureUserProfile(999)));
    ASSERT_TRUE(awaitVoid(data().ensureUserProfile(999)));
    // A failed lookup leaves no trace in the cache, so two asks in a row make two requests, unlike
    // bob's.
    EXPECT_EQ(lookups(999), 2);
    EXPECT_FALSE(data().profileFor(QStringLiteral("U999")));
}

// Runs six rounds: each of three kinds of fetch, overtaken once by a sign-out and once by another
// user signing in. An answer belonging to the earlier session must change neither the profile
// cache nor the row names of the session that follows.
TEST_F(ChatDataProfilesTest, AnswersThatArriveAfterASignOutOrAnotherSignInAreDropped)
{
    addGroup("5", {{"name", "crew"}});
    const QString groupKey = QStringLiteral("G5");
    enum class Then { signOut, otherUser };
    enum class Fetch { background, ensured, group };
    for (const Then then : {Then::signOut, Then::otherUser}) {
        for (const Fetch fetch : {Fetch::background, Fetch::ensured, Fetch::group}) {
            // The trace number names the round: tens for what happened, units for the fetch. For
            // example, 12 is another user signing in during a group refresh.
            SCOPED_TRACE(int(then) * 10 + int(fetch));
            data().attach(context(test::kMe));
            data().replaceRoomList({room(userRoomKey(alice)), room(groupKey)}, {});
            // Clearing the server log per round lets the total of one request below speak for this
            // round alone.
            server->clearLog();
            // Holds the task of the two fetches that return one. The background fetch returns
            // none, so its round polls the running flag instead.
            std::optional<QCoro::Task<void>> waited;
            if (fetch == Fetch::background)
                data().fetchProfileIfMissing(userRoomKey(alice));
            else if (fetch == Fetch::ensured)
                waited.emplace(data().ensureUserProfile(alice));
            else
                waited.emplace(data().refreshGroupRoom(groupKey));
            // The request is on its way; the answer comes only once the loop runs.
            if (then == Then::signOut)
                data().detach();
            else
                data().attach(context(8));
            // Puts the rows back after the session change; without them a late answer would find
            // nothing to rename and the name checks would prove nothing.
            data().replaceRoomList({room(userRoomKey(alice)), room(groupKey)}, {});
            if (waited)
                ASSERT_TRUE(awaitVoid(std::move(*waited)));
            else
                ASSERT_TRUE(test::waitUntil([&] { return !data().isProfileFetchRunning(userRoomKey(alice)); }));
            EXPECT_EQ(server->requests().size(), 1);
            // Exactly one request was sent, so an empty cache here means its answer was discarded,
            // not that nobody asked.
            EXPECT_EQ(data().profileCount(), 0);
            EXPECT_EQ(listed(userRoomKey(alice))->name, userRoomKey(alice));
            EXPECT_EQ(listed(groupKey)->name, groupKey);
        }
    }
}

TEST_F(ChatDataProfilesTest, GroupInfoNamesAGroupRoomOnce)
{
    addGroup("5", {{"name", "crew"}, {"creator", alice}, {"members", "[1, 2]"}});
    addGroup("6", {{"name", ""}});
    // G7 is listed but never added on the server, so its lookup takes the 404 path, while G6
    // exists with an empty name.
    data().replaceRoomList({room("G5"), room("G6"), room("G7")}, {});
    int changes = 0;
    data().addListener([&] { ++changes; });
    processEvents();
    changes = 0;

    ASSERT_TRUE(awaitVoid(data().fetchGroupInfo(QStringLiteral("5"))));
    const auto crew = data().profileFor(QStringLiteral("G5"));
    ASSERT_TRUE(crew);
    EXPECT_EQ(crew->username, u"crew");
    EXPECT_EQ(crew->stat, u"group");
    // A group's profile carries the full room key as its uid, not the bare "5" it was asked for
    // with.
    EXPECT_EQ(crew->uid, u"G5");
    const QString avatar = base() + QStringLiteral("/avatar/get_avatar/group/5");
    EXPECT_EQ(listed("G5")->name, u"crew");
    EXPECT_EQ(listed("G5")->avatarUrl, avatar);
    processEvents();
    // Caching the profile and renaming the row lead to a single merged notice.
    EXPECT_EQ(changes, 1);

    // Named already: not asked again. Unnamed, unknown (404) or not a group: nothing changes.
    ASSERT_TRUE(awaitVoid(data().refreshGroupRoom(QStringLiteral("G5"))));
    ASSERT_TRUE(awaitVoid(data().refreshGroupRoom(QStringLiteral("G6"))));
    ASSERT_TRUE(awaitVoid(data().refreshGroupRoom(QStringLiteral("G7"))));
    ASSERT_TRUE(awaitVoid(data().refreshGroupRoom(QStringLiteral("U5"))));
    // The one request is from the direct fetch above; the refresh found a name and sent nothing.
    EXPECT_EQ(server->count(QStringLiteral("/group/group_info/5")), 1);
    EXPECT_EQ(server->count(QStringLiteral("/group/group_info/6")), 1);
    EXPECT_FALSE(data().profileFor(QStringLiteral("G6")));
    // An empty name counts as no name: the room was asked for, but it gets no profile and its row
    // keeps showing the key.
    EXPECT_EQ(listed("G6")->name, u"G6");
    EXPECT_EQ(listed("G7")->name, u"G7");
    EXPECT_EQ(test::countLogged(LogLevel::Error, QStringLiteral("ChatDataService fetch group info failed for G7")), 1);
}

TEST_F(ChatDataProfilesTest, GroupInfoRowIsReadByPosition)
{
    const auto read = [](const char *body) { return api::readGroupInfo(QByteArray(body)); };
    // Position 3 holds the members as JSON text inside a string, and position 4 is skipped, so the
    // hint is read from position 5 and the last flag from position 8. Nine positions are the
    // minimum.
    const auto full = read(R"([12, 7, "crew", "[3, \"x\", 4.0]", "ignored", "hi", "about", true, false])");
    ASSERT_EQ(full.size(), 1);
    EXPECT_EQ(full.first(),
              (Json{{"gid", 12},
                    {"creater", 7},
                    {"groupname", "crew"},
                    {"members", Json::array({3, "x", 4})},
                    {"enter_hint", "hi"},
                    {"introduction", "about"},
                    {"allow_direct_join", true},
                    {"require_review", false}}));
    struct Members {
        const char *row;
        Json members;
    };
    // Members may also come as a real array, where 6.9 is cut to 6. Text that doesn't parse, or an
    // object, gives an empty list, and the group itself is still read.
    const Members members[] = {{R"([1, 2, "n", [5, 6.9], 0, "", "", true, true])", Json::array({5, 6})},
                               {R"([1, 2, "n", "not a list", 0, "", "", true, true])", Json::array()},
                               {R"([1, 2, "n", {"a": 1}, 0, "", "", true, true])", Json::array()}};
    for (const Members &m : members)
        EXPECT_EQ(read(m.row).first().at("members"), m.members) << m.row;
    // Eight positions, or no array: no group.
    EXPECT_TRUE(read(R"([1, 2, "n", [], 0, "", "", true])").isEmpty());
    EXPECT_TRUE(read(R"({"gid": 1})").isEmpty());
    // Well-formed JSON of the wrong shape gives an empty result, but a body that is not JSON at
    // all throws, so callers must handle both.
    EXPECT_THROW(read("<html>"), std::runtime_error);
}

TEST_F(ChatDataProfilesTest, NamesComeFromCachedProfiles)
{
    UserProfile lower;
    // The uid is given bare, without the "U" of a room key; lookups by number must still find it.
    lower.uid = QStringLiteral("42");
    lower.username = QStringLiteral("alice");
    lower.avatar = QStringLiteral("https://x/a");
    data().cacheProfile(
        ChatDataService::placeholderProfile(QStringLiteral("G1"), QStringLiteral("crew"), QStringLiteral("group"), {}));
    data().cacheProfile(lower);

    EXPECT_EQ(data().displayNameForUid(42), u"alice");
    // With no profile cached for 43, the name falls back to "User" and the number.
    EXPECT_EQ(data().displayNameForUid(43), u"User 43");
    // Usernames match regardless of case, and groups are found the same way as users.
    EXPECT_EQ(data().findProfileByUsername(QStringLiteral("ALICE"))->uid, u"42");
    EXPECT_EQ(data().findProfileByUsername(QStringLiteral("Crew"))->uid, u"G1");
    EXPECT_FALSE(data().findProfileByUsername(QStringLiteral("carol")));

    ChatMessageData named = message("1", 1, {}, 42).data();
    named.senderName = QStringLiteral("Alice Old");
    ChatMessageData quoting = message("2", 2, {}, 43).data();
    quoting.quotePreview = quoteOf(1, 42);
    const ChatMessageList filled = data().fillSenderInfo(
        {ChatMessage(named), ChatMessage(quoting), message("3", 3, {}, std::nullopt)});
    // A name already on the message wins over the cached one, while the missing avatar is filled
    // in from the same profile.
    EXPECT_EQ(filled[0].senderName(), QStringLiteral("Alice Old"));
    EXPECT_EQ(filled[0].senderAvatar(), QStringLiteral("https://x/a?v=0"));
    // The sender and the quote are filled independently: 43 has no profile and stays unnamed, yet
    // the quoted 42 gets its name.
    EXPECT_EQ(filled[1].senderName(), std::nullopt);
    EXPECT_EQ(filled[1].quotePreview()->senderName, QStringLiteral("alice"));
    EXPECT_EQ(filled[2].senderName(), std::nullopt);
}
