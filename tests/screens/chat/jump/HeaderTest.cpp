// SPDX-License-Identifier: GPL-3.0-or-later
// A group's header bars: what the pinned bar shows, who may unpin from the sheet, the essence
// strip's count and the enter hint's acknowledgement.
#include "ChatDetailFixture.h"
#include "SentMessage.h"
#include "endpoints/GroupEndpoints.h"
#include "services/api/session/AuthState.h"
#include "services/realtime/MessageActionsApi.h"
#include "services/settings/DraftStore.h"

namespace pm::test {
namespace {

// Runs a group's screen against the fake server and reads the values its header bars would show.
// The server's side, such as roles, essence and the enter hint, is set before openGroup(), which
// waits until the first loads are over. Pins are then put straight into the state, so a test
// decides their order and their messages itself. To see a changed role or hint, a test closes the
// screen and opens it again.
const QString kGroup = QStringLiteral("G5");

class HeaderTest : public ChatDetailTest {
protected:
    // User 42 owns the group and our own account is a plain member. A test that needs a manager's
    // rights changes the role before it opens the screen.
    void SetUp() override
    {
        ChatDetailTest::SetUp();
        fake::setGroupRole(*fake.server, 5, 42, QStringLiteral("owner"));
        fake::setGroupRole(*fake.server, 5, uid(), QStringLiteral("member"));
    }
    /// The group's screen with its members, role and enter hint in.
    ChatDetailState &openGroup()
    {
        ChatDetailState &state = openLoaded(kGroup);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a timeout the failure is recorded and the state is returned all the same.
        EXPECT_TRUE(waitUntil([&] { return !state.mentionCandidates().isEmpty(); }, 20'000));
        // The pins load after the members: the tests' own pins must not be replaced by them.
        EXPECT_TRUE(waitUntil([&] { return !state.pinnedLoading() && !state.essenceLoading(); }, 20'000));
        processEvents();
        return state;
    }
    // The time follows the mid, so a higher mid is also the later message. The sender's uid is
    // ours or 42, whatever the name says, which lets a test leave the name out or blank.
    ChatMessage message(qint64 mid, std::optional<QString> sender, const QString &text, bool mine = false,
                        std::optional<MessageMedia> media = std::nullopt)
    {
        return SentMessage{.mid = mid,
                           .timestampMs = 1'000 * mid,
                           .text = text,
                           .senderName = std::move(sender),
                           .senderUid = mine ? uid() : 42,
                           .isMe = mine,
                           .media = std::move(media)}
            .make();
    }
    // The pin's id and its message's mid are separate numbers: pin(10, 1) is pin 10 on message 1.
    static PinnedMessage pin(qint64 pinId, qint64 mid) { return PinnedMessage{pinId, mid, 42, 0}; }
};

TEST_F(HeaderTest, ThePinnedBarShowsTheClampedPinWithItsPlaceSenderAndText)
{
    ChatDetailState &state = openGroup();
    MessageMedia file;
    file.fileName = QStringLiteral("report.pdf");
    MessageMedia unnamed;
    // One message for each way of showing a pin: plain text, our own without a name, a file with a
    // name, and media without one.
    data().putRoomMessages(kGroup,
                           {message(1, QStringLiteral("bob"), QStringLiteral("first")),
                            message(2, std::nullopt, QString(), true),
                            message(3, QStringLiteral(" "), QString(), false, file),
                            message(4, QStringLiteral("bob"), QString(), false, unnamed)});
    processEvents();
    EXPECT_TRUE(state.pinnedBar().isEmpty());
    EXPECT_FALSE(state.showPinnedBar());

    state.setPinnedMessages({pin(10, 1)});
    QVariantMap bar = state.pinnedBar();
    EXPECT_TRUE(state.showPinnedBar());
    // A single pin has no place to show, so the position stays empty although the count is 1.
    EXPECT_EQ(bar.value("position").toString(), QString());
    EXPECT_EQ(bar.value("count").toInt(), 1);
    EXPECT_EQ(bar.value("sender").toString(), QStringLiteral("bob"));
    EXPECT_EQ(bar.value("text").toString(), QStringLiteral("first"));

    state.setPinnedMessages({pin(10, 1), pin(11, 3), pin(12, 2)});
    // Past the end on purpose: with three pins 5 is clamped to 2, the last one. That is pin 12 on
    // message 2, shown as 3/3 because the text counts from one.
    state.setPinnedIndex(5);
    bar = state.pinnedBar();
    EXPECT_EQ(bar.value("index").toInt(), 2);
    EXPECT_EQ(bar.value("position").toString(), QStringLiteral(" · 3/3"));
    // Our own message without a sender name: our username.
    EXPECT_EQ(bar.value("sender").toString(), AuthState::instance().profile()->username);

    // Pin 11, on message 3, which has a file name.
    state.setPinnedIndex(1);
    bar = state.pinnedBar();
    EXPECT_TRUE(bar.value("attachment").toBool());
    EXPECT_EQ(bar.value("attachmentName").toString(), QStringLiteral("report.pdf"));
    // The index stays at 1 and now means pin 13 on message 4. Its media has no file name, so the
    // general word is shown.
    state.setPinnedMessages({pin(10, 1), pin(13, 4)});
    EXPECT_EQ(state.pinnedBar().value("attachmentName").toString(), QStringLiteral("Attachment"));

    // A pin whose message is neither cached nor loaded shows "...", until the list holds it.
    state.setPinnedMessages({pin(14, 99)});
    EXPECT_FALSE(state.pinnedBar().value("loaded").toBool());
    data().putRoomMessages(kGroup, data().messagesFor(kGroup) << message(99, QStringLiteral("bob"), "late"));
    processEvents();
    EXPECT_TRUE(state.pinnedBar().value("loaded").toBool());
    // Once the list holds the message it is also in the cache, under its mid.
    EXPECT_EQ(state.pinnedMessageCache().value(99)->text(), QStringLiteral("late"));

    // A tap leads to the shown pin's message.
    state.openPinnedBarMessage();
    EXPECT_EQ(state.highlightedMid(), 99);
}

TEST_F(HeaderTest, OnlyOwnersAndAdminsGetUnpinControlsInTheSheet)
{
    ChatDetailState &member = openGroup();
    EXPECT_FALSE(member.pinnedSheet().value("mayManage").toBool());
    // Closed first, so that the next openGroup() starts a new screen and picks up the role set in
    // between.
    close(member);

    fake::setGroupRole(*fake.server, 5, uid(), QStringLiteral("admin"));
    ChatDetailState &admin = openGroup();
    // The role can arrive after the loads that openGroup() waits for.
    ASSERT_TRUE(waitUntil([&] { return admin.isGroupManager(); }, 20'000));
    admin.setPinnedMessages({pin(20, 7)});
    // No message 7 was added, yet the sheet lists the pin: its entries come from the pins, not
    // from the loaded messages.
    const QVariantMap sheet = admin.pinnedSheet();
    EXPECT_TRUE(sheet.value("mayManage").toBool());
    ASSERT_EQ(sheet.value("pins").toList().size(), 1);
    EXPECT_EQ(sheet.value("pins").toList().first().toMap().value("pinId").toLongLong(), 20);
}

TEST_F(HeaderTest, TheEssenceStripCountsTheGroupsEssence)
{
    // addMessage() returns the place in the room's history, while the essence call takes the mid,
    // so the message is looked up again.
    const qint64 first = history().message(kGroup, history().addMessage(kGroup, 42, "a"))->at("mid").get<qint64>();
    const qint64 second = history().message(kGroup, history().addMessage(kGroup, 42, "b"))->at("mid").get<qint64>();
    const QString password = AuthState::instance().password().value_or(QString());
    fake::setGroupRole(*fake.server, 5, uid(), QStringLiteral("admin")); // essence is the managers'
    ASSERT_TRUE(awaitTask(api::addEssence(uid(), password, 5, first), 20'000).value_or(false));
    ChatDetailState &state = openGroup();
    // Waits for the count and for the end of the load, so that the text is not read halfway. One
    // entry gives the singular, two the plural.
    ASSERT_TRUE(waitUntil([&] { return state.essenceMids().size() == 1 && !state.essenceLoading(); }, 20'000));
    EXPECT_TRUE(state.showEssenceStrip());
    EXPECT_EQ(state.essenceText(), QStringLiteral("1 essence"));

    ASSERT_TRUE(awaitTask(api::addEssence(uid(), password, 5, second), 20'000).value_or(false));
    // The second entry was added at the server only; the open screen learns of it through this
    // load.
    state.loadEssence();
    ASSERT_TRUE(waitUntil([&] { return state.essenceMids().size() == 2 && !state.essenceLoading(); }, 20'000));
    EXPECT_EQ(state.essenceText(), QStringLiteral("2 essences"));
}

TEST_F(HeaderTest, ADismissedEnterHintStaysHiddenUntilItsTextChanges)
{
    DraftStore::instance().attach(session()); // the acknowledgement is kept per account
    fake::setGroupEnterHint(*fake.server, 5, QStringLiteral("Be kind"));
    ChatDetailState &first = openGroup();
    ASSERT_TRUE(waitUntil([&] { return first.showEnterHintBanner(); }, 20'000));
    EXPECT_EQ(first.groupEnterHint(), QStringLiteral("Be kind"));
    first.dismissEnterHint();
    EXPECT_FALSE(first.showEnterHintBanner());
    // Lets work queued by the dismissal run before the screen is closed.
    processEvents();
    close(first);

    ChatDetailState &again = openGroup();
    // The text is there again, so the banner is hidden by the acknowledgement and not for want of
    // a hint.
    EXPECT_EQ(again.groupEnterHint(), QStringLiteral("Be kind"));
    EXPECT_FALSE(again.showEnterHintBanner());
    close(again);

    // The acknowledgement belongs to the old text; a different one brings the banner back.
    fake::setGroupEnterHint(*fake.server, 5, QStringLiteral("Be kinder"));
    ChatDetailState &changed = openGroup();
    ASSERT_TRUE(waitUntil([&] { return changed.showEnterHintBanner(); }, 20'000));
}

} // namespace
} // namespace pm::test
