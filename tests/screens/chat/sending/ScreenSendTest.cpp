// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screen's view sends as a user does: Enter or the send button, a paste into the
// composer, a failed message's resend and the bar's "Retry all".
#include "QmlHarness.h"
#include "SendingFixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pm::test {
namespace {

// The tests load the real chat screen into a QML harness, act on it with synthetic keys and
// clicks, and check both the state object behind it and the messages in the chat store. Each test
// calls load() first, because input makes sense only once the room's page and summary are in and
// the socket is signed in. What the user sent is read back through own(), and waitAllSent() builds
// on it to wait for the final status.
class ScreenSendTest : public SendingTest {
protected:
    void SetUp() override
    {
        registerClipboard();
        SendingTest::SetUp();
    }
    /// The screen of the peer's room, its first page in and the socket seen signed in.
    ChatDetailState *load(QmlHarness &h)
    {
        // The outer item has a fixed size for the screen to fill; without one there would be no
        // area to lay out or click.
        const QByteArray qml = "import QtQuick\nimport Pellmar.screens.chat\nItem { width: 420; height: 640\n"
                               "ChatDetailScreen { anchors.fill: parent; args: ({ roomId: \""
            + room.toUtf8() + "\" }) } }";
        EXPECT_TRUE(h.loadText(qml)) << h.errors().toStdString();
        QQuickItem *screen = h.find(QStringLiteral("chatDetailScreen"));
        auto *state = screen ? screen->property("chatState").value<ChatDetailState *>() : nullptr;
        // ASSERT macros can't be used in a function that returns a value, so the failure is
        // recorded here and the null result lets the caller stop with its own ASSERT_NE.
        EXPECT_NE(state, nullptr);
        if (!state)
            return nullptr;
        EXPECT_TRUE(waitUntil(
            [&] { return state->socketAuthenticated() && !state->loadingMessages() && state->hasSummary(); }, 20'000));
        EXPECT_TRUE(h.waitFrames());
        return state;
    }
    /// Every own message of the room has reached the server.
    static bool waitAllSent(const QString &room)
    {
        return waitUntil(
            [&] {
                const QList<ChatMessage> mine = own(room);
                // True for an empty list as well, so callers first make sure that their messages
                // are in the store. A single failed message keeps this waiting until the timeout.
                return std::all_of(mine.cbegin(), mine.cend(),
                                   [](const ChatMessage &m) { return m.status() == MessageStatus::sent; });
            },
            20'000);
    }
    static QList<ChatMessage> own(const QString &room)
    {
        // Keeps the store's order, which lets the tests take index 0 as the first message sent and
        // 1 as the second.
        QList<ChatMessage> out;
        for (const ChatMessage &m : data().messagesFor(room))
            if (m.isMe())
                out << m;
        return out;
    }
};

TEST_F(ScreenSendTest, EnterAndTheSendButtonSendShiftEnterBreaksTheLine)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h);
    ASSERT_NE(state, nullptr);
    QQuickItem *composer = h.find(QStringLiteral("composerTextArea"));
    QQuickItem *sendButton = h.find(QStringLiteral("sendButton"));
    EXPECT_FALSE(sendButton->isEnabled()) << "nothing to send";

    h.typeText(composer, QStringLiteral("first"));
    // With Shift held, Return puts a line break into the text, and the next typed word continues
    // the same message.
    h.keyClick(Qt::Key_Return, Qt::ShiftModifier);
    h.typeText(composer, QStringLiteral("line"));
    EXPECT_EQ(state->composerText(), QStringLiteral("first\nline"));
    h.keyClick(Qt::Key_Return);
    // Waits for the message to show up in the store, not for the server's answer; the
    // acknowledgements of both messages are awaited at the end of the test.
    ASSERT_TRUE(waitUntil([&] { return own(room).size() == 1; }, 20'000));
    EXPECT_EQ(own(room)[0].text(), QStringLiteral("first\nline"));
    EXPECT_TRUE(state->composerText().isEmpty());
    // The state's text and the text area's own property are separate values, so both are checked
    // to be cleared.
    EXPECT_TRUE(composer->property("text").toString().isEmpty());

    h.typeText(composer, QStringLiteral("second"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(sendButton->isEnabled());
    h.click(sendButton);
    ASSERT_TRUE(waitUntil([&] { return own(room).size() == 2; }, 20'000));
    EXPECT_EQ(own(room)[1].text(), QStringLiteral("second"));
    ASSERT_TRUE(waitAllSent(room));
}

TEST_F(ScreenSendTest, PastingTextGoesOverTheSelectionAndTheCaretFollows)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h);
    ASSERT_NE(state, nullptr);
    QQuickItem *composer = h.find(QStringLiteral("composerTextArea"));
    h.typeText(composer, QStringLiteral("see you soon"));
    // "see you " takes positions 0 to 7, so 8 to 12 selects "soon". invokeMethod returns false if
    // the call could not be made, which ends the test before a paste without a selection.
    ASSERT_TRUE(QMetaObject::invokeMethod(composer, "select", Q_ARG(int, 8), Q_ARG(int, 12)));
    QGuiApplication::clipboard()->setText(QStringLiteral("later"));
    h.keyClick(Qt::Key_V, Qt::ControlModifier);
    // The clipboard is read asynchronously.
    EXPECT_TRUE(waitUntil([&] { return state->composerText() == QStringLiteral("see you later"); }, 20'000))
        << state->composerText().toStdString();
    // The caret belongs after the pasted word, at 8 + 5 = 13. It is awaited separately because it
    // may move later than the text changes.
    EXPECT_TRUE(waitUntil([&] { return composer->property("cursorPosition").toInt() == 13; }, 20'000));
}

TEST_F(ScreenSendTest, AFailedMessageIsSentAgainFromItsBubbleOrTheBar)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *state = load(h);
    ASSERT_NE(state, nullptr);
    // With the socket down the sends go over HTTP, where the scripted replies below can make them
    // fail.
    ASSERT_TRUE(socketDown(*state));
    for (int i = 0; i < 2; ++i) {
        // One error reply is scripted for each send, so none is left over for the resends further
        // down, which are meant to succeed.
        center().scriptSendReply(fake::SecretReply::plain("", 500));
        state->setComposerText(QStringLiteral("try %1").arg(i));
        // Runs the send to its end, so its failure is settled before the next round scripts
        // another reply.
        ASSERT_TRUE(awaitVoid(state->sendText(), 20'000));
        state->setComposerText(QString());
    }
    ASSERT_EQ(state->failedCount(), 2);
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *bar = h.findVisible(QStringLiteral("failedMessagesBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(state->failedText(), QStringLiteral("2 messages not sent"));

    QList<QQuickItem *> resends;
    // findAll returns hidden buttons as well; only those that can be seen count as an offer to
    // resend.
    for (QQuickItem *item : h.findAll(QStringLiteral("resendButton")))
        if (item->isVisible())
            resends << item;
    ASSERT_EQ(resends.size(), 2);
    // Either button would do, since the checks that follow look only at how many failed messages
    // remain: 2 - 1 = 1, which also switches the bar to its singular wording.
    h.click(resends[0]);
    ASSERT_TRUE(waitUntil([&] { return state->failedCount() == 1; }, 20'000));
    EXPECT_EQ(state->failedText(), QStringLiteral("1 message not sent"));

    // One failed message is left for the bar to retry, the other having gone out from its bubble.
    h.click(h.findVisible(QStringLiteral("retryAllButton")));
    ASSERT_TRUE(waitUntil([&] { return state->failedCount() == 0; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    // Looked up with find rather than findVisible, because the bar is expected to exist but be
    // hidden.
    EXPECT_FALSE(h.find(QStringLiteral("failedMessagesBar"))->isVisible());
    // The socket may be back by now: then the acks decide, a moment later.
    EXPECT_TRUE(waitAllSent(room));
}

} // namespace
} // namespace pm::test
