// SPDX-License-Identifier: GPL-3.0-or-later
// Recall, the recalled original, pins and essence from alice's group screen, against the fake
// server's own checks of every right.
#include "ActionsFixture.h"
#include "core/Json.h"

namespace pm::test {
namespace {

// Runs recall, viewing a recalled original, pinning and essence from one group screen and compares
// the screen's state with what the fake server holds. Messages are usually posted before
// openGroup(), so that the screen loads them and cachedMid() can find them. Rights are changed at
// the server while the screen is open, which shows that a refused action leaves the client's state
// as it was. Many checks count requests before and after a step, to prove that something was not
// sent or was loaded just once. An action's task finishing says nothing about success, so the
// outcome is read from the snackbar, the cache or the server.
class MessageActionsTest : public ActionsTest {};

TEST(RecallReplyRules, TheDeletionTimeIsSecondsInWholeMillisecondsOrADateTime)
{
    // Numbers are seconds and are cut, not rounded, to whole milliseconds: 1767225600.9999 gives
    // 1767225600999 and does not spill into the next second. A date-time string keeps its
    // fraction, so ".250Z" ends in 250. Unreadable text, a boolean, null, a missing field and a
    // number too large for 64 bits, such as 1e300, all give no value.
    const QList<std::pair<Json, std::optional<qint64>>> cases{
        {Json{{"deleted_at", 1767225600.123}}, 1767225600123},
        {Json{{"deleted_at", 1767225600.9999}}, 1767225600999},
        {Json{{"deleted_at", 1767225600}}, 1767225600000},
        {Json{{"deleted_at", "2026-01-01T00:00:00.250Z"}}, 1767225600250},
        {Json{{"deleted_at", "yesterday"}}, std::nullopt},
        {Json{{"deleted_at", true}}, std::nullopt},
        {Json{{"deleted_at", 1e300}}, std::nullopt},
        {Json{{"deleted_at", nullptr}}, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto &[recalled, ms] : cases) {
        // Adds the JSON of the current case to a failure message, as the loop would otherwise not
        // tell which row failed.
        SCOPED_TRACE(json::dump(recalled).toStdString());
        EXPECT_EQ(api::recallDeletedAtMs(recalled), ms);
    }
    // A JSON float with a whole value is accepted as a uid, whereas digits in a string are not
    // converted.
    EXPECT_EQ(api::recallDeletedBy(Json{{"deleted_by", 42.0}}), 42);
    EXPECT_EQ(api::recallDeletedBy(Json{{"deleted_by", "42"}}), std::nullopt);
}

TEST_F(MessageActionsTest, RecallAsksFirstThenMarksTheMessageDeletedAndDropsTheReplyTarget)
{
    const qint64 mid = groupMessage(uid(), QStringLiteral("my words"));
    ChatDetailState &state = openGroup();
    // A copy taken before the recall. It keeps its old state, so the result has to be fetched
    // again through cachedMid().
    const ChatMessage mine = *cachedMid(mid);
    state.startReply(mine);

    // The first pass declines the question. Besides sending nothing, it must leave the reply
    // target in place, which the confirmed pass then clears.
    answers.confirm = false;
    ASSERT_TRUE(run(state.recallMessage(mine)));
    EXPECT_EQ(answers.confirmations, 1);
    EXPECT_EQ(calls(QStringLiteral("/message/recall")), 0) << "cancelled: nothing is sent";
    EXPECT_TRUE(state.roomState()->replyTarget());

    answers.confirm = true;
    // Opening the group may already have loaded the pins, so the reload is recognised by growth
    // over this count. It can come after the recall task has ended, hence the wait further down.
    const qsizetype pinLoads = calls(QStringLiteral("/group/pinned_messages"));
    ASSERT_TRUE(run(state.recallMessage(mine)));
    const std::optional<ChatMessage> recalled = cachedMid(mid);
    ASSERT_TRUE(recalled);
    EXPECT_TRUE(recalled->isDeleted());
    EXPECT_EQ(recalled->deletedBy(), uid());
    EXPECT_TRUE(recalled->deletedAtMs());
    EXPECT_FALSE(state.roomState()->replyTarget());
    EXPECT_TRUE(waitUntil([&] { return calls(QStringLiteral("/group/pinned_messages")) > pinLoads; }, 20'000))
        << "a recall in a group reloads its pins";
    // The same recall is confirmed in the server's own history, so the deleted mark is not just a
    // local change.
    EXPECT_TRUE(history().message(kGroup, history().findMid(mid)->seq)->contains("deleted_at"));
}

TEST_F(MessageActionsTest, AFractionalDeletionTimeAndNoRecallerInTheReply)
{
    const qint64 mid = groupMessage(uid(), QStringLiteral("to go"));
    ChatDetailState &state = openGroup();
    // This reply replaces the server's usual answer for the path. It has a fractional time and
    // leaves out "deleted_by", two things the client must handle itself.
    fake.server->secretRoute(QStringLiteral("/message/recall"), [mid](const fake::SecretCall &) {
        return fake::SecretReply::json(
            {{"success", true}, {"message", {{"mid", mid}, {"deleted_at", 1767225600.123}}}});
    });
    ASSERT_TRUE(run(state.recallMessage(*cachedMid(mid))));
    const std::optional<ChatMessage> recalled = cachedMid(mid);
    ASSERT_TRUE(recalled);
    EXPECT_TRUE(recalled->isDeleted());
    // The fraction survives all the way into the cached message: 1767225600.123 seconds become
    // 1767225600123 ms.
    EXPECT_EQ(recalled->deletedAtMs(), 1767225600123);
    EXPECT_EQ(recalled->deletedBy(), uid()) << "no \"deleted_by\": the one who asked";
}

TEST_F(MessageActionsTest, TheServerRefusesARecallTheScreenStillOffered)
{
    // alice manages the group when the screen opens; the owner takes that back meanwhile.
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin"));
    // Posted by the peer, so the right to recall it comes from managing the group and not from
    // being its sender.
    const qint64 mid = groupMessage(peer, QStringLiteral("bob's words"));
    ChatDetailState &state = openGroup();
    ASSERT_TRUE(state.isGroupManager());
    const ChatMessage theirs = *cachedMid(mid);
    // The screen must offer the recall before the role is taken away; otherwise no request would
    // go out and the server's refusal would not be reached.
    ASSERT_TRUE(state.canRecallMessage(theirs));
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("member"));

    // run() holds although the recall is refused. The refusal shows in the snackbar and in the
    // message staying undeleted on both sides.
    ASSERT_TRUE(run(state.recallMessage(theirs)));
    EXPECT_EQ(calls(QStringLiteral("/message/recall")), 1);
    EXPECT_EQ(snackbar(), QStringLiteral("Could not recall the message"));
    EXPECT_FALSE(cachedMid(mid)->isDeleted());
    EXPECT_FALSE(history().message(kGroup, history().findMid(mid)->seq)->contains("deleted_at"));

    // A message without server id is not even asked about.
    ChatMessageData unsent;
    // Both id and clientMid are set to "c5" through the reference emplace() returns; mid stays
    // empty, and that is what stops the recall.
    unsent.id = unsent.clientMid.emplace(QStringLiteral("c5"));
    unsent.isMe = true;
    ASSERT_TRUE(run(state.recallMessage(ChatMessage(unsent))));
    // Still 1 from the refused recall above: neither a question nor a request was added.
    EXPECT_EQ(answers.confirmations, 1);
    EXPECT_EQ(calls(QStringLiteral("/message/recall")), 1);
}

TEST_F(MessageActionsTest, TheOriginalOfARecalledMessageIsTheServersRootUsersOnly)
{
    const qint64 plain = groupMessage(peer, QStringLiteral("the original words"));
    const qint64 empty = groupMessage(peer, QStringLiteral("x"));
    // Recalled directly in the server's history before the group opens, so no recall request from
    // the client is involved.
    history().recall(kGroup, history().findMid(plain)->seq, peer);
    history().recall(kGroup, history().findMid(empty)->seq, peer);
    ChatDetailState &state = openGroup();
    // The message handed to the action holds no text, so any words shown later must have come from
    // the server's reply.
    auto original = [&](qint64 mid) {
        ChatMessageData d;
        d.id = QString::number(mid);
        d.mid = mid;
        d.isDeleted = true;
        return ChatMessage(std::move(d));
    };

    ASSERT_TRUE(run(state.viewRecalledOriginal(original(plain))));
    EXPECT_EQ(calls(QStringLiteral("/message/recalled_original")), 1);
    // alice has no site role yet, so the request goes out and is refused, and no dialog is opened.
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to load the original message"));
    EXPECT_TRUE(answers.originals.isEmpty()) << "a client that shows what it asked for shows nothing here";

    center().setSiteRole(uid(), QStringLiteral("root"));
    ASSERT_TRUE(run(state.viewRecalledOriginal(original(plain))));
    ASSERT_EQ(answers.originals.size(), 1);
    // The dialog is given the sender's uid as text, followed by the original content.
    EXPECT_EQ(answers.originals[0].first, QString::number(peer));
    EXPECT_EQ(answers.originals[0].second, QStringLiteral("the original words"));

    // Empty content reads as such; a message that never was recalled has no original.
    fake.server->secretRoute(QStringLiteral("/message/recalled_original"), [&](const fake::SecretCall &call) {
        // The substitute route answers by mid: an empty text for one message and a file for the
        // other. A request without a mid would read as 0 and get the file reply.
        if (call.inner.value("mid", qint64(0)) == empty)
            return fake::SecretReply::json({{"success", true}, {"message", {{"sender_uid", peer}, {"content", ""}}}});
        return fake::SecretReply::json(
            {{"success", true},
             {"message",
              {{"sender_uid", peer}, {"content", "abc123"}, {"content_type", "file"}, {"file_name", "notes.pdf"}}}});
    });
    ASSERT_TRUE(run(state.viewRecalledOriginal(original(empty))));
    ASSERT_TRUE(run(state.viewRecalledOriginal(original(plain))));
    // One original from the root user's first view plus the two just asked for.
    ASSERT_EQ(answers.originals.size(), 3);
    EXPECT_EQ(answers.originals[1].second, QStringLiteral("No original content available"));
    // For a file the name comes first and the content follows on its own line.
    EXPECT_EQ(answers.originals[2].second, QStringLiteral("notes.pdf\nabc123"));
}

TEST_F(MessageActionsTest, PinningAndUnpinningAreTheManagersAlone)
{
    const qint64 mid = groupMessage(peer, QStringLiteral("pin me"));
    ChatDetailState &state = openGroup();
    // This copy is used for every toggle below. Whether a toggle pins or unpins thus depends on
    // the screen's list of pins, not on the message passed in.
    const ChatMessage message = *cachedMid(mid);

    // A member's pin is refused by the server: nothing is pinned.
    ASSERT_TRUE(run(state.togglePin(message)));
    // The request is sent even for a plain member; the decision is the server's, and both lists
    // stay empty.
    EXPECT_EQ(calls(QStringLiteral("/group/pin_message")), 1);
    EXPECT_TRUE(center().pins(kGid).isEmpty());
    EXPECT_TRUE(state.pinnedMessages().isEmpty());

    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin"));
    ASSERT_TRUE(run(state.togglePin(message)));
    // The pin appears in the list after the action's task, so it is waited for. The pinned message
    // itself is cached separately, keyed by mid, and needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return state.pinnedMessages().size() == 1; }, 20'000));
    EXPECT_EQ(state.pinnedMessages()[0].messageId, mid);
    EXPECT_EQ(state.pinnedMessages()[0].pinnedByUid, uid());
    ASSERT_TRUE(waitUntil([&] { return state.pinnedMessageCache().contains(mid); }, 20'000));
    EXPECT_EQ(state.pinnedMessageCache().value(mid)->text(), QStringLiteral("pin me"));
    // Loads still running must end before the role changes, or they could affect the refused unpin
    // and the request counts that follow.
    ASSERT_TRUE(settled(state));

    // Back to a member: the unpin is refused and the pin stays.
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("member"));
    // The message is pinned now, so the same call sends an unpin.
    ASSERT_TRUE(run(state.togglePin(message)));
    EXPECT_EQ(calls(QStringLiteral("/group/unpin_message")), 1);
    EXPECT_EQ(state.pinnedMessages().size(), 1);
    EXPECT_EQ(center().pins(kGid).size(), 1);
    // The sheet names a pin by its pinId, not by the message's mid, and is refused in the same
    // way.
    ASSERT_TRUE(run(state.unpinFromSheet(state.pinnedMessages()[0].pinId)));
    EXPECT_EQ(center().pins(kGid).size(), 1);

    // A manager's goes, and the list drops it without asking for it again.
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin"));
    // Taken right before the successful unpin. The equal count after processEvents() shows the
    // entry was removed locally, without a reload.
    const qsizetype loads = calls(QStringLiteral("/group/pinned_messages"));
    ASSERT_TRUE(run(state.togglePin(message)));
    EXPECT_TRUE(state.pinnedMessages().isEmpty());
    EXPECT_TRUE(center().pins(kGid).isEmpty());
    // The index returns to 0 when the last pin goes, so it does not point past the end of an empty
    // list.
    EXPECT_EQ(state.roomState()->pinnedIndex(), 0);
    processEvents();
    EXPECT_EQ(calls(QStringLiteral("/group/pinned_messages")), loads);
}

TEST_F(MessageActionsTest, AReloadKeepsTheShownPinElseMovesToTheLastOne)
{
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin"));
    QList<qint64> mids;
    for (int i = 0; i < 3; ++i)
        mids << groupMessage(peer, QStringLiteral("pinned %1").arg(i));
    ChatDetailState &state = openGroup();
    // Pinned through the API and not through the screen, which therefore knows nothing of these
    // pins until reload() is called.
    for (const qint64 mid : mids)
        ASSERT_TRUE(run(api::pinMessage(uid(), ownPassword(), kGid, mid)));

    // Starts a load and waits for the loading flag to fall, so the list and index read afterwards
    // belong to that load.
    auto reload = [&] {
        state.loadPinnedMessages();
        return waitUntil([&] { return !state.pinnedLoading(); }, 20'000);
    };
    ASSERT_TRUE(reload());
    ASSERT_EQ(state.pinnedMessages().size(), 3);
    EXPECT_EQ(state.roomState()->pinnedIndex(), 2) << "nothing shown before: the last pin";
    // Moves off the last pin, so that keeping the position can be told from jumping to the end.
    state.setPinnedIndex(1);
    ASSERT_TRUE(reload());
    EXPECT_EQ(state.roomState()->pinnedIndex(), 1);

    // The shown pin is gone at the server: the bar moves to the last one.
    ASSERT_TRUE(run(api::unpinMessage(uid(), ownPassword(), kGid, center().pins(kGid)[1]["pin_id"].get<qint64>())));
    // The middle pin was shown and has been removed. Two remain, so the last one sits at index 1,
    // the same number as before; that is why the message at that index is compared with mids[2] as
    // well.
    ASSERT_TRUE(reload());
    ASSERT_EQ(state.pinnedMessages().size(), 2);
    EXPECT_EQ(state.roomState()->pinnedIndex(), 1);
    EXPECT_EQ(state.pinnedMessages()[1].messageId, mids[2]);

    // One load per room at a time.
    const qsizetype before = calls(QStringLiteral("/group/pinned_messages"));
    // The second call comes while the first load is still running and must not add a request: the
    // count grows by one, not two.
    state.loadPinnedMessages();
    state.loadPinnedMessages();
    ASSERT_TRUE(waitUntil([&] { return !state.pinnedLoading(); }, 20'000));
    EXPECT_EQ(calls(QStringLiteral("/group/pinned_messages")), before + 1);
}

TEST_F(MessageActionsTest, APinOfARecalledMessageIsReloadedOnceNotForEver)
{
    const qint64 mid = groupMessage(peer, QStringLiteral("soon gone"));
    // The server's history recalls by sequence number, so it is looked up from the mid first.
    const qint64 seq = history().findMid(mid)->seq;
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin")); // pins are the managers'
    // A missing result counts as false here, so a pin that was never set stops the test at once.
    ASSERT_TRUE(awaitTask(api::pinMessage(uid(), ownPassword(), kGid, mid), 20'000).value_or(false));
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("member"));
    history().recall(kGroup, seq, peer); // the server keeps the pin
    ChatDetailState &state = openGroup();
    ASSERT_EQ(state.pinnedMessages().size(), 1);
    ASSERT_TRUE(cachedMid(mid)) << "the recalled message is in the first page";
    EXPECT_TRUE(cachedMid(mid)->isDeleted());
    // The key being present and the value being empty are two separate facts: the mid was looked
    // up, and there is no message to show. Without that note the pin would look like one still to
    // be fetched.
    ASSERT_TRUE(waitUntil([&] { return state.pinnedMessageCache().contains(mid); }, 20'000));
    EXPECT_FALSE(state.pinnedMessageCache().value(mid)) << "noted as gone";
    ASSERT_TRUE(settled(state));
    const qsizetype loads = calls(QStringLiteral("/group/pinned_messages"));
    // At most the load on opening and one reload for the missing message. The count must then stay
    // the same after another round of events, which rules out a loop of reloading.
    EXPECT_LE(loads, 2);
    processEvents();
    ASSERT_TRUE(settled(state));
    EXPECT_EQ(calls(QStringLiteral("/group/pinned_messages")), loads);
}

TEST_F(MessageActionsTest, EssenceIsAddedRemovedAndLoadedWithItsSwitch)
{
    const qint64 mid = groupMessage(peer, QStringLiteral("a gem"));
    ChatDetailState &state = openGroup();
    // A member's change is refused and told.
    SnackbarService::instance().show(QStringLiteral("untouched"));
    // alice is still a plain member. The placeholder shown before makes sure the error text comes
    // from this call.
    ASSERT_TRUE(run(state.toggleEssence(*cachedMid(mid))));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    EXPECT_TRUE(center().essence(kGid).isEmpty());
    fake::setGroupRole(*fake.server, kGid, uid(), QStringLiteral("admin"));
    // The single query was made when the group opened; the refused change did not lead to another.
    EXPECT_EQ(calls(QStringLiteral("/group/query_essence")), 1) << "the path with its leading slash";
    EXPECT_TRUE(state.essenceMids().isEmpty());
    EXPECT_TRUE(state.essenceEnabled());
    const ChatMessage message = *cachedMid(mid);

    ASSERT_TRUE(run(state.toggleEssence(message)));
    // Screen and server are compared after both the adding and the removal, so a purely local
    // change would be noticed.
    EXPECT_EQ(state.essenceMids(), QList<qint64>{mid});
    EXPECT_EQ(center().essence(kGid), QList<qint64>{mid});
    ASSERT_TRUE(run(state.toggleEssence(message)));
    EXPECT_TRUE(state.essenceMids().isEmpty());
    EXPECT_TRUE(center().essence(kGid).isEmpty());

    // Switched off at the server while alice is an admin, so this refusal comes from the switch
    // and not from her role. The screen still believes essence is enabled until the next load.
    center().setEssenceEnabled(kGid, false);
    SnackbarService::instance().show(QStringLiteral("untouched"));
    ASSERT_TRUE(run(state.toggleEssence(message)));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    EXPECT_TRUE(state.essenceMids().isEmpty());

    state.loadEssence();
    state.loadEssence(); // one load at a time
    ASSERT_TRUE(waitUntil([&] { return !state.essenceLoading(); }, 20'000));
    // One query from opening the group and one for the two calls just made, as the second found a
    // load already running.
    EXPECT_EQ(calls(QStringLiteral("/group/query_essence")), 2);
    EXPECT_FALSE(state.essenceEnabled());

    // Out of the group: the server refuses, the list stays as it was.
    fake::setGroupRole(*fake.server, kGid, uid(), QString());
    // The server's switch is turned on again on purpose: a successful query would now set the
    // screen's flag to true, so its staying false proves that the refused reply was not applied.
    center().setEssenceEnabled(kGid, true);
    SnackbarService::instance().show(QStringLiteral("untouched"));
    ASSERT_TRUE(run(state.toggleEssence(message)));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    state.loadEssence();
    ASSERT_TRUE(waitUntil([&] { return !state.essenceLoading(); }, 20'000));
    EXPECT_FALSE(state.essenceEnabled()) << "a refused query changes nothing";
}

} // namespace
} // namespace pm::test
