// SPDX-License-Identifier: GPL-3.0-or-later
// The composer bound to a real chat screen of alice's: typing packets reach the fake server over
// the socket, sends and replies go through the screen, and a voice recording goes out as a file
// message whose recording is gone afterwards.
#include "SendingFixture.h"

#include "platform/Channels.h"
#include "plugins/GstAudioRecorder.h"
#include "screens/chat/composer/MessageComposerState.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace pm::test {
namespace {

// Drives the composer's state object as its text field would and checks the far end: typing
// packets in the fake server's log, message status in the cache, and requests caught by a replaced
// uploader. The composer must be given its chat before text, keys or recordings mean anything, as
// it takes its room from there. Typing checks compare the whole log, so each test clears it before
// the part it measures. Typing and recording time is moved by hand with advance, while network and
// audio are waited for in real time.
class ComposerChatTest : public SendingTest {
protected:
    /// The typing packets of the server's log, as "room:start" or "room:stop".
    QStringList typing()
    {
        QStringList out;
        for (const Json &p : rt().received()) {
            const std::string type = p.value("type", std::string());
            if (type == "typing.start" || type == "typing.stop")
                out << QString::fromStdString(p.value("room_id", std::string()))
                        + (type == "typing.start" ? QStringLiteral(":start") : QStringLiteral(":stop"));
        }
        return out;
    }
    bool waitTyping(const QStringList &expected)
    {
        // Waits for the count alone, then lets queued events run and compares exactly, so a
        // surplus or misplaced packet fails instead of being overlooked.
        const bool reached = waitUntil([&] { return typing().size() >= expected.size(); }, 20'000);
        processEvents();
        return reached && typing() == expected;
    }
    /// What the user typed, as the field tells the composer.
    static void edit(MessageComposerState &composer, const QString &text)
    {
        // The text is set first because the typing update judges the new text: an empty one means
        // stop.
        composer.setText(text);
        composer.updateTyping();
    }
};

TEST_F(ComposerChatTest, TypingStartsOncePerBurstAndStopsOnClearingIdlingOrClosing)
{
    ASSERT_TRUE(AuthState::instance().profile().has_value()) << "typing needs the loaded profile";
    ChatDetailState &state = openRoom();
    // Held by pointer so that the test can destroy it midway, which is how closing is played.
    auto composer = std::make_unique<MessageComposerState>();
    composer->setChat(&state);
    ASSERT_EQ(composer->roomKey(), room);
    rt().clearLog();

    edit(*composer, QStringLiteral("h"));
    // A second change within the burst must add no packet.
    edit(*composer, QStringLiteral("he"));
    ASSERT_TRUE(waitTyping({room + ":start"})) << typing().join(u' ').toStdString();
    edit(*composer, QString());
    ASSERT_TRUE(waitTyping({room + ":start", room + ":stop"})) << typing().join(u' ').toStdString();

    edit(*composer, QStringLiteral("x"));
    // With an idle time of 6,000 ms: "x" at 0 and "xy" at 5,999 move the stop to 11,999. The next
    // advance ends at 11,998, still without a stop, and one more millisecond brings it.
    advance(MessageComposerState::kTypingIdleMs - 1);
    edit(*composer, QStringLiteral("xy")); // a change restarts the 6 s
    advance(MessageComposerState::kTypingIdleMs - 1);
    ASSERT_TRUE(waitTyping({room + ":start", room + ":stop", room + ":start"}));
    advance(1);
    ASSERT_TRUE(waitTyping({room + ":start", room + ":stop", room + ":start", room + ":stop"}));
    // Leaves the composer typing again, so that closing it below has something to stop.
    edit(*composer, QStringLiteral("xyz"));
    ASSERT_TRUE(waitTyping({room + ":start", room + ":stop", room + ":start", room + ":stop", room + ":start"}));

    rt().clearLog();
    composer.reset();
    ASSERT_TRUE(waitTyping({room + ":stop"})) << "closing while typing tells the peer";
}

TEST_F(ComposerChatTest, SwitchingRoomsStopsTypingInTheOldOneFirst)
{
    ChatDetailState &state = openRoom();
    const qint64 carol = fake.server->state().addAccount(QStringLiteral("carol"), QStringLiteral("carol-password"));
    const QString other = QStringLiteral("U") + QString::number(carol);
    MessageComposerState composer;
    composer.setChat(&state);
    rt().clearLog();
    edit(composer, QStringLiteral("draft"));
    ASSERT_TRUE(waitTyping({room + ":start"}));
    // The screen takes the bare uid, while the room key carries the "U" prefix.
    state.setRoomId(QString::number(carol));
    ASSERT_EQ(composer.roomKey(), other);
    // Nothing is edited after the switch; the composer itself starts typing in the new room, and
    // only after the stop for the old one.
    ASSERT_TRUE(waitTyping({room + ":start", room + ":stop", other + ":start"})) << typing().join(u' ').toStdString();
}

TEST_F(ComposerChatTest, EnterSendsTheScreensTextAndTheReplyStripFollowsTheScreen)
{
    ChatDetailState &state = openRoom();
    MessageComposerState composer;
    composer.setChat(&state);
    composer.setText(QStringLiteral("hello bob"));
    EXPECT_EQ(state.composerText(), QStringLiteral("hello bob")) << "one text for screen and composer";
    // Both 9s are the end of "hello bob": a caret with nothing selected.
    ASSERT_TRUE(composer.handleKey(Qt::Key_Return, Qt::NoModifier, false, 9, 9, false));
    ASSERT_TRUE(waitUntil([&] { return !lastClientMid(room).isEmpty(); }, 20'000));
    ASSERT_TRUE(waitStatus(room, lastClientMid(room), MessageStatus::sent));
    EXPECT_EQ(cached(room, lastClientMid(room))->text(), QStringLiteral("hello bob"));
    EXPECT_EQ(composer.text(), QString()) << "the screen cleared its text";

    const ChatMessage target = *cached(room, lastClientMid(room));
    state.startReply(target);
    ASSERT_TRUE(waitUntil([&] { return composer.hasReply(); }));
    // The target is the user's own message, hence "Me".
    EXPECT_EQ(composer.reply().value("header").toString(), QStringLiteral("Replying to Me"));
    composer.cancelReply();
    EXPECT_FALSE(composer.hasReply());
    // Cancelling in the composer also clears the target held by the screen's room state.
    EXPECT_FALSE(state.roomState()->replyTarget().has_value());
}

TEST_F(ComposerChatTest, ARecordedVoiceMessageGoesOutAndItsRecordingIsGone)
{
    ChatDetailState &state = openRoom();
    // The registry is shared by the whole process, so the recorder is registered only if no
    // earlier test has done so.
    if (!platform::PlatformRegistry::instance().channel(platform::names::kAudioRecorder))
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("AudioRecorderPlugin"))
            .registerChannel(std::make_unique<runner::GstAudioRecorder>(platform::names::kAudioRecorder));
    auto *gst = qobject_cast<runner::GstAudioRecorder *>(
        platform::PlatformRegistry::instance().channel(platform::names::kAudioRecorder));
    ASSERT_TRUE(gst && gst->isAvailable());
    // A generated tone replaces the microphone; being live, it delivers sound at real speed.
    gst->setSource(QStringLiteral("audiotestsrc is-live=true"));
    QList<QPair<UploadRequest, qint64>> uploads; // with the bytes read at upload time
    FileService::setUploader([&](UploadRequest request) -> QCoro::Task<std::optional<QString>> {
        QFile file(request.path);
        // Read during the upload, since the recording is deleted after sending; -1 marks a file
        // that would not open.
        const qint64 size = file.open(QIODevice::ReadOnly) ? file.readAll().size() : -1;
        uploads << qMakePair(request, size);
        co_return QStringLiteral("voice-hash");
    });
    MessageComposerState composer;
    composer.setChat(&state);
    // Voice mode comes first, as the recorder state is dereferenced right after.
    composer.enterVoiceMode();
    VoiceRecorderState &voice = *composer.voice();
    QSignalSpy levels(gst, &platform::AudioRecorderChannel::levelChanged);
    voice.press();
    ASSERT_TRUE(waitUntil([&] { return voice.recording(); }, 20'000));
    // Kept now, to compare with the upload and to look for the file once sending is over.
    const QString path = voice.recordingPath().value_or(QString());
    for (int i = 0; i < 8; ++i)
        advance(VoiceRecorderState::kTickMs);
    // The ticks above pass in no real time, so this waits until actual sound has arrived;
    // otherwise the file could still be empty on release.
    ASSERT_TRUE(waitUntil([&] { return levels.size() >= 10; }, 20'000));
    voice.release();
    ASSERT_TRUE(waitUntil([&] { return !uploads.isEmpty(); }, 20'000));
    EXPECT_EQ(uploads.first().first.path, path);
    EXPECT_GT(uploads.first().second, 0) << "the upload read the whole recording";
    ASSERT_TRUE(waitStatus(room, uploads.first().first.clientMid, MessageStatus::sent));
    const ChatMessage sent = *cached(room, uploads.first().first.clientMid);
    EXPECT_EQ(sent.type(), MessageType::audio);
    ASSERT_TRUE(sent.media() && sent.media()->durationMs);
    // The duration is counted in ticks, so it is exact however long the real recording took.
    EXPECT_EQ(*sent.media()->durationMs, 8 * VoiceRecorderState::kTickMs);
    // The file is looked for only after sending has ended, since until then it may still be in
    // use.
    ASSERT_TRUE(waitUntil([&] { return !voice.sending(); }));
    EXPECT_FALSE(QFileInfo::exists(path));
}

class ComposerPasteTest : public ComposerChatTest {
protected:
    void SetUp() override
    {
        registerClipboard();
        ComposerChatTest::SetUp();
        // Emptied last, so nothing left by an earlier test can be pasted.
        QGuiApplication::clipboard()->clear();
    }
};

TEST_F(ComposerPasteTest, CommandVSendsTheClipboardsFilesOrPutsItsTextOverTheSelection)
{
    ChatDetailState &state = openRoom();
    QList<UploadRequest> uploads;
    FileService::setUploader([&](UploadRequest request) -> QCoro::Task<std::optional<QString>> {
        uploads << request;
        co_return QStringLiteral("pasted-hash");
    });
    MessageComposerState composer;
    composer.setChat(&state);
    QSignalSpy edits(&composer, &MessageComposerState::editRequested);
    composer.setText(QStringLiteral("hello world"));

    const QString notes = homePath() + QStringLiteral("/notes.txt");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some notes");
    // Closing writes out the buffered text before the composer can read the file.
    file.close();
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(notes)});
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);
    // 6 and 11 select "world"; a pasted file must leave that selection's text alone.
    ASSERT_TRUE(composer.handleKey(Qt::Key_V, Qt::ControlModifier, false, 6, 11, false));
    ASSERT_TRUE(waitUntil([&] { return !uploads.isEmpty(); }, 20'000));
    EXPECT_EQ(uploads.first().fileName, QStringLiteral("notes.txt"));
    EXPECT_EQ(composer.text(), QStringLiteral("hello world")) << "files go as attachments, not as text";

    QGuiApplication::clipboard()->setText(QStringLiteral("there"));
    // The same paste with the other modifier: both are accepted.
    ASSERT_TRUE(composer.handleKey(Qt::Key_V, Qt::MetaModifier, false, 6, 11, false));
    ASSERT_TRUE(waitUntil([&] { return !edits.isEmpty(); }, 20'000));
    EXPECT_EQ(composer.text(), QStringLiteral("hello there"));
    // "there" replaces positions 6 to 11, so the caret lands at 6 + 5 = 11.
    EXPECT_EQ(edits.last().at(1).toInt(), 11) << "the caret after the pasted text";
    // Still one: pasting text did not send the earlier file again.
    EXPECT_EQ(uploads.size(), 1);
}

} // namespace
} // namespace pm::test
