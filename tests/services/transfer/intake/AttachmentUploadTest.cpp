// SPDX-License-Identifier: GPL-3.0-or-later
// The attachment pipeline against the fake server's /info with a scripted uploader: the size
// limit and its text, strict order, compression on the way, failures per file and per batch, the
// busy flag of overlapping batches, the signed-out case, and the composer's paste.
#include "services/transfer/AttachmentUpload.h"
#include "IntakeFixtures.h"
#include "ServerFixture.h"
#include "SessionTestSupport.h"
#include "plugins/QtClipboard.h"
#include "plugins/QtImageCompress.h"
#include "services/api/info/ServerInfo.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileService.h"

#include <QFile>
#include <QTcpServer>

#include <stdexcept>
#include <sys/stat.h>

// Runs upload batches through an AttachmentUploader whose callbacks and whose replaced transfer
// step do nothing but write into the fixture's lists. A test announces a size limit, scripts
// hashes, delay or an exception by file name, runs a batch and compares the lists with what it
// expects. Sign-in comes first, because the requests carry the session's uid and password. A limit
// has to be announced before the batch that should see it, since the client keeps the server's
// answer. With a delay set, the batch stays suspended until the test moves the fake clock. Two
// tables at the end check the text insertion and the paste key as plain functions, without the
// fixture.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace pm::test {
namespace {

// The announced size and the byte count agree and the path is empty, so the file travels in
// memory; the on-disk test builds its attachments with a path and no bytes instead.
ClipboardAttachment pasted(const QString &name, qsizetype size)
{
    return ClipboardAttachment{name, size, QByteArray(size, 'a'), QString()};
}

// The lambdas installed in SetUp capture this fixture, so it has to outlive both the process-wide
// upload hook and the uploader object; TearDown cuts both links.
class AttachmentUploadTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        auto &registry = platform::PlatformRegistry::instance();
        // The shrinking-PNG test needs this channel, and the paste test needs the clipboard one
        // registered below it.
        registry.registrarForPlugin(QStringLiteral("ImageCompressPlugin"))
            .registerChannel(std::make_unique<runner::QtImageCompress>(platform::names::kImageCompress));
        registry.registrarForPlugin(QStringLiteral("ClipboardPlugin"))
            .registerChannel(std::make_unique<runner::QtClipboard>(platform::names::kClipboard));
        fake.start();
        ASSERT_EQ(fake.signIn(), std::nullopt);
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        // Takes the place of the real transfer, so no file body reaches the fake server. The hook
        // is static and would outlast the test if TearDown did not clear it.
        FileService::setUploader([this](UploadRequest request) -> QCoro::Task<std::optional<QString>> {
            events << QStringLiteral("start ") + request.fileName;
            requests << request;
            // With the default of 0 the upload ends without the clock being moved, which is what
            // lets run() simply wait for the batch.
            if (uploadMs > 0)
                co_await sleepFor(uploadMs); // on the fake clock, which the test drives
            events << QStringLiteral("end ") + request.fileName;
            // Thrown after the end event, so a file that blows up still leaves a start and an end
            // in events.
            if (request.fileName == throwOn)
                throw std::runtime_error("upload blew up");
            // A name missing from hashes succeeds with a made-up hash, a.txt giving h-a.txt. A
            // name stored with nullopt yields no hash, which is how a test scripts a failure
            // without an exception.
            const std::optional<QString> hash = hashes.value(request.fileName, QStringLiteral("h-") + request.fileName);
            co_return hash;
        });
        // The starting callback gives R1 as the target's room and the file name as its message id,
        // so a request can be traced back to its file.
        uploader = std::make_unique<AttachmentUploader>(AttachmentUploadCallbacks{
            .starting =
                [this](const QString &name, qint64) {
                    return UploadTarget{QStringLiteral("R1"), name};
                },
            .uploaded = [this](const FileAttachmentInfo &file, const UploadTarget &) { attached << file; },
            .failed = [this](const QString &message, const UploadTarget &) { messages << message; },
            .uploadingChanged = [this](bool on) { busy << on; },
            .pasteText = [this](const QString &text) { pastedTexts << text; },
        });
    }
    // The hook goes first because it holds a pointer to this fixture, then the uploader with its
    // callbacks, and the server they may talk to after them.
    void TearDown() override
    {
        FileService::setUploader({});
        uploader.reset();
        fake.server.reset();
        SessionTest::TearDown();
    }
    /// The limit as the server announces it, read afresh.
    void announceLimit(const std::optional<qint64> &limit)
    {
        // Without a value the key is removed, so the server's answer says nothing about a limit,
        // unlike the -1 that one table row announces.
        if (limit)
            fake.server->info()["max_file_size"] = *limit;
        else
            fake.server->info().erase("max_file_size");
        // The client would otherwise go on using the limit it read earlier, and the new one would
        // have no effect on the next batch.
        PmApiClient::instance().clearCachedServerState();
    }
    // The result tells that the batch ended within 30 seconds, not that its files were accepted:
    // refused files also end with true, and the lists show what became of them.
    bool run(QList<ClipboardAttachment> files)
    {
        QCoro::Task<void> batch = uploader->uploadAttachments(std::move(files));
        return awaitVoid(std::move(batch), 30'000);
    }
    QStringList attachedNames() const
    {
        QStringList names;
        for (const FileAttachmentInfo &f : attached)
            names << f.fileName;
        return names;
    }

    FakeServerSelection fake;
    std::unique_ptr<AttachmentUploader> uploader;
    QList<UploadRequest> requests;
    QStringList events;
    QList<FileAttachmentInfo> attached;
    QStringList messages;
    QList<bool> busy;
    QStringList pastedTexts;
    // Keyed by file name, so files in one test need different names to get different outcomes.
    QHash<QString, std::optional<QString>> hashes;
    // Empty by default, which matches none of the named files, so nothing throws unless a test
    // asks for it.
    QString throwOn;
    qint64 uploadMs = 0;
};

// A file is refused when its size is greater than the limit, so 1000 bytes pass a limit of 1000
// and fail one of 999. Both -1 and a missing limit let 5,000,000 bytes through.
TEST_F(AttachmentUploadTest, ALimitEqualToTheSizeAcceptsAndOneLessRefusesWithItsText)
{
    struct Row {
        std::optional<qint64> limit;
        qsizetype size;
        std::optional<QString> refusal;
    };
    // The text shows the limit divided by 1,048,576 and rounded: 999 gives 0.00095 and so 0 MB,
    // 1,572,864 gives exactly 1.5 and so 2 MB, 1,048,575 gives 0.999999 and so 1 MB.
    const QList<Row> rows{
        {1000, 1000, std::nullopt},
        {999, 1000, "File too large, max 0 MB"},
        {1'572'864, 1'572'865, "File too large, max 2 MB"}, // 1.5 MiB: halves away from zero
        {1'048'575, 1'048'576, "File too large, max 1 MB"},
        {-1, 5'000'000, std::nullopt},
        {std::nullopt, 5'000'000, std::nullopt},
    };
    for (const Row &row : rows) {
        announceLimit(row.limit);
        messages.clear();
        attached.clear();
        ASSERT_TRUE(run({pasted(QStringLiteral("f.bin"), row.size)}));
        if (row.refusal) {
            EXPECT_EQ(messages, QStringList{*row.refusal}) << row.size;
            EXPECT_TRUE(attached.isEmpty());
        } else {
            EXPECT_TRUE(messages.isEmpty()) << row.size;
            ASSERT_EQ(attached.size(), 1) << row.size;
            EXPECT_EQ(attached[0].fileSize, row.size);
        }
    }
    EXPECT_EQ(fileTooLargeText(1'572'864), "File too large, max 2 MB");
}

// An unanswered /info must not block uploads, so the limit comes back as nullopt, the same value
// as for a server that announces none.
TEST_F(AttachmentUploadTest, AnUnreachableServerMeansNoLimitAndIsAskedAgain)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read while the server still listens, because serverPort() gives 0 once it is
    // closed. After the close, nothing accepts connections there.
    const QString dead = QStringLiteral("http://127.0.0.1:") + QString::number(closed.serverPort());
    closed.close();
    PmApiClient::instance().clearCachedServerState();
    auto limitAt = [](const QString &base) {
        // The outer optional is empty when the wait ran out, the inner one when there is no limit.
        // The -2 returned for a timeout keeps it from passing as "no limit" in the comparisons.
        const std::optional<std::optional<qint64>> limit = awaitTask(maxUploadSize(base), 20'000);
        EXPECT_TRUE(limit.has_value()) << "no answer";
        return limit.value_or(std::optional<qint64>(-2));
    };
    EXPECT_EQ(limitAt(dead), std::nullopt);

    // This also drops the cached state, so the next question really reaches the server.
    announceLimit(4096);
    const QString base = AuthState::instance().sessionContext()->baseUrl;
    EXPECT_EQ(limitAt(base), 4096);
    // Kept: the server's later change is not seen until the client forgets what it learnt.
    fake.server->info()["max_file_size"] = 1;
    EXPECT_EQ(limitAt(base), 4096);
}

// A file without a hash costs one message and the batch goes on, in contrast to an exception,
// which ends it.
TEST_F(AttachmentUploadTest, FilesGoStrictlyInOrderAndAFailedOneDoesNotStopTheOthers)
{
    announceLimit(std::nullopt);
    uploadMs = 500;
    hashes.insert(QStringLiteral("b.txt"), std::nullopt);
    QCoro::Task<void> batch = uploader->uploadAttachments(
        {pasted("a.txt", 10), pasted("b.txt", 20), pasted("c.txt", 30)});
    // Three files leave two events each, hence six. The clock moves only after a start has been
    // seen, since a sleep that has not begun cannot be ended by advancing; this gives one upload
    // per step of 500 ms.
    while (events.size() < 6) {
        ASSERT_TRUE(waitUntil([&] { return !events.isEmpty() && events.last().startsWith("start"); }, 10'000));
        advance(500);
    }
    ASSERT_TRUE(awaitVoid(std::move(batch), 10'000));
    EXPECT_EQ(events,
              (QStringList{"start a.txt", "end a.txt", "start b.txt", "end b.txt", "start c.txt", "end c.txt"}));
    EXPECT_EQ(attachedNames(), (QStringList{"a.txt", "c.txt"}));
    EXPECT_EQ(messages, QStringList{"Attachment upload failed"}); // for b.txt, which got no hash
    // One pair for the batch: the flag does not drop between files, nor at the failed one.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].uid, fake.uid);
    EXPECT_EQ(requests[0].password, QStringLiteral("pw-alice"));
    EXPECT_EQ(requests[0].roomKey, QStringLiteral("R1"));
    EXPECT_EQ(requests[0].clientMid, QStringLiteral("a.txt"));
    EXPECT_EQ(attached[0].fileHash, QStringLiteral("h-a.txt"));
    EXPECT_EQ(attached[0].mimeType, QStringLiteral("text/plain"));
    EXPECT_FALSE(attached[0].hasThumb);
}

// The exception from b.txt leaves the loop over the files, so c.txt is never requested and two
// requests remain. The user reads the same words as for a missing hash; the log entry marks the
// difference.
TEST_F(AttachmentUploadTest, AnErrorEndsTheBatchWithItsMessage)
{
    announceLimit(std::nullopt);
    throwOn = QStringLiteral("b.txt");
    // The count at the end must cover this batch alone, not entries left from signing in or
    // earlier tests.
    Logger::instance().clearRecent();
    ASSERT_TRUE(run({pasted("a.txt", 10), pasted("b.txt", 20), pasted("c.txt", 30)}));
    EXPECT_EQ(attachedNames(), QStringList{"a.txt"});
    EXPECT_EQ(requests.size(), 2);
    EXPECT_EQ(messages, QStringList{"Attachment upload failed"});
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(logCount(QStringLiteral("AttachmentUploader.uploadAttachments failed")), 1);
}

// Batches run side by side, while files inside one batch wait for each other. The busy callback
// fires when the first batch begins and when the last one ends, not once per batch.
TEST_F(AttachmentUploadTest, TwoBatchesStayBusyUntilTheLastEnds)
{
    announceLimit(std::nullopt);
    uploadMs = 1000;
    QCoro::Task<void> first = uploader->uploadAttachments({pasted("one.txt", 1)});
    // Waiting for the first start before launching the second batch fixes the order of the events
    // and makes sure both sleeps begin before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }, 10'000));
    QCoro::Task<void> second = uploader->uploadAttachments({pasted("two.txt", 1), pasted("three.txt", 1)});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }, 10'000));
    advance(1000); // one and two end; three starts
    ASSERT_TRUE(awaitVoid(std::move(first), 10'000));
    EXPECT_TRUE(uploader->isUploading());
    EXPECT_EQ(busy, QList<bool>{true});
    // Five events are start one, start two, their two ends and start three. Only then is the third
    // sleep running and the clock worth advancing.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 5; }, 10'000));
    advance(1000);
    ASSERT_TRUE(awaitVoid(std::move(second), 10'000));
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(attachedNames(), (QStringList{"one.txt", "two.txt", "three.txt"}));
}

// Destroying the uploader while its coroutine is suspended must leave the coroutine able to
// finish. It then makes no callback, so busy keeps its lone true and a.txt is not attached
// although its transfer ended.
TEST_F(AttachmentUploadTest, AGoneComposerHearsNothingMoreAndNothingMoreStarts)
{
    announceLimit(std::nullopt);
    uploadMs = 1000;
    QCoro::Task<void> batch = uploader->uploadAttachments({pasted("a.txt", 1), pasted("b.txt", 1)});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }, 10'000));
    // The transfer hook belongs to FileService and not to this object, which is why the end of
    // a.txt is still recorded afterwards.
    uploader.reset();
    advance(1000);
    ASSERT_TRUE(awaitVoid(std::move(batch), 10'000));
    EXPECT_EQ(events, (QStringList{"start a.txt", "end a.txt"})); // the one under way finished
    EXPECT_TRUE(attached.isEmpty());
    EXPECT_EQ(busy, QList<bool>{true});
}

// The empty busy list shows that the batch stops before it raises the flag, not merely before it
// sends.
TEST_F(AttachmentUploadTest, SignedOutFilesAreIgnoredWithoutAWord)
{
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 20'000));
    ASSERT_TRUE(run({pasted("a.txt", 10)}));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(busy.isEmpty());
}

// The limit of 5000 bytes is met exactly by report.pdf, and four unusable files ahead of it show
// that a refusal does not end the batch.
TEST_F(AttachmentUploadTest, FilesOnDiskAreCheckedByStatAndStreamedByPath)
{
    announceLimit(5000);
    const QString small = homePath() + "/report.pdf";
    writeFile(small, QByteArray(5000, 'p'));
    const QString large = homePath() + "/huge.iso";
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The cast comes before the shift because 8 << 30 is 8,589,934,592 and does not fit a
        // 32-bit int.
        ASSERT_TRUE(f.resize(qint64(8) << 30)); // sparse: refused by its size, never read
    }
    const QString fifo = homePath() + "/pipe";
    // Opening a FIFO for reading blocks until something writes to it, so it has to be turned away
    // by its type before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Every file claims a size of 1, so the refusal of huge.iso can only come from the size found
    // on disk.
    auto onDisk = [](const QString &path, const QString &name) { return ClipboardAttachment{name, 1, {}, path}; };
    ASSERT_TRUE(run({onDisk(large, "huge.iso"), onDisk(fifo, "pipe"), onDisk(homePath() + "/gone", "gone"),
                     onDisk(homePath(), "folder"), onDisk(small, "report.pdf")}));
    EXPECT_EQ(messages,
              (QStringList{"File too large, max 0 MB", "Attachment upload failed", "Attachment upload failed",
                           "Attachment upload failed"}));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, small);
    // No bytes beside a path means the content was not loaded into memory for the request.
    EXPECT_FALSE(requests[0].bytes);
    ASSERT_EQ(attached.size(), 1);
    EXPECT_EQ(attached[0].fileSize, 5000);
}

// Name, type and size must all follow the converted bytes; leaving any of them at the PNG's value
// would describe a file that was not sent.
TEST_F(AttachmentUploadTest, APastedPngThatShrinksGoesAsJpeg)
{
    announceLimit(std::nullopt);
    // 1500 x 1300 is 1,950,000 pixels, or 5,850,000 bytes at three per pixel, and noise hardly
    // compresses as PNG. The check below guards that assumption.
    const QByteArray png = encodeImage(noise(1500, 1300), "PNG");
    ASSERT_GT(png.size(), 5'000'000);
    ASSERT_TRUE(run({ClipboardAttachment{"name.png", png.size(), png, {}}}));
    ASSERT_EQ(attached.size(), 1);
    EXPECT_EQ(attached[0].fileName, "name.jpg");
    EXPECT_EQ(attached[0].mimeType, "image/jpeg");
    ASSERT_EQ(requests.size(), 1);
    ASSERT_TRUE(requests[0].bytes);
    EXPECT_TRUE(requests[0].bytes->startsWith("\xff\xd8\xff"));
    EXPECT_EQ(attached[0].fileSize, requests[0].bytes->size());
    EXPECT_LT(attached[0].fileSize, png.size());
}

// The same call serves both cases: with no attachment on the clipboard the text goes to pasteText,
// with a copied file the uploader runs and no further text is inserted.
TEST_F(AttachmentUploadTest, APasteWithoutFilesInsertsTheText)
{
    auto *clipboard = platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    ASSERT_TRUE(clipboard->setText(QStringLiteral("hello there")));
    ASSERT_TRUE(awaitVoid(uploader->handleClipboardPaste(), 20'000));
    EXPECT_EQ(pastedTexts, QStringList{"hello there"});
    EXPECT_TRUE(requests.isEmpty());

    announceLimit(std::nullopt);
    const QString path = homePath() + "/notes.txt";
    writeFile(path, "some notes");
    ASSERT_TRUE(clipboard->setUrls({QUrl::fromLocalFile(path)}));
    ASSERT_TRUE(awaitVoid(uploader->handleClipboardPaste(), 20'000));
    EXPECT_EQ(pastedTexts.size(), 1);
    EXPECT_EQ(attachedNames(), QStringList{"notes.txt"});
}

// The inserted ", big" has 5 characters, so the caret lands 5 after the start of the replaced
// range: 5 gives 10, 6 gives 11. A negative start or end appends at the end, 11 + 5 = 16. Reversed
// ends are put in order: 3 and 1 in "abc" replace "bc", leaving the caret at 1 + 5 = 6.
TEST(AttachmentPasteRules, TextGoesIntoTheSelectionWithTheCaretAfterIt)
{
    struct Row {
        QString text;
        int start;
        int end;
        PastedText expected;
    };
    const QList<Row> rows{
        {"hello world", 5, 5, {"hello, big world", 10}},
        {"hello world", 6, 11, {"hello , big", 11}},
        {"hello world", -1, -1, {"hello world, big", 16}},
        {"hello world", 3, -1, {"hello world, big", 16}},
        {"", 0, 0, {", big", 5}},
        {"abc", 3, 1, {"a, big", 6}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(pasteIntoSelection(row.text, row.start, row.end, ", big"), row.expected)
            << row.text.toStdString() << " " << row.start << ".." << row.end;
}

// Meta counts like Control, but an added Shift or Alt makes it another shortcut, which must be
// left unhandled for whoever else listens.
TEST(AttachmentPasteRules, OnlyPlainControlVIsTheAttachmentPaste)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
    };
    const QList<Row> rows{
        {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_V, Qt::MetaModifier, true},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_V, Qt::NoModifier, false},
        {Qt::Key_C, Qt::ControlModifier, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(isAttachmentPasteKey(row.key, row.modifiers), row.handled) << row.key << " " << int(row.modifiers);
}

} // namespace
} // namespace pm::test
