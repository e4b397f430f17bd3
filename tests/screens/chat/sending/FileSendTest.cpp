// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedOpenDialog.h"
#include "SendingFixture.h"
#include "platform/FileDialogChannels.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/ServerInfo.h"
#include "services/store/LocalMessageStore.h"

#include <QFile>
#include <QFileInfo>

namespace pm::test {
namespace {

using Ack = fake::MessageCenter::Ack;

TEST(FileSendRules, TheMessageTypeComesFromTheExtension)
{
    // The part after the last dot decides, whatever its case, so "x.tar.webp" goes by "webp". A
    // name without a dot is taken whole: "png" counts as an image, "README" as a plain file.
    // "photo." and the empty name leave nothing to go by and are plain files too.
    const QList<QPair<QString, MessageType>> cases{
        {"a.PNG", MessageType::image},    {"x.tar.webp", MessageType::image}, {"clip.MoV", MessageType::video},
        {"song.m4a", MessageType::audio}, {"notes.pdf", MessageType::file},   {"README", MessageType::file},
        {"png", MessageType::image},      {"photo.", MessageType::file},      {"", MessageType::file},
    };
    for (const auto &[name, type] : cases)
        EXPECT_EQ(ChatDetailState::messageTypeForFileName(name), type) << name.toStdString();
}

// A sending test whose uploads never leave the process: each request is recorded in uploads, and
// nextHash decides how it ends.
class FileSendTest : public SendingTest {
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        // Reads nextHash when an upload runs, not when the uploader is set, so a test can change
        // the answer between a send and its resend.
        FileService::setUploader([this](UploadRequest request) -> QCoro::Task<std::optional<QString>> {
            uploads << request;
            const std::optional<QString> hash = nextHash; // a copy: never co_return a member
            co_return hash;
        });
    }
    /// A file of size bytes in the test's home.
    QString makeFile(const QString &name, qint64 size)
    {
        const QString path = homePath() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing any real content, so the message type of such a file can
        // come from its name alone. The file is closed when f goes out of scope.
        f.resize(size);
        return path;
    }
    /// Files on disk through the screen's attachment pipeline, run to its end.
    static bool sendFiles(ChatDetailState &state, const QStringList &paths)
    {
        QList<ClipboardAttachment> files;
        // The bytes stay empty and only the path is given, as for a file that was never read into
        // memory.
        for (const QString &path : paths)
            files << ClipboardAttachment{QFileInfo(path).fileName(), QFileInfo(path).size(), {}, path};
        // True means that the pipeline ended within 20 seconds, not that anything was sent: a
        // failed upload also ends it normally.
        return awaitVoid(state.sendAttachments(files), 20'000);
    }
    // The info is held by the API client's single instance, so a test that sets a limit hands back
    // null at its end.
    static void setUploadLimit(qint64 bytes)
    {
        auto info = std::make_shared<ServerInfo>();
        info->max_file_size = bytes;
        PmApiClient::instance().setServerInfo(info);
    }

    QList<UploadRequest> uploads;
    // Without a value the upload ends with no hash, which the sender must treat as a failure.
    std::optional<QString> nextHash = QStringLiteral("hash-1");
};

TEST_F(FileSendTest, APickedFileIsUploadedByPathThenSentOverTheSocket)
{
    ChatDetailState &state = openRoom();
    const QString path = makeFile(QStringLiteral("report.pdf"), 2'000);
    ASSERT_TRUE(sendFiles(state, {path}));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_FALSE(uploads.at(0).bytes); // the uploader reads the file, not the UI thread
    EXPECT_EQ(uploads.at(0).path, path);
    EXPECT_EQ(uploads.at(0).fileName, QStringLiteral("report.pdf"));
    EXPECT_EQ(uploads.at(0).roomKey, room);
    // Made by the client before the upload, and the key by which the cache and the fake server are
    // asked about this message from here on.
    const QString cm = uploads.at(0).clientMid;
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    const ChatMessage m = *cached(room, cm);
    EXPECT_EQ(m.text(), QStringLiteral("[FILE] report.pdf"));
    EXPECT_EQ(m.type(), MessageType::file);
    ASSERT_TRUE(m.media());
    EXPECT_EQ(m.media()->fileHash, QStringLiteral("hash-1"));
    // The message's path is built from the hash the uploader returned, not from the local file.
    EXPECT_TRUE(m.media()->path.endsWith(QStringLiteral("/file/get_file/hash-1")));
    EXPECT_EQ(m.media()->mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(center().socketArrivals(cm), 1);
    EXPECT_EQ(center().httpArrivals(cm), 0);
}

TEST_F(FileSendTest, AFileIsAnImageByItsContentElseByItsName)
{
    const QByteArray png = pngBytes();
    const QString shot = homePath() + QStringLiteral("/shot");
    QFile f(shot);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    // The fields are name, size, bytes and path. "shot" and "clip" have no extension and are
    // images by their PNG content, one read from disk and one from memory. "pic.png" holds plain
    // text, so its name decides. "gone.bin" can't be read at all and also falls back to its name.
    const QList<std::tuple<ClipboardAttachment, MessageType>> cases{
        {{QStringLiteral("shot"), png.size(), {}, shot}, MessageType::image},
        {{QStringLiteral("song.mp3"), 5, {}, makeFile(QStringLiteral("song.mp3"), 5)}, MessageType::audio},
        {{QStringLiteral("clip"), png.size(), png, {}}, MessageType::image},
        {{QStringLiteral("a.txt"), 1, "x", {}}, MessageType::file},
        {{QStringLiteral("pic.png"), 4, "text", {}}, MessageType::image},
        {{QStringLiteral("gone.bin"), 1, {}, homePath() + QStringLiteral("/gone.bin")}, MessageType::file},
    };
    for (const auto &[file, type] : cases)
        EXPECT_EQ(ChatDetailState::attachmentMessageType(file), type) << file.name.toStdString();
}

TEST_F(FileSendTest, AnUploadWithoutHashFailsQuietlyAndAResendWithTheFileGoneSaysSo)
{
    ChatDetailState &state = openRoom();
    const QString path = makeFile(QStringLiteral("pic.png"), 100);
    nextHash.reset();
    // A marker: if it still shows after the failed upload, that failure put up no message of its
    // own.
    SnackbarService::instance().show(QStringLiteral("untouched"));
    ASSERT_TRUE(sendFiles(state, {path}));
    const QString cm = uploads.at(0).clientMid;
    EXPECT_EQ(cached(room, cm)->status(), MessageStatus::failed);
    EXPECT_EQ(cached(room, cm)->ackError(), QStringLiteral("send.upload"));
    EXPECT_EQ(cached(room, cm)->text(), QStringLiteral("[IMAGE]"));
    EXPECT_EQ(snackbar(), QStringLiteral("untouched"));

    // The resend needs the file again, as no hash was ever received. With the file gone the
    // uploader isn't called a second time, so the count stays at 1, and this time the user is
    // told.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(awaitVoid(state.resendMessage(*cached(room, cm)), 20'000));
    EXPECT_EQ(uploads.size(), 1);
    EXPECT_EQ(cached(room, cm)->ackError(), QStringLiteral("send.upload"));
    EXPECT_EQ(snackbar(), QStringLiteral("Send failed"));
}

TEST_F(FileSendTest, AResendOfAFailedUploadUploadsAgainAndSends)
{
    ChatDetailState &state = openRoom();
    const QString path = makeFile(QStringLiteral("clip.mp4"), 100);
    nextHash.reset();
    ASSERT_TRUE(sendFiles(state, {path}));
    const QString cm = uploads.at(0).clientMid;
    // The first upload has failed by now, so only the resend gets this hash.
    nextHash = QStringLiteral("hash-2");
    ASSERT_TRUE(awaitVoid(state.resendMessage(*cached(room, cm)), 20'000));
    ASSERT_EQ(uploads.size(), 2);
    // The resend keeps the client mid, so it updates the failed message and doesn't add a second
    // one.
    EXPECT_EQ(uploads.at(1).clientMid, cm);
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    EXPECT_EQ(cached(room, cm)->media()->fileHash, QStringLiteral("hash-2"));
}

TEST_F(FileSendTest, AnUploadThatThrowsFailsItsMessageAndEndsTheBatch)
{
    ChatDetailState &state = openRoom();
    int calls = 0;
    // Replaces the fixture's uploader, so uploads stays empty here and the calls are counted
    // separately.
    FileService::setUploader([&calls](UploadRequest) -> QCoro::Task<std::optional<QString>> {
        ++calls;
        throw std::runtime_error("connection reset");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself and not come out of the awaited task.
        co_return std::nullopt;
    });
    const qsizetype before = data().messagesFor(room).size();
    ASSERT_TRUE(sendFiles(state, {makeFile(QStringLiteral("a.txt"), 5), makeFile(QStringLiteral("b.txt"), 5)}));
    EXPECT_EQ(calls, 1) << "the files after it are not sent";
    // One message for two files: the second file's message was never added, as the batch ended at
    // the first.
    EXPECT_EQ(data().messagesFor(room).size(), before + 1);
    const QString cm = lastClientMid(room);
    EXPECT_EQ(cached(room, cm)->status(), MessageStatus::failed) << "never left pending";
    EXPECT_EQ(cached(room, cm)->ackError(), QStringLiteral("send.upload"));
    EXPECT_EQ(logged(QStringLiteral("AttachmentUploader.uploadAttachments failed")).size(), 1);
}

TEST_F(FileSendTest, TheServerLimitRefusesLargerFilesOnly)
{
    ChatDetailState &state = openRoom();
    setUploadLimit(1'572'864); // 1.5 MiB shows as 2 MB
    const qsizetype before = data().messagesFor(room).size();
    // One byte over the limit. It is refused before a message is added or an upload starts, so
    // both counts stay as they were.
    ASSERT_TRUE(sendFiles(state, {makeFile(QStringLiteral("big.bin"), 1'572'865)}));
    EXPECT_EQ(snackbar(), QStringLiteral("File too large, max 2 MB"));
    EXPECT_EQ(data().messagesFor(room).size(), before);
    EXPECT_TRUE(uploads.isEmpty());

    // Exactly the limit is still accepted. This one has bytes and no path, so the message itself
    // has to carry the content.
    ASSERT_TRUE(awaitVoid(state.sendAttachments({ClipboardAttachment{QStringLiteral("exact.bin"), 1'572'864,
                                                                     QByteArray(1'572'864, 'x'), QString()}}),
                          20'000));
    ASSERT_EQ(uploads.size(), 1);
    ASSERT_TRUE(uploads.at(0).bytes); // in memory only: handed over as it is
    const ChatMessage m = *cached(room, uploads.at(0).clientMid);
    ASSERT_TRUE(m.media());
    ASSERT_TRUE(m.media()->bytes) << "kept for a resend";
    EXPECT_EQ(m.media()->bytes->size(), 1'572'864);
    // Takes the limit away again, since the API client outlives this test.
    PmApiClient::instance().setServerInfo(nullptr);
}

TEST_F(FileSendTest, VoiceFilesAreNamedByTheirExtension)
{
    ChatDetailState &state = openRoom();
    // The ending is put in lower case, and a recording without one is named as .m4a.
    const QList<QPair<QString, QString>> cases{{"rec.WAV", ".wav"}, {"recording", ".m4a"}};
    for (const auto &[file, ending] : cases) {
        ASSERT_TRUE(awaitVoid(state.sendVoice(makeFile(file, 300), 4'200), 20'000));
        // Checked before last(), which must not be called on an empty list.
        ASSERT_FALSE(uploads.isEmpty());
        const UploadRequest &up = uploads.last();
        EXPECT_TRUE(up.fileName.startsWith(QStringLiteral("voice_"))) << file.toStdString();
        EXPECT_TRUE(up.fileName.endsWith(ending)) << file.toStdString();
        ASSERT_TRUE(waitStatus(room, up.clientMid, MessageStatus::sent))
            << file.toStdString() << " status " << int(cached(room, up.clientMid)->status()) << " "
            << cached(room, up.clientMid)->ackError().value_or("-").toStdString() << " socket "
            << center().socketArrivals(up.clientMid) << " http " << center().httpArrivals(up.clientMid);
        const ChatMessage m = *cached(room, up.clientMid);
        EXPECT_EQ(m.type(), MessageType::audio);
        EXPECT_EQ(m.text(), QStringLiteral("[AUDIO]"));
        // The length is the value passed to sendVoice. The file holds no real audio it could be
        // read from.
        EXPECT_EQ(m.media()->durationMs, 4'200);
    }
    // No file, or an empty one: nothing.
    const qsizetype count = uploads.size();
    ASSERT_TRUE(awaitVoid(state.sendVoice(homePath() + QStringLiteral("/missing.m4a")), 20'000));
    ASSERT_TRUE(awaitVoid(state.sendVoice(makeFile(QStringLiteral("empty.m4a"), 0)), 20'000));
    EXPECT_EQ(uploads.size(), count);
}

TEST_F(FileSendTest, AServerFileIsSentByItsHashWithoutUpload)
{
    ChatDetailState &state = openRoom();
    // The file is on the server already, so the hash is enough. The given download address is not
    // used: the path is built from the hash, as after an upload. The general octet-stream type is
    // dropped, which leaves the message without a MIME type.
    ASSERT_TRUE(awaitVoid(state.sendServerFile({{"hash", "h9"},
                                                {"file_name", "a.zip"},
                                                {"size", 12},
                                                {"mime_type", "application/octet-stream"},
                                                {"download_url", "ftp://x/a.zip"}},
                                               MessageType::file),
                          20'000));
    EXPECT_TRUE(uploads.isEmpty());
    const QString cm = lastClientMid(room);
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    const ChatMessage m = *cached(room, cm);
    EXPECT_TRUE(m.media()->path.endsWith(QStringLiteral("/file/get_file/h9")));
    EXPECT_FALSE(m.media()->mimeType);
    EXPECT_EQ(m.text(), QStringLiteral("[FILE] a.zip"));

    const qsizetype before = data().messagesFor(room).size();
    // Without a hash there is nothing to point to, so no message is added.
    ASSERT_TRUE(awaitVoid(state.sendServerFile({{"file_name", "nohash.txt"}}, MessageType::file), 20'000));
    EXPECT_EQ(data().messagesFor(room).size(), before);
}

TEST_F(FileSendTest, AFailedAckAndTheTimerOfAFileMessageCauseOneHttpSend)
{
    ChatDetailState &state = openRoom();
    // The server turns down the socket send, which makes the client try once over HTTP. That
    // second way succeeds, so the message ends as sent.
    center().scriptAck(Ack::failed(QStringLiteral("rate_limited")));
    ASSERT_TRUE(sendFiles(state, {makeFile(QStringLiteral("doc.txt"), 10)}));
    const QString cm = uploads.at(0).clientMid;
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::sent));
    EXPECT_EQ(center().httpArrivals(cm), 1);
    // Twice the timeout, so a timer still running for the socket send would fire here and show up
    // as a second HTTP arrival.
    advance(ChatDetailState::kAckTimeoutMs * 2);
    processEvents();
    EXPECT_EQ(cached(room, cm)->status(), MessageStatus::sent);
    EXPECT_EQ(center().httpArrivals(cm), 1);
    EXPECT_EQ(center().socketArrivals(cm), 1);
    EXPECT_EQ(center().storedCount(cm), 1);
}

TEST_F(FileSendTest, AFileRefusedOnTheSocketAfterItsChatClosedStillGoesOnceOverHttp)
{
    ChatDetailState *state = &openRoom();
    // The refusal is held back until the test releases it, which lets the chat close between the
    // send and its answer.
    center().scriptAck(Ack::heldFailure(QStringLiteral("rate_limited")));
    ASSERT_TRUE(sendFiles(*state, {makeFile(QStringLiteral("doc.txt"), 10)}));
    const QString cm = uploads.at(0).clientMid;
    ASSERT_TRUE(waitUntil([&] { return center().heldAcks() == 1; }, 20'000));
    // From here on the screen's state isn't touched. The fallback has to work without it.
    close(*state);
    ASSERT_EQ(center().releaseHeldAcks(), 1);
    // The result is looked for in the store, under the key made of "client:" and the client mid. A
    // lookup that gives nothing counts as not there yet and is tried again. The status must reach
    // the stored copy as well as the cached one checked below.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<ChatMessage> m = awaitTask(LocalMessageStore::instance().findMessageByKey(
                                                               room, QStringLiteral("client:") + cm))
                                                     .value_or(std::nullopt);
            return m && m->status() == MessageStatus::sent;
        },
        20'000));
    EXPECT_EQ(cached(room, cm)->status(), MessageStatus::sent);
    EXPECT_EQ(center().socketArrivals(cm), 1);
    EXPECT_EQ(center().httpArrivals(cm), 1);
    EXPECT_EQ(center().storedCount(cm), 1);
}

// Adds a scripted file dialog to the upload fixture, so a test decides which files the user picks.
class FileDialogTest : public FileSendTest {
protected:
    void SetUp() override
    {
        auto channel = std::make_unique<ScriptedOpenDialog>();
        // Taken before the move below, which gives the channel to the registrar. The pointer only
        // borrows it, for setting the choice and reading how often it was asked.
        selector = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("FileSelectorPlugin"))
            .registerChannel(std::move(channel));
        FileSendTest::SetUp();
    }
    ScriptedOpenDialog *selector = nullptr;
};

TEST_F(FileDialogTest, EachChosenFileIsSentAndACancelSendsNothing)
{
    ChatDetailState &state = openRoom();
    // Nothing has been chosen yet, which the scripted dialog reports as a cancel. The count of 1
    // shows that the dialog was really opened and the send not just skipped.
    ASSERT_TRUE(awaitVoid(state.pickAndSendFiles(), 20'000));
    EXPECT_EQ(selector->asked, 1);
    processEvents();
    EXPECT_TRUE(uploads.isEmpty()) << "cancelled";

    selector->chosen = QStringList{makeFile(QStringLiteral("a.pdf"), 10), makeFile(QStringLiteral("b.mp4"), 20)};
    ASSERT_TRUE(awaitVoid(state.pickAndSendFiles(), 20'000));
    ASSERT_TRUE(waitUntil([&] { return uploads.size() == 2; }, 20'000));
    // Keyed by file name, so the check doesn't depend on the order of the uploads.
    QHash<QString, MessageType> types;
    for (const UploadRequest &u : std::as_const(uploads)) {
        ASSERT_TRUE(waitStatus(room, u.clientMid, MessageStatus::sent));
        types.insert(u.fileName, cached(room, u.clientMid)->type());
    }
    EXPECT_EQ(types.value(QStringLiteral("a.pdf")), MessageType::file);
    EXPECT_EQ(types.value(QStringLiteral("b.mp4")), MessageType::video);
}

} // namespace
} // namespace pm::test
