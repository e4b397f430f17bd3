// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen's draft, group members, role and enter hint, and the typing, upload and
// send-failure wiring.
#include "ChatDetailFixture.h"
#include "endpoints/GroupMembersEndpoints.h"
#include "screens/chat/SendFailure.h"
#include "services/settings/DraftStore.h"
#include "services/transfer/FileTaskManager.h"
#include "shell/alerts/SnackbarService.h"

#include <QJsonObject>

namespace pm::test {
namespace {

// Drives a ChatDetailState against a fake server and checks what it does around the message list.
// Each test opens a room through the helpers inherited from ChatDetailTest, then uses advance for
// timed behaviour and waitUntil for results that arrive asynchronously. Drafts go through the
// DraftStore singleton, which SetUp attaches to the test's session, so a test can seed or read
// what the screen sees. The account bob exists on the server as well, which gives the group tests
// a second real uid beside the user's own.
class ChatDetailRoomInfoTest : public ChatDetailTest {
protected:
    void SetUp() override
    {
        // The session and the fake server used below belong to the base fixture, so its set-up has
        // to run first.
        ChatDetailTest::SetUp();
        DraftStore::instance().attach(session());
        bob = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    }
    static DraftStore &drafts() { return DraftStore::instance(); }
    static std::optional<QString> draftOf(const QString &room)
    {
        // Two layers can be empty: the outcome of the awaited task and the stored draft itself.
        // Both give nullopt, while a stored draft without a text key gives an empty string.
        const auto values = awaitTask(drafts().loadDraft(DraftStore::kChatScope, room));
        if (!values || !*values)
            return std::nullopt;
        return (*values)->value(QStringLiteral("text")).toString();
    }
    // The helper returns void because ASSERT_TRUE needs it. A failed assertion leaves only this
    // helper; the calling test records the failure and runs on.
    static void storeDraft(const QString &room, const QString &text)
    {
        ASSERT_TRUE(awaitVoid(drafts().saveDraft(DraftStore::kChatScope, room, QJsonObject{{"text", text}})));
    }
    // Takes the first mention candidate as the sign that the members are in. The user's own row
    // gives no candidate, so a group needs at least one other member or the wait runs out after 20
    // s.
    bool waitGroupLoaded(ChatDetailState &state)
    {
        return waitUntil([&] { return !state.mentionCandidates().isEmpty(); }, 20'000);
    }
    qint64 bob = 0;
};

TEST_F(ChatDetailRoomInfoTest, TheDraftIsRestoredAndSavedAfter400msOfQuiet)
{
    storeDraft(QStringLiteral("U42"), QStringLiteral("hello"));
    ChatDetailState &state = open(QStringLiteral("U42"));
    ASSERT_TRUE(waitUntil([&] { return state.composerText() == QStringLiteral("hello"); }));
    // Longer than the quiet period, so a save set off by the restore itself would be due by now.
    advance(1'000);
    EXPECT_EQ(draftOf(QStringLiteral("U42")), QStringLiteral("hello")); // the restore saved nothing new

    state.setComposerText(QStringLiteral("hello w"));
    advance(300);
    state.setComposerText(QStringLiteral("hello wo"));
    // The second edit restarts the quiet period. This point is 699 ms after the first edit but
    // only 399 ms after the second, so the store must still hold the old text.
    advance(399);
    EXPECT_EQ(draftOf(QStringLiteral("U42")), QStringLiteral("hello"));
    // The 400th millisecond makes the save due. The write itself is asynchronous, so its result is
    // waited for.
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return draftOf(QStringLiteral("U42")) == QStringLiteral("hello wo"); }));
}

TEST_F(ChatDetailRoomInfoTest, ARestoreNeverOverwritesTypedText)
{
    storeDraft(QStringLiteral("U42"), QStringLiteral("hello"));
    ChatDetailState &state = open(QStringLiteral("U43"));
    state.setComposerText(QStringLiteral("typed"));
    // U43 is on screen: a late restore of U42 changes nothing, nor one over typed text.
    ASSERT_TRUE(awaitVoid(state.restoreDraft(QStringLiteral("U42"))));
    EXPECT_EQ(state.composerText(), QStringLiteral("typed"));
    // Now the room on screen has a draft of its own to restore, so only the typed text can keep it
    // out of the composer.
    storeDraft(QStringLiteral("U43"), QStringLiteral("draft"));
    ASSERT_TRUE(awaitVoid(state.restoreDraft(QStringLiteral("U43"))));
    EXPECT_EQ(state.composerText(), QStringLiteral("typed"));
}

TEST_F(ChatDetailRoomInfoTest, SwitchingRoomsAndClosingSaveTheDraftAtOnce)
{
    ChatDetailState &state = open(QStringLiteral("U42"));
    state.setComposerText(QStringLiteral("for 42"));
    // The clock is not advanced between typing and the switch, so the save of the old room's text
    // cannot come from the 400 ms timer. It must also be taken before the composer is emptied for
    // the new room.
    state.setRoomId(QStringLiteral("U43"));
    EXPECT_TRUE(state.composerText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return draftOf(QStringLiteral("U42")) == QStringLiteral("for 42"); }));
    state.setComposerText(QStringLiteral("for 43"));
    close(state);
    ASSERT_TRUE(waitUntil([&] { return draftOf(QStringLiteral("U43")) == QStringLiteral("for 43"); }));
    // A save timer left over from either edit would fire within this second and could write U43's
    // text under U42.
    advance(1'000);
    EXPECT_EQ(draftOf(QStringLiteral("U42")), QStringLiteral("for 42"));
}

TEST_F(ChatDetailRoomInfoTest, GroupMembersRoleAndEnterHint)
{
    // The user's role has a capital letter and must still count as a manager's. The uid 999 has
    // neither a role nor an account made by this test.
    fake::setGroupMembers(*fake.server, 5,
                          {{uid(), QStringLiteral("Admin")}, {bob, QStringLiteral("member")}, {999, {}}});
    // The padding must be trimmed before the hint is shown; the acknowledgement further down uses
    // the trimmed text and has to match it.
    fake::setGroupEnterHint(*fake.server, 5, QStringLiteral("  Be kind  "));
    ChatDetailState &state = open(QStringLiteral("G5"));
    ASSERT_TRUE(waitGroupLoaded(state));
    EXPECT_TRUE(state.isGroupManager());
    EXPECT_EQ(state.groupEnterHint(), QStringLiteral("Be kind"));
    EXPECT_TRUE(state.showEnterHint());
    QStringList names;
    for (const MentionCandidate &c : state.mentionCandidates())
        names << c.uid + u'=' + c.name;
    // The user's own row is left out and the others keep the order of the member list. A member
    // without a known name is called User followed by the uid.
    EXPECT_EQ(names, (QStringList{QString::number(bob) + QStringLiteral("=bob"), QStringLiteral("999=User 999")}));
    EXPECT_EQ(state.mentionCandidates().first().avatarUrl,
              session().baseUrl + QStringLiteral("/avatar/get_avatar/user/") + QString::number(bob));
    close(state);

    // The same hint acknowledged stays hidden; another text shows again.
    ASSERT_TRUE(awaitVoid(drafts().ackEnterHint(5, QStringLiteral("Be kind"))));
    ChatDetailState &again = open(QStringLiteral("G5"));
    ASSERT_TRUE(waitGroupLoaded(again));
    EXPECT_FALSE(again.showEnterHint());
    close(again);
    // The acknowledgement covers the text Be kind for group 5, not the group as a whole, so a
    // changed text counts as not yet seen.
    fake::setGroupEnterHint(*fake.server, 5, QStringLiteral("Be kinder"));
    ChatDetailState &changed = open(QStringLiteral("G5"));
    ASSERT_TRUE(waitGroupLoaded(changed));
    EXPECT_TRUE(changed.showEnterHint());
}

TEST_F(ChatDetailRoomInfoTest, AMemberWithoutARoleIsNoManager)
{
    // The other member is the owner here, so taking the role from the wrong row would make the
    // user a manager.
    fake::setGroupMembers(*fake.server, 6, {{uid(), {}}, {bob, QStringLiteral("owner")}});
    ChatDetailState &state = open(QStringLiteral("G6"));
    ASSERT_TRUE(waitGroupLoaded(state));
    EXPECT_FALSE(state.isGroupManager());
    EXPECT_FALSE(state.showEnterHint()); // no hint at all
}

TEST_F(ChatDetailRoomInfoTest, MembersFillOnlyProfilesThatAreNotCached)
{
    UserProfile fetched;
    fetched.uid = QString::number(bob);
    fetched.username = QStringLiteral("Bob Real");
    fetched.showReadStatus = false;
    fetched.showOnlineStatus = false;
    // Cached before the room opens, with a name that differs from the account's name bob, so a
    // member row that replaced the profile would show in the checks below.
    data().cacheProfile(fetched);
    fake::setGroupMembers(*fake.server, 5, {{uid(), {}}, {bob, {}}, {999, {}}});
    ChatDetailState &state = open(QStringLiteral("G5"));
    ASSERT_TRUE(waitGroupLoaded(state));
    const std::optional<UserProfile> kept = data().profileFor(QStringLiteral("U") + QString::number(bob));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->username, QStringLiteral("Bob Real"));
    EXPECT_FALSE(kept->showReadStatus);
    EXPECT_FALSE(kept->showOnlineStatus);
    // Nothing was cached for 999, so this profile is built from the member row, with the same
    // fallback name that the mention list uses.
    const std::optional<UserProfile> stand = data().profileFor(QStringLiteral("U999"));
    ASSERT_TRUE(stand);
    EXPECT_EQ(stand->username, QStringLiteral("User 999"));
    EXPECT_EQ(stand->stat, QStringLiteral("user"));
    const std::optional<UserProfile> own = data().profileFor(QStringLiteral("U") + QString::number(uid()));
    EXPECT_TRUE(!own || own->username == QStringLiteral("alice")); // the user's own row is skipped
}

TEST_F(ChatDetailRoomInfoTest, PeersTypingShowUntilTheScreenLetsGo)
{
    ChatDetailState &state = openLoaded(QStringLiteral("U42"));
    ASSERT_EQ(rt().push(uid(), Json{{"type", "typing.start"}, {"room_id", "U42"}, {"uid", 42}}), 1);
    ASSERT_TRUE(waitUntil([&] { return state.remoteTyping()->entries().size() == 1; }));
    ASSERT_EQ(rt().push(uid(), Json{{"type", "typing.start"}, {"room_id", "U43"}, {"uid", 43}}), 1);
    advance(6'000); // the 1 s sweep drops it 5 to 6 s after its start
    EXPECT_TRUE(state.remoteTyping()->entries().isEmpty());

    ASSERT_EQ(rt().push(uid(), Json{{"type", "typing.start"}, {"room_id", "U42"}, {"uid", 42}}), 1);
    ASSERT_TRUE(waitUntil([&] { return state.remoteTyping()->entries().size() == 1; }));
    // Letting go of the screen clears the entries at once, without waiting for the sweep; the
    // clock does not move here.
    state.deactivate();
    EXPECT_TRUE(state.remoteTyping()->entries().isEmpty());
    ASSERT_EQ(rt().push(uid(), Json{{"type", "typing.start"}, {"room_id", "U42"}, {"uid", 42}}), 1);
    // There is no change to wait for, so the pending events are run once to give a wrongly
    // attached listener its chance to react.
    processEvents();
    EXPECT_TRUE(state.remoteTyping()->entries().isEmpty());
}

TEST_F(ChatDetailRoomInfoTest, OwnUploadProgressReachesThePeer)
{
    openLoaded(QStringLiteral("U42"));
    FileTask task;
    task.fileName = QStringLiteral("a.bin");
    task.totalBytes = 1'000;
    // The room key ties the upload to the open room.
    task.roomKey = QStringLiteral("U42");
    task.status = FileTaskStatus::transferring;
    const QString id = FileTaskManager::instance().addTask(task);
    FileTaskManager::instance().updateTask(id, FileTaskStatus::transferring, {.transferredBytes = 500});
    // Keeps only the frames whose scope is uploading, so ordinary typing frames do not count. A
    // frame without a scope reads as an empty string and is dropped.
    auto uploads = [&] {
        QList<Json> out;
        for (const Json &p : rt().received())
            if (p.value("scope", std::string()) == "uploading")
                out << p;
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return !uploads().isEmpty(); }, 20'000));
    EXPECT_EQ(uploads().last().value("type", std::string()), "typing.start");
    // Finishing the task must end the indicator: the last uploading frame turns from typing.start
    // into typing.stop.
    FileTaskManager::instance().updateTask(id, FileTaskStatus::completed, {.transferredBytes = 1'000});
    ASSERT_TRUE(waitUntil([&] { return uploads().last().value("type", std::string()) == "typing.stop"; }, 20'000));
}

TEST_F(ChatDetailRoomInfoTest, ASendFailureIsExplainedOrMarksAFileWithoutHash)
{
    const QString room = QStringLiteral("U42");
    ChatDetailState &state = openLoaded(room);
    ChatMessageData text;
    // emplace returns a reference to the new value, so this one line gives the message id and the
    // client mid the same text.
    text.id = text.clientMid.emplace(QStringLiteral("c1"));
    text.isMe = true;
    text.status = MessageStatus::pending;
    text.timestampMs = nowMs();
    data().addOutgoingMessage(room, ChatMessage(text));
    // The signal is raised by hand, so the test does not depend on a real send being refused.
    emit data().sendFailed(QStringLiteral("c1"), QStringLiteral("rate_limited"));
    EXPECT_EQ(SnackbarService::instance().message(), QStringLiteral("You are sending messages too fast"));

    // The copy keeps the sender, the pending status and the time. Only the ids have to change, or
    // the second message would share the first one's client mid.
    ChatMessageData file = text;
    file.id = file.clientMid.emplace(QStringLiteral("c2"));
    file.type = MessageType::file;
    // Only a local path is set, no hash. A failure of such a message is put down to the upload, so
    // send.network is recorded as send.upload and no HTTP fallback is tried.
    file.media.emplace().path = QStringLiteral("/home/alice/secret.pdf");
    data().addOutgoingMessage(room, ChatMessage(file));
    emit data().sendFailed(QStringLiteral("c2"), QStringLiteral("send.network"));
    const auto marked = messageWithClientMid(data().messagesFor(room), QStringLiteral("c2"));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->status(), MessageStatus::failed);
    EXPECT_EQ(marked->ackError(), QStringLiteral("send.upload"));
    EXPECT_FALSE(state.httpFallbackSent(QStringLiteral("c2")));

    // Covered, the screen does not hear failures.
    SnackbarService::instance().show(QStringLiteral("other"));
    // The snackbar was given a known text first, because the earlier failure's message could
    // otherwise still be standing there.
    state.deactivate();
    emit data().sendFailed(QStringLiteral("c1"), QStringLiteral("banned"));
    EXPECT_EQ(SnackbarService::instance().message(), QStringLiteral("other"));
    state.reactivate();
    emit data().sendFailed(QStringLiteral("c1"), QStringLiteral("banned"));
    EXPECT_EQ(SnackbarService::instance().message(), QStringLiteral("You have been banned and cannot send messages"));
}

} // namespace
} // namespace pm::test
