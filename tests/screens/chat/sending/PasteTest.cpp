// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting into the chat screen from the system clipboard: files and pictures are sent one after
// another through the attachment pipeline, text goes into the composer over its selection.
#include "SendingFixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

namespace pm::test {
namespace {

// The fixture swaps the real uploader for a coroutine that records each request and answers with a
// made-up hash, so no file leaves the process. The tests fill the system clipboard, call
// pasteFromClipboard on an open room's state, and then look at the composer text or at the
// recorded requests and the messages cached under their client ids. Pasting works asynchronously,
// so each check follows a wait: for the caret signal, for a number of uploads, or for a message
// status.
class PasteTest : public SendingTest {
protected:
    void SetUp() override
    {
        registerClipboard();
        SendingTest::SetUp();
        // The clipboard outlives a single test, so whatever the previous one left there is dropped
        // first.
        QGuiApplication::clipboard()->clear();
        FileService::setUploader([this](UploadRequest request) -> QCoro::Task<std::optional<QString>> {
            // Recorded before the size is read, so the first upload is answered with hash-1, the
            // second with hash-2.
            uploads << request;
            const std::optional<QString> hash = QStringLiteral("hash-%1").arg(uploads.size());
            co_return hash;
        });
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = homePath() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    bool waitUploads(qsizetype count)
    {
        // Counts requests only. The message may not be sent yet when this returns, so the tests go
        // on to wait for its status.
        return waitUntil([&] { return uploads.size() >= count; }, 20'000);
    }
    /// Pastes over the selection and waits for the composer to change; the caret it asked for.
    static std::optional<int> pasteText(ChatDetailState &state, int start, int end)
    {
        // The spy is set up before the paste so that a signal emitted during the call itself is
        // counted too.
        QSignalSpy caret(&state, &ChatDetailState::composerCaretRequested);
        state.pasteFromClipboard(start, end);
        // On a timeout the empty optional makes the caller's comparison fail, instead of first()
        // being called on an empty list.
        if (!waitUntil([&] { return !caret.isEmpty(); }, 20'000))
            return std::nullopt;
        return caret.first().first().toInt();
    }

    // In order of arrival, filled by the uploader set in SetUp. Each test has its own fixture
    // object and so starts with an empty list.
    QList<UploadRequest> uploads;
};

TEST_F(PasteTest, TextReplacesTheSelectionOrGoesAtTheEnd)
{
    ChatDetailState &state = openRoom();
    state.setComposerText(QStringLiteral("hello world"));
    QGuiApplication::clipboard()->setText(QStringLiteral("there"));
    // Positions 6 to 11 cover "world"; the five pasted characters end at 6 + 5 = 11.
    EXPECT_EQ(pasteText(state, 6, 11), 11);
    EXPECT_EQ(state.composerText(), QStringLiteral("hello there"));
    // Start and end are put in order: 0 to 5 covers "hello", and the caret lands at 0 + 5.
    EXPECT_EQ(pasteText(state, 5, 0), 5) << "a selection made backwards";
    EXPECT_EQ(state.composerText(), QStringLiteral("there there"));
    EXPECT_EQ(pasteText(state, -1, -1), 16) << "no selection: at the end";
    EXPECT_EQ(state.composerText(), QStringLiteral("there therethere"));
    // The text is 16 characters long, so an end of 99 voids the whole selection: the start at 3 is
    // ignored too, and the caret is 16 + 5 = 21.
    EXPECT_EQ(pasteText(state, 3, 99), 21) << "a selection past the end: at the end";
    EXPECT_EQ(state.composerText(), QStringLiteral("there theretherethere"));

    QGuiApplication::clipboard()->clear();
    const QString before = state.composerText();
    QSignalSpy caret(&state, &ChatDetailState::composerCaretRequested);
    state.pasteFromClipboard(0, 0);
    // Nothing is expected to happen, so there is no condition to wait for; pending events get
    // their turn before the checks.
    processEvents();
    EXPECT_EQ(state.composerText(), before);
    EXPECT_TRUE(caret.isEmpty());
    EXPECT_TRUE(uploads.isEmpty());
}

TEST_F(PasteTest, PastedFilesAreSentInOrderEachWithItsOwnClientId)
{
    ChatDetailState &state = openRoom();
    state.setComposerText(QStringLiteral("typed"));
    // A picture whose name says nothing is still sent as one; a text file goes as a file.
    const QString picture = writeFile(QStringLiteral("screenshot"), pngBytes());
    const QString notes = writeFile(QStringLiteral("notes.txt"), QByteArray("some notes"));
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)});
    mime->setText(QStringLiteral("ignored"));
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);

    state.pasteFromClipboard(0, 0);
    ASSERT_TRUE(waitUploads(2));
    EXPECT_EQ(state.composerText(), QStringLiteral("typed")) << "the clipboard text is ignored";
    EXPECT_EQ(uploads[0].fileName, QStringLiteral("screenshot.png")) << "named for its content";
    EXPECT_EQ(uploads[1].fileName, QStringLiteral("notes.txt"));
    EXPECT_NE(uploads[0].clientMid, uploads[1].clientMid);
    // Keyed by file name, so the type checks below don't depend on which message was sent first.
    QHash<QString, MessageType> types;
    for (const UploadRequest &u : std::as_const(uploads)) {
        EXPECT_FALSE(u.bytes) << "a file on disk is read by the uploader";
        ASSERT_TRUE(waitStatus(room, u.clientMid, MessageStatus::sent));
        types.insert(u.fileName, cached(room, u.clientMid)->type());
    }
    EXPECT_EQ(types.value(QStringLiteral("screenshot.png")), MessageType::image);
    EXPECT_EQ(types.value(QStringLiteral("notes.txt")), MessageType::file);
}

TEST_F(PasteTest, APastedPictureIsSentAsAPngImage)
{
    ChatDetailState &state = openRoom();
    // Width and height differ, so a swap of the two would show in the size check.
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(image);
    state.pasteFromClipboard();
    ASSERT_TRUE(waitUploads(1));
    const UploadRequest &u = uploads[0];
    EXPECT_TRUE(u.fileName.endsWith(QStringLiteral(".png"))) << u.fileName.toStdString();
    EXPECT_EQ(u.roomKey, room);
    ASSERT_TRUE(u.bytes);
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(*u.bytes, "PNG"));
    EXPECT_EQ(sent.size(), QSize(6, 3));
    ASSERT_TRUE(waitStatus(room, u.clientMid, MessageStatus::sent));
    const ChatMessage m = *cached(room, u.clientMid);
    EXPECT_EQ(m.type(), MessageType::image);
    EXPECT_EQ(m.text(), QStringLiteral("[IMAGE]"));
    ASSERT_TRUE(m.media());
    // The hash from the first upload's answer has been carried into the message.
    EXPECT_EQ(m.media()->fileHash, QStringLiteral("hash-1"));
    EXPECT_TRUE(m.media()->bytes) << "kept for a resend";
}

} // namespace
} // namespace pm::test
