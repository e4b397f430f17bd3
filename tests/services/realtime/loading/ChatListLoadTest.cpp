// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingFixture.h"

namespace pm::test {
namespace {

using ChatListLoadTest = LoadingTest;

// Drives the chat-list load against a fake server, after a table check of room keys. A test sets
// the entries the server will answer with, signs in through attach() or repeats the request
// through load(), then reads rooms, contacts, preferences and log lines back from the one shared
// data service. The entries have to be set before attach(), which already waits for a first load.
// Later steps in a test build on what earlier loads left behind. Entries start from a plain one
// whose fields are overwritten one by one, so a null given here replaces the old value too.
Json with(Json entry, const Json &changes)
{
    entry.update(changes);
    return entry;
}

TEST(RoomKeyTest, OnlyALetterOfOursAndDigitsPass)
{
    struct Case {
        const char *key;
        bool valid;
    };
    // The limit is on length, not on value: eighteen digits pass and nineteen fail, although this
    // nineteen-digit number would still fit a qint64. The full-width digits are there because
    // QChar::isDigit() alone would accept them. "U0" passes, so zero is no special case for the
    // key check.
    const Case cases[] = {{"U42", true},
                          {"G7", true},
                          {"U0", true},
                          {"U", false},
                          {"G-5", false},
                          {"u42", false},
                          {"X42", false},
                          {"42", false},
                          {"U4 2", false},
                          {"U42/", false},
                          {"G../a", false},
                          {"U１２", false},
                          {"U1234567890123456789", false},
                          {"U123456789012345678", true},
                          {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isValidRoomKey(QString::fromUtf8(c.key)), c.valid) << c.key;
}

TEST_F(ChatListLoadTest, TheListFollowsTheServersEntriesByItsRules)
{
    // Seven entries go in and three rooms come out. Most entries bend one rule, so a failure below
    // points at the entry that caused it. Carol is listed but is no friend, and the group is
    // marked as a friend yet must not become a contact.
    const Json entries = Json::array({
        fake::ChatRooms::directEntry(uid, QStringLiteral("me")), // own room: never listed
        with(fake::ChatRooms::directEntry(5, QStringLiteral("bob"), 2),
             {{"alias", "  Bobby  "},
              {"avatar", "/avatars/5.png"},
              {"last_content", "hi"},
              {"last_deleted", true},
              {"last_time", 1767225600.5},
              {"last_mid", 901},
              {"last_seq", 12}}),
        with(fake::ChatRooms::directEntry(6, QStringLiteral("carol")),
             {{"alias", "   "}, {"is_friend", false}, {"last_content", "see you"}}),
        with(fake::ChatRooms::directEntry(3, QStringLiteral("odd")), {{"partner_uid", -3}}), // direct, negative
        with(fake::ChatRooms::groupEntry(3, QStringLiteral("crew")), {{"is_friend", true}}),
        with(fake::ChatRooms::directEntry(8, QStringLiteral("bad key")), {{"room_id", "U8/../x"}}),
        with(fake::ChatRooms::directEntry(9, QStringLiteral("unreadable")), {{"unread_count", "many"}}),
    });
    chats().setChatList(uid, entries);
    attach();

    // Carol's entry came before the group's, so G3 ahead of U6 shows that the server's order is
    // not what decides a tie.
    EXPECT_EQ(roomKeys(), (QStringList{"U5", "G3", "U6"})); // newest first, then by key
    // The pointer leads into the service's current room list, so it is used only before the second
    // load() replaces that list.
    const ChatRoomSummary *bob = listed(QStringLiteral("U5"));
    ASSERT_TRUE(bob);
    // The alias is trimmed before use. Carol's alias is only spaces, which counts as none, so her
    // name below falls back to the username.
    EXPECT_EQ(bob->name, QStringLiteral("Bobby"));
    // A path that starts at the server's root gets the base URL put in front.
    EXPECT_EQ(bob->avatarUrl, base() + QStringLiteral("/avatars/5.png"));
    EXPECT_EQ(bob->lastText, QString()); // recalled: no preview
    // The server sends seconds with a fraction and the client keeps whole milliseconds:
    // 1767225600.5 becomes 1767225600500, so the half second survives.
    EXPECT_EQ(bob->lastTimeMs, 1'767'225'600'500);
    EXPECT_EQ(bob->lastMid, 901);
    EXPECT_EQ(bob->lastSeq, 12);
    EXPECT_EQ(bob->unreadCount, 2);
    EXPECT_EQ(data().roomLastSeq(QStringLiteral("U5")), 12);
    // No last_seq was set on carol's entry, and that reads as 0.
    EXPECT_EQ(data().roomLastSeq(QStringLiteral("U6")), 0);
    EXPECT_EQ(listed(QStringLiteral("U6"))->name, QStringLiteral("carol"));
    EXPECT_EQ(listed(QStringLiteral("U6"))->lastText, QStringLiteral("see you"));
    EXPECT_EQ(listed(QStringLiteral("G3"))->type, ChatType::group);

    // Friends with a direct room only; named as the list is.
    ASSERT_EQ(data().contacts().size(), 1);
    EXPECT_EQ(data().contacts().first(), (ContactEntry{QStringLiteral("U5"), QStringLiteral("Bobby"), bob->avatarUrl}));
    const auto placeholder = data().profileFor(QStringLiteral("U5"));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->username, QStringLiteral("bob"));
    EXPECT_EQ(placeholder->stat, QStringLiteral("user"));

    // What did not read is logged, and the rest of the list still came.
    EXPECT_EQ(
        countLoggedStartingWith(LogLevel::Warning, QStringLiteral("queryChatList: skipped an entry with the room key")),
        1);
    EXPECT_EQ(countLogged(LogLevel::Warning, QStringLiteral("queryChatList: skipped an entry that does not read")), 1);
    EXPECT_EQ(
        countLogged(LogLevel::Info, QStringLiteral("ChatDataService.loadContactsAndRooms: loaded 3 rooms, 1 contacts")),
        1);
    EXPECT_FALSE(data().isLoadingRooms());

    // A later list replaces this one: rooms it no longer has go, previews it lacks stay.
    chats().setChatList(uid,
                        Json::array({with(fake::ChatRooms::directEntry(6, QStringLiteral("carol")),
                                          {{"last_content", nullptr}, {"last_time", nullptr}})}));
    load();
    EXPECT_EQ(roomKeys(), QStringList{"U6"});
    EXPECT_EQ(listed(QStringLiteral("U6"))->lastText, QStringLiteral("see you"));
    // Still one contact, but another one: bob went with his room, and carol's new entry no longer
    // carries is_friend false.
    EXPECT_EQ(data().contacts().size(), 1);
}

TEST_F(ChatListLoadTest, UnreadCountsKeepWhatArrivedWhileTheRequestRan)
{
    chats().setChatList(uid,
                        Json::array({fake::ChatRooms::directEntry(5, QStringLiteral("bob"), 2),
                                     fake::ChatRooms::directEntry(6, QStringLiteral("carol"), 1)}));
    attach();
    // This 2 is the baseline the later sum depends on.
    ASSERT_EQ(listed(QStringLiteral("U5"))->unreadCount, 2);

    // Two messages come in for bob while the list is on its way; the server counted one of them.
    chats().setChatList(uid,
                        Json::array({fake::ChatRooms::directEntry(5, QStringLiteral("bob"), 3),
                                     fake::ChatRooms::directEntry(6, QStringLiteral("carol"), 0)}));
    // The hook runs while the request is under way, after the load has noted the counts it started
    // with.
    chats().onChatListRequest([] {
        // Works on a copy and hands the whole list back with the contacts unchanged, so only bob's
        // count differs.
        QList<ChatRoomSummary> rooms = data().rooms();
        for (ChatRoomSummary &r : rooms) {
            if (r.key == QLatin1String("U5"))
                r.unreadCount = 4;
        }
        data().replaceRoomList(rooms, data().contacts());
    });
    load();
    // The server's count plus what was added locally during the request: 3 + (4 - 2) = 5.
    EXPECT_EQ(listed(QStringLiteral("U5"))->unreadCount, 5);
    // Nothing was added for carol meanwhile, so her sum is 0 + (1 - 1) = 0 and the old 1 does not
    // linger.
    EXPECT_EQ(listed(QStringLiteral("U6"))->unreadCount, 0); // read elsewhere: the server's count holds
}

TEST_F(ChatListLoadTest, CallsDuringALoadShareIt)
{
    chats().setChatList(uid, Json::array({fake::ChatRooms::directEntry(5, QStringLiteral("bob"))}));
    attach();
    // Taken after attach(), whose own load has already asked the server.
    const qsizetype before = chats().chatListCalls().size();
    // Neither task is awaited yet. A QCoro task runs at once up to its first suspension, so the
    // second call finds the first load still running.
    QCoro::Task<void> first = data().loadContactsAndRooms();
    QCoro::Task<void> second = data().loadContactsAndRooms();
    EXPECT_TRUE(data().isLoadingRooms());
    ASSERT_TRUE(awaitVoid(std::move(first)));
    ASSERT_TRUE(awaitVoid(std::move(second)));
    // Both callers finish, yet only one request went out.
    EXPECT_EQ(chats().chatListCalls().size(), before + 1);
    // Once it ended, the next call asks again.
    load();
    EXPECT_EQ(chats().chatListCalls().size(), before + 2);
}

TEST_F(ChatListLoadTest, AnAnswerForASessionThatEndedIsDropped)
{
    chats().setChatList(uid, Json::array({fake::ChatRooms::directEntry(5, QStringLiteral("bob"), 1)}));
    enum class Then { signOut, otherUser };
    for (const Then then : {Then::signOut, Then::otherUser}) {
        SCOPED_TRACE(int(then));
        int requests = 0;
        // Ends the session from inside the request, so the answer arrives for a user who is no
        // longer signed in. The count matters in the otherUser case: attaching there starts
        // another load, which would enter this hook again and attach once more each time.
        chats().onChatListRequest([&] {
            if (++requests > 1)
                return; // the next session's own load
            if (then == Then::signOut) {
                data().detach();
            } else {
                SessionContext c;
                c.baseUrl = base();
                c.uid = uid + 1;
                data().attach(c);
            }
        });
        attach();
        // attach() waits for a load, but the session started inside the hook may still have its
        // own running.
        ASSERT_TRUE(waitUntil([&] { return !data().isLoadingRooms(); }));
        processEvents();
        // The list was set for uid only, so a room showing up here, even under uid + 1, could only
        // come from the dropped answer.
        EXPECT_TRUE(data().rooms().isEmpty());
        EXPECT_EQ(data().profileFor(QStringLiteral("U5")), std::nullopt);
        // The next pass has to start signed out.
        data().detach();
    }
}

TEST_F(ChatListLoadTest, AFailedListKeepsTheRoomsItHad)
{
    chats().setChatList(uid, Json::array({fake::ChatRooms::directEntry(5, QStringLiteral("bob"), 1)}));
    attach();
    struct Case {
        const char *name;
        fake::SecretReply reply;
        LogLevel level;
        const char *logged;
    };
    // Both a server error and a failed HTTP status are warnings, while an answer of the wrong
    // shape is an error. An object without "error" is of the wrong shape too, since the list must
    // be an array.
    const Case cases[] = {
        {"error", fake::SecretReply::json({{"error", "busy"}}), LogLevel::Warning, "queryChatList server error: busy"},
        {"object", fake::SecretReply::json({{"rooms", Json::array()}}), LogLevel::Error, "queryChatList parse failed"},
        {"not json", fake::SecretReply::plain("[{"), LogLevel::Error, "queryChatList parse failed"},
        {"http error", fake::SecretReply::plain("down", 500), LogLevel::Warning,
         "ChatDataService.loadContactsAndRooms: /chat/list failed, keeping 1 cached rooms"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases expect the same parse message, so without this the second of them would count
        // 2.
        appLogger().clearRecent();
        chats().scriptChatList(c.reply);
        load();
        EXPECT_EQ(roomKeys(), QStringList{"U5"});
        EXPECT_EQ(listed(QStringLiteral("U5"))->unreadCount, 1);
        EXPECT_EQ(countLogged(c.level, QString::fromUtf8(c.logged)), 1);
        // The loading state ends after a failure as well.
        EXPECT_FALSE(data().isLoadingRooms());
    }
}

TEST_F(ChatListLoadTest, WithoutAPasswordNothingIsAsked)
{
    // Replaces the source set in SetUp(), and must do so before attaching, as that starts the
    // load.
    data().setPasswordSource([] { return std::optional<QString>(); });
    appLogger().clearRecent();
    // Attaches by hand because the fixture's attach() calls the load a second time, which could
    // log the skipped line twice.
    SessionContext c;
    c.baseUrl = base();
    c.uid = uid;
    data().attach(c);
    processEvents();
    EXPECT_TRUE(chats().chatListCalls().isEmpty());
    EXPECT_EQ(countLogged(
                  LogLevel::Warning,
                  QStringLiteral("ChatDataService.loadContactsAndRooms: skipped (uid=%1, hasPassword=false)").arg(uid)),
              1);
    EXPECT_FALSE(data().isLoadingRooms());
}

TEST_F(ChatListLoadTest, APinAloneKeepsTheOtherPreferencesAndTheRecordIsWrittenOnlyOnChange)
{
    // Stored before: one room's preferences, a member that is no room, then one that does not read.
    prefs()->setValue(prefsKey(),
                      QStringLiteral(R"({"U5":{"isPinned":false,"notifyLevel":2,"alias":"Bobby","description":"d"},)"
                                     R"("note":3,"U6":{"isPinned":"yes"},"U7":{"alias":"late"}})"));
    chats().setChatList(
        uid,
        Json::array({with(fake::ChatRooms::directEntry(5, QStringLiteral("bob")), {{"is_pinned", true}}),
                     fake::ChatRooms::directEntry(7, QStringLiteral("dave"))}));
    attach();
    RoomMeta expected;
    // Only the pin comes from the server's entry, over the stored false. The other three values
    // are the stored ones.
    expected.isPinned = true;
    expected.notifyLevel = 2;
    expected.alias = QStringLiteral("Bobby");
    expected.description = QStringLiteral("d");
    EXPECT_EQ(data().roomMeta(QStringLiteral("U5")), expected);
    EXPECT_EQ(data().roomMeta(QStringLiteral("U7")), RoomMeta{}); // after the unreadable member: not read
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("ChatDataService load room preferences failed")), 1);
    EXPECT_TRUE(listed(QStringLiteral("U5"))->isPinned);
    EXPECT_EQ(listed(QStringLiteral("U5"))->name, QStringLiteral("Bobby"));
    EXPECT_EQ(roomKeys().first(), QStringLiteral("U5")); // pinned first
    // Dave's room is listed too, but its preferences are all defaults, so it gets no member. The
    // members that were not read are gone after this write.
    EXPECT_EQ(pref(prefsKey()).toString(),
              QStringLiteral(R"({"U5":{"isPinned":true,"notifyLevel":2,"alias":"Bobby","description":"d"}})"));

    // The same list again changes nothing, so the record is left alone.
    prefs()->setValue(prefsKey(), QStringLiteral("untouched"));
    load();
    EXPECT_EQ(pref(prefsKey()).toString(), QStringLiteral("untouched"));

    // A change of one room writes it, and renames the row and the contact.
    RoomMeta renamed = expected.copyWith(QStringLiteral("  B  "));
    ASSERT_TRUE(awaitVoid(data().updateRoomMeta(QStringLiteral("U5"), renamed, false)));
    EXPECT_EQ(listed(QStringLiteral("U5"))->name, QStringLiteral("B"));
    EXPECT_EQ(data().contacts().first().name, QStringLiteral("B"));
    EXPECT_TRUE(pref(prefsKey()).toString().contains(QStringLiteral(R"("alias":"  B  ")")));

    // A room that goes takes its preferences out of the record.
    ASSERT_TRUE(awaitVoid(data().removeRoom(QStringLiteral("U5"))));
    // The record stays as an empty object; its key is not removed.
    EXPECT_EQ(pref(prefsKey()).toString(), QStringLiteral("{}"));
}

TEST_F(ChatListLoadTest, PreferencesBelongToOneServerAndUser)
{
    // Same server, next uid: if the scope left out the uid, the foreign alias would show up as
    // bob's name.
    const QString other = QStringLiteral("chat_room_prefs_") + ChatDataService::roomPrefsScope(base(), uid + 1);
    prefs()->setValue(other, QStringLiteral(R"({"U5":{"alias":"someone else's"}})"));
    chats().setChatList(uid, Json::array({fake::ChatRooms::directEntry(5, QStringLiteral("bob"))}));
    attach();
    EXPECT_EQ(listed(QStringLiteral("U5"))->name, QStringLiteral("bob"));
    // URL-safe Base64 with its padding, ":" and the uid.
    EXPECT_EQ(ChatDataService::roomPrefsScope(QStringLiteral("http://h:1/?>"), 3),
              QStringLiteral("aHR0cDovL2g6MS8_Pg==:3"));
}

} // namespace
} // namespace pm::test
