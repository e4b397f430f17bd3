// SPDX-License-Identifier: GPL-3.0-or-later
// Copying one message or a selection through the system clipboard, and the merged forward of a
// selection with its refusals, against the fake server.
#include "ActionsFixture.h"

#include "QmlHarness.h"
#include "screens/chat/ForwardTargets.h"

namespace pm::test {
namespace {

// Drives the copy and merged-forward actions of an open group screen, reading the outcome from the
// clipboard, the snackbar, the recorded dialog questions and the requests the fake server logged.
// The helpers build on each other in a fixed order: messages are made by local() or serverTexts(),
// added to the client's store by put(), then marked by select(), and the action under test works
// on that selection. Texts from serverTexts() carry mids the server knows, which a forward that is
// meant to succeed needs; messages from local() alone suffice for copying and for refusals made
// before a request. The last test repeats the forward through the loaded QML screen.
class CopyAndMergeTest : public ActionsTest {
protected:
    /// A message of the group held by the client only; the server never saw it unless mid names
    /// one of its own.
    static ChatMessage local(const QString &id, MessageType type, const QString &text, qint64 at,
                             std::optional<qint64> mid = std::nullopt)
    {
        // The sender is fixed at 7 for every message made here, including those serverTexts()
        // posts as the peer, so nothing in these tests may read the sender from a local copy.
        // Without a mid the message stands for one the server does not know.
        ChatMessageData d;
        d.id = id;
        d.mid = mid;
        d.type = type;
        d.text = text;
        d.timestampMs = at;
        d.senderUid = 7;
        return ChatMessage(std::move(d));
    }
    static void put(const ChatMessageList &messages)
    {
        // The stored list is read, extended and written back whole, so what the room already holds
        // stays. Several put() calls in one test therefore add up, and a later selection can still
        // name messages of an earlier put().
        ChatMessageList list = data().messagesFor(kGroup);
        list.append(messages);
        data().putRoomMessages(kGroup, std::move(list));
    }
    static void select(ChatDetailState &state, const ChatMessageList &messages)
    {
        // Any earlier selection is dropped first, so the result is exactly the given messages. The
        // first key has to start selection mode and the rest are toggled into it. An empty list
        // just leaves selection mode off.
        ChatRoomStateNotifier *room = state.roomStateNotifier();
        room->exitSelection();
        for (const ChatMessage &m : messages) {
            if (room->selectionMode())
                room->toggleSelection(messageSelectionKey(m));
            else
                room->enterSelection(messageSelectionKey(m));
        }
    }
    /// The group's messages as the client reads them from the server, mids in order.
    ChatMessageList serverTexts(int count)
    {
        ChatMessageList out;
        for (int i = 0; i < count; ++i) {
            const qint64 mid = groupMessage(peer, QStringLiteral("line %1").arg(i));
            out << local(QString::number(mid), MessageType::text, QStringLiteral("line %1").arg(i), 1'000 + i, mid);
        }
        return out;
    }
};

TEST_F(CopyAndMergeTest, OneMessageAndASelectionCopyAsText)
{
    ChatDetailState &state = openGroup();
    // The times are deliberately out of step with the ids: image 100, recalled 200, text 300, file
    // 400, merged 500. This lets the expected order below show sorting by time rather than by id
    // or by order of selection.
    const ChatMessage text = local(QStringLiteral("1"), MessageType::text, QStringLiteral("  spaced out  "), 300);
    ChatMessageData imageData = local(QStringLiteral("2"), MessageType::image, QStringLiteral("[IMAGE]"), 100).data();
    const ChatMessage image(imageData);
    ChatMessageData gone = local(QStringLiteral("3"), MessageType::text, QStringLiteral("recalled"), 200).data();
    gone.isDeleted = true;
    ChatMessageData file = local(QStringLiteral("4"), MessageType::file, QStringLiteral("[FILE] a.pdf"), 400).data();
    file.media.emplace();
    file.media->path = QStringLiteral("h");
    file.media->fileName = QStringLiteral("a.pdf");
    ChatMessageData merged = local(QStringLiteral("5"), MessageType::mergedForward, {}, 500).data();
    // An empty bundle is enough here: the merged forward has no text of its own, yet it must still
    // give a line in the copied selection.
    merged.mergedForward = MergedForwardBundle{};
    put({text, image, ChatMessage(gone), ChatMessage(file), ChatMessage(merged)});

    // A single message is copied exactly as it stands, outer spaces included, while the same text
    // is trimmed when it is copied as part of a selection below.
    state.copyToClipboardWithToast(text);
    EXPECT_EQ(clipboardText(), QStringLiteral("  spaced out  "));
    EXPECT_EQ(snackbar(), QStringLiteral("Copied to clipboard"));
    EXPECT_EQ(SnackbarService::instance().type(), SnackbarService::Info);

    // Oldest first; the deleted one is left out, the text trimmed.
    select(state, {text, ChatMessage(gone), image});
    state.copySelected();
    // Selected as text (300), recalled (200), image (100). Sorting by time puts the image first,
    // the recalled one drops out, and the two remaining lines are joined by a newline. The image's
    // stored "[IMAGE]" comes out as the label "[Image]".
    EXPECT_EQ(clipboardText(), QStringLiteral("[Image]\nspaced out"));
    EXPECT_TRUE(state.roomState()->selectionMode()) << "selection goes on";

    select(state, {ChatMessage(file), ChatMessage(merged)});
    state.copySelected();
    EXPECT_EQ(clipboardText(), QStringLiteral("[File] a.pdf\nMerged forward · Group chat"));

    // A known text is placed on the clipboard so that a copy with nothing to take can be seen to
    // leave it alone, instead of overwriting it with an empty string.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    select(state, {ChatMessage(gone)});
    state.copySelected();
    EXPECT_EQ(snackbar(), QStringLiteral("No messages to copy"));
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    // With no selection at all the answer is the same as for a selection in which nothing can be
    // copied.
    state.exitSelection();
    state.copySelected();
    EXPECT_EQ(snackbar(), QStringLiteral("No messages to copy"));
}

// Overrides the fixture's clipboard switch, so the inherited helpers run in a setup where the copy
// does not take effect.
class NoClipboardTest : public CopyAndMergeTest {
protected:
    [[nodiscard]] bool withClipboard() const override { return false; }
};

TEST_F(NoClipboardTest, ACopyTheClipboardDidNotTakeSaysSo)
{
    ChatDetailState &state = openGroup();
    const ChatMessage text = local(QStringLiteral("1"), MessageType::text, QStringLiteral("hi"), 300);
    put({text});
    state.copyToClipboardWithToast(text);
    // The failure is told apart from a good copy by both the text and the snackbar type: Error
    // here, Info in the test above.
    EXPECT_EQ(snackbar(), QStringLiteral("Copy failed. Clipboard needs HTTPS or localhost."));
    EXPECT_EQ(SnackbarService::instance().type(), SnackbarService::Error);
}

TEST_F(CopyAndMergeTest, AHundredTextsGoAsOneMergedForwardAndTheSelectionEnds)
{
    ChatDetailState &state = openGroup();
    // One hundred is the largest selection accepted; the refusals below use 101. These must be
    // real server messages, because the request names them by mid and the server has to accept it.
    const ChatMessageList texts = serverTexts(100);
    put(texts);
    select(state, texts);
    const QString target = QStringLiteral("U") + QString::number(peer);
    // The optional is checked before its value: an empty one means the task gave no result, which
    // is a different failure from a forward that answered false.
    const std::optional<bool> sent = awaitTask(state.mergeForward(target, QStringLiteral("bob")), 20'000);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(*sent);
    ASSERT_EQ(answers.mergeQuestions.size(), 1);
    // The confirmation is asked once, with the number of selected messages and the target's
    // display name, not its room key.
    EXPECT_EQ(answers.mergeQuestions[0], qMakePair(100, QStringLiteral("bob")));
    EXPECT_EQ(snackbar(), QStringLiteral("Merged forward sent"));
    EXPECT_FALSE(state.roomState()->selectionMode());
    EXPECT_TRUE(state.roomState()->selectedKeys().isEmpty());

    const QList<fake::LoggedRequest> calls = fake.server->requestsTo(QStringLiteral("/message/redirect"));
    ASSERT_EQ(calls.size(), 1);
    const Json body = *calls[0].inner;
    EXPECT_EQ(body.at("recipient"), target.toStdString());
    // The request must carry all the mids, and the first of them must be the oldest text, so the
    // server merges them in reading order.
    ASSERT_EQ(body.at("mids").size(), 100u);
    EXPECT_EQ(body.at("mids")[0], *texts[0].mid());
    // The client's own id for the new message is read back from the request, then looked up on
    // both sides: stored exactly once at the server and absent from the target room's messages in
    // the client.
    const QString clientMid = QString::fromStdString(body.at("client_mid").get<std::string>());
    EXPECT_TRUE(clientMid.startsWith(u'c'));
    EXPECT_EQ(center().storedCount(clientMid), 1);
    EXPECT_TRUE(std::none_of(data().messagesFor(target).cbegin(), data().messagesFor(target).cend(),
                             [&](const ChatMessage &m) { return m.clientMid() == clientMid; }))
        << "no local copy: the server's message arrives on its own";
}

TEST_F(CopyAndMergeTest, TheRefusalsOfAMergedForward)
{
    ChatDetailState &state = openGroup();
    const QString target = QStringLiteral("U") + QString::number(peer);
    // A missing result counts as true, so a forward that never finishes fails the EXPECT_FALSE
    // instead of passing for a refusal.
    auto forward = [&] { return awaitTask(state.mergeForward(target, QStringLiteral("bob")), 20'000).value_or(true); };

    ChatMessageList many;
    // Indexes 0 to 100 make 101 messages, one over the limit. Their mids are made up, which does
    // no harm because the refusal comes before any request; the count of zero redirects further
    // down covers this case too.
    for (int i = 0; i < 101; ++i)
        many << local(QStringLiteral("m%1").arg(i), MessageType::text, QStringLiteral("t"), i, 50'000 + i);
    put(many);
    select(state, many);
    EXPECT_FALSE(forward());
    EXPECT_EQ(snackbar(), QStringLiteral("Up to 100 messages can be forwarded at once"));

    const ChatMessage image = local(QStringLiteral("img"), MessageType::image, QStringLiteral("[IMAGE]"), 200, 60'000);
    put({image});
    // many[0] is still in the room from the earlier put(). One image next to a valid text is
    // enough to refuse the whole selection; it is not forwarded without the image.
    select(state, {many[0], image});
    EXPECT_FALSE(forward());
    EXPECT_EQ(snackbar(), QStringLiteral("Only text messages can be merged and forwarded"));

    // Only unsent messages: nothing asked, nothing shown.
    ChatMessageData unsent;
    // emplace() returns a reference to the new value, so id and clientMid both become "c77", while
    // mid stays empty and marks the message as unsent.
    unsent.id = unsent.clientMid.emplace(QStringLiteral("c77"));
    unsent.text = QStringLiteral("not yet");
    unsent.isMe = true;
    unsent.status = MessageStatus::failed;
    put({ChatMessage(unsent)});
    select(state, {ChatMessage(unsent)});
    // A placeholder text is shown first, since the snackbar still holds the previous refusal and
    // silence could not be seen otherwise.
    SnackbarService::instance().show(QStringLiteral("untouched"));
    EXPECT_FALSE(forward());
    EXPECT_EQ(snackbar(), QStringLiteral("untouched"));
    // None of the three refusals so far got as far as the confirmation dialog.
    EXPECT_TRUE(answers.mergeQuestions.isEmpty());

    // Cancelled: nothing sent.
    const ChatMessageList texts = serverTexts(2);
    put(texts);
    select(state, texts);
    answers.confirm = false;
    EXPECT_FALSE(forward());
    // The count goes from 0 to 1: this time the question was asked, and the negative answer is
    // what kept the request count at zero.
    EXPECT_EQ(answers.mergeQuestions.size(), 1);
    EXPECT_EQ(calls(QStringLiteral("/message/redirect")), 0);

    // The server refuses (alice left the group meanwhile): told, and the selection stays.
    answers.confirm = true;
    // The selection is not made again, so the next forward relies on the cancelled one having left
    // it in place. The role changes at the server alone, which lets the client ask and send before
    // it is refused.
    fake::setGroupRole(*fake.server, kGid, uid(), QString());
    EXPECT_FALSE(forward());
    EXPECT_EQ(calls(QStringLiteral("/message/redirect")), 1);
    EXPECT_EQ(snackbar(), QStringLiteral("Could not merge forward messages"));
    EXPECT_EQ(state.roomState()->selectedKeys().size(), 2);
}

TEST_F(CopyAndMergeTest, MergeTargetsAreTheContactsThenTheGroupsEachOnce)
{
    ChatDetailState &state = openGroup();
    const QList<MergeForwardTarget> targets = ChatDetailState::mergeForwardCandidates();
    const QList<ForwardTarget> forward = forwardCandidates(data().contacts(), data().rooms());
    ASSERT_EQ(targets.size(), forward.size());
    // Compared index by index, so the order has to match that of forwardCandidates() as well as
    // the room key and name.
    for (qsizetype i = 0; i < targets.size(); ++i)
        EXPECT_EQ(targets[i], (MergeForwardTarget{forward[i].roomKey, forward[i].name}));
    EXPECT_EQ(state.mergeForwardTargets().size(), targets.size());
}

TEST_F(CopyAndMergeTest, TheViewOffersTheTargetsAndForwardsToTheOneTapped)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar.screens.chat\nItem { width: 420; height: 640\n"
                           "ChatDetailScreen { anchors.fill: parent; args: ({ roomId: \"G5\" }) } }"))
        << h.errors().toStdString();
    // The screen creates its own state, so the test takes it from the chatState property and
    // attaches the recording dialogs by hand. The wait that follows matters: select() uses the
    // room notifier, which must exist first.
    auto *state = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
    ASSERT_NE(state, nullptr);
    state->setDialogs(answers.dialogs());
    ASSERT_TRUE(waitUntil([&] { return !state->loadingMessages() && state->roomStateNotifier(); }, 20'000));
    const ChatMessageList texts = serverTexts(2);
    put(texts);
    select(*state, texts);
    // The chat list comes in after the screen was built.
    chats().setChatList(uid(),
                        Json::array({fake::ChatRooms::directEntry(peer, QStringLiteral("bob")),
                                     fake::ChatRooms::groupEntry(kGid, QStringLiteral("crew"))}));
    // Both entries must be loaded before the picker opens, as the names they carry are the ones
    // offered and later quoted in the question.
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));

    state->mergeForwardToPickedTarget();
    QQuickItem *group = nullptr;
    // The lambda stores the item it finds while polling, so group is set once the wait succeeds
    // and can be clicked.
    ASSERT_TRUE(waitUntil([&] { return (group = h.findVisible(QStringLiteral("mergeTarget_G5"))) != nullptr; }));
    EXPECT_NE(h.findVisible(QStringLiteral("mergeTarget_U") + QString::number(peer)), nullptr);
    h.click(group);
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("Merged forward sent"); }, 20'000));
    ASSERT_EQ(answers.mergeQuestions.size(), 1);
    // Two texts were selected and the group was tapped, so the question carries its name "crew"
    // while the request below carries its key "G5".
    EXPECT_EQ(answers.mergeQuestions[0], qMakePair(2, QStringLiteral("crew")));
    const QList<fake::LoggedRequest> calls = fake.server->requestsTo(QStringLiteral("/message/redirect"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].inner->at("recipient"), "G5");
}

} // namespace
} // namespace pm::test
