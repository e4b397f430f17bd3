// SPDX-License-Identifier: GPL-3.0-or-later
// The file card's rules and state: when it previews by itself, what the server's information
// adds, how it opens, downloads and saves, and the preview's thumbnail, video and text sources.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "TestLog.h"
#include "services/api/PmHttpClient.h"
#include "services/transfer/FileInfoService.h"
#include "services/transfer/FileService.h"
#include "views/file/FileCardRules.h"
#include "views/file/FileCardState.h"
#include "views/file/FilePreviewState.h"
#include "views/file/TextPreviewState.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>

namespace pm::test {
namespace {

FileAttachmentInfo file(const QString &name, std::optional<qint64> size, std::optional<QString> mime = std::nullopt)
{
    FileAttachmentInfo f;
    // The hash is h1 unless a test changes it, so a file that is named h1 counts as one whose real
    // name is not known.
    f.fileHash = QStringLiteral("h1");
    f.fileName = name;
    f.fileSize = size;
    f.mimeType = std::move(mime);
    return f;
}

class FileCardTest : public AppTest {
protected:
    struct Calls {
        QStringList notices;
        QStringList pdfs;
        QStringList opened;
        QStringList downloaded; // the addresses downloads went to
        int downloads = 0;
        int saves = 0;
        int infoLookups = 0;
    };
    // Held by a shared_ptr because several port lambdas keep their own reference to it.
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    // The ports read these members when they are called, so a test can change an answer between
    // two calls on the same card.
    bool dataSaving = false;
    qint64 maxMiB = 10;
    // Empty means that the server has no information on the file.
    std::optional<FileAttachmentInfo> serverInfo;
    std::optional<QString> cached;
    // The download or save waits for this before it answers.
    std::shared_ptr<bool> release = std::make_shared<bool>(true);
    FileDownloadResult downloadResult{FileDownloadStatus::succeeded, QStringLiteral("/home/u/a.zip"), {}};
    std::optional<QString> saveResult = QStringLiteral("/home/u/Downloads/a.zip");

    FileCardPorts ports()
    {
        FileCardPorts p;
        p.fileUrl = [](QString hash) -> QCoro::Task<QString> {
            // The hash ends the address, so the card of h1 gets an address ending in /h1.
            co_return QStringLiteral("https://chat.example/file/get_file/") + hash;
        };
        p.fileInfo = [this](QString) -> QCoro::Task<std::optional<FileAttachmentInfo>> {
            ++calls->infoLookups;
            co_return std::optional<FileAttachmentInfo>(serverInfo);
        };
        p.cachedFile = [this](QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(cached);
        };
        p.download = [this](QString url, QString) -> QCoro::Task<FileDownloadResult> {
            ++calls->downloads;
            calls->downloaded << url;
            // The coroutine keeps its own reference to the flag and polls it every 10 ms. Tests
            // that close the gate therefore step time after opening it. The result is read after
            // the loop, so it can still be changed while the download is held.
            const auto gate = release;
            while (!*gate)
                co_await sleepFor(10);
            co_return FileDownloadResult(downloadResult);
        };
        p.saveToDownloads = [this](QString, QString) -> QCoro::Task<std::optional<QString>> {
            // This port answers without looking at the gate, which holds back downloads.
            ++calls->saves;
            co_return std::optional<QString>(saveResult);
        };
        p.openPdf = [c = calls](QString url) { c->pdfs << url; };
        p.openFile = [c = calls](QString path) {
            c->opened << path;
            return true;
        };
        p.notify = [c = calls](QString text) { c->notices << text; };
        p.taskError = [](QString taskId) -> std::optional<QString> {
            // Task t1 alone has a recorded error, so a failure with t1 has a reason to show and a
            // failure without a task has none.
            return taskId == QStringLiteral("t1") ? std::optional<QString>(QStringLiteral("http_503")) : std::nullopt;
        };
        p.dataSaving = [this] { return dataSaving; };
        p.previewMaxMiB = [this] { return maxMiB; };
        return p;
    }
    std::unique_ptr<FileCardState> card(const FileAttachmentInfo &info, bool inlinePreview = true, bool compact = false)
    {
        // The flags go in before the attachment, so the card has them when it first decides how to
        // show the file. No address is given, so the card asks the fileUrl port for it.
        auto state = std::make_unique<FileCardState>(ports());
        state->setInlinePreview(inlinePreview);
        state->setCompact(compact);
        state->setAttachment(attachmentToVariant(info));
        return state;
    }
    static bool started(FileCardState &state)
    {
        // The address arrives through a coroutine, not within the setter, so tests that need it
        // wait here first.
        return waitUntil([&] { return state.urlKnown(); });
    }
};

TEST_F(FileCardTest, TheAutomaticPreviewFollowsTheSizeLimitDataSavingAndTheCallersFlags)
{
    // The limit of 10 MiB is 10 * 1024 * 1024 = 10'485'760 bytes and still counts as allowed; one
    // byte more does not.
    const FileAttachmentInfo exact = file(QStringLiteral("a.txt"), 10'485'760);
    const FileAttachmentInfo oneMore = file(QStringLiteral("a.txt"), 10'485'761);
    const FileAttachmentInfo unknown = file(QStringLiteral("a.txt"), std::nullopt);
    const FileAttachmentInfo pdf = file(QStringLiteral("a.PDF"), 10);
    const FileAttachmentInfo zip = file(QStringLiteral("a.zip"), 10);
    struct Case {
        const char *what;
        FileAttachmentInfo info;
        AutoPreviewInputs in;
        bool expected;
    };
    // Fields that a row does not name keep their defaults. The type comes first: a PDF or a zip is
    // refused even on request. A request then lifts the compact flag and the need for a known
    // size, and bytes or a local copy do the same for data saving and an unknown size. What
    // remains is held to the size limit, where 0 and negative values allow nothing.
    const Case cases[] = {
        {"exactly 10 MiB", exact, {}, true},
        {"one byte more", oneMore, {}, false},
        {"a limit of 0", exact, {.maxMiB = 0}, false},
        {"a negative limit", exact, {.maxMiB = -1}, false},
        {"no size", unknown, {}, false},
        {"no size, data saving with bytes", unknown, {.hasBytes = true, .dataSaving = true}, true},
        {"no size, data saving with a cached copy", unknown, {.hasLocalCopy = true, .dataSaving = true}, true},
        {"data saving without a copy", exact, {.dataSaving = true}, false},
        {"no size, asked for", unknown, {.previewRequested = true}, true},
        {"compact", exact, {.compact = true}, false},
        {"compact, asked for", exact, {.previewRequested = true, .compact = true}, true},
        {"not inline", exact, {.inlinePreview = false}, false},
        {"a PDF, asked for", pdf, {.previewRequested = true}, false},
        {"not previewable, asked for", zip, {.previewRequested = true}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(autoPreviewAllowed(c.info, c.in), c.expected) << c.what;
}

TEST_F(FileCardTest, TypeTestsMetadataNeedsAndThumbnailAddresses)
{
    // The MIME type decides although the name ends in .bin. Without a MIME type, as in the next
    // two checks, the ending of the name is used.
    EXPECT_TRUE(isPdfAttachment(file(QStringLiteral("x.bin"), 1, QStringLiteral("application/pdf"))));
    EXPECT_TRUE(isPreviewableMime(file(QStringLiteral("notes.md"), 1)));
    EXPECT_TRUE(isAudioMime(file(QStringLiteral("a.ogg"), 1)));
    EXPECT_FALSE(isPreviewableMime(file(QStringLiteral("a.zip"), 1)));

    FileAttachmentInfo complete = file(QStringLiteral("a.zip"), 5, QStringLiteral("application/zip"));
    EXPECT_FALSE(needsMetadata(complete));
    FileAttachmentInfo hashName = complete;
    // A name equal to the hash counts as missing, so the server is asked although name, size and
    // type are all filled in.
    hashName.fileName = hashName.fileHash;
    EXPECT_TRUE(needsMetadata(hashName));
    EXPECT_TRUE(needsMetadata(file(QStringLiteral("a.zip"), std::nullopt, QStringLiteral("application/zip"))));
    FileAttachmentInfo image = file(QStringLiteral("p.png"), 5, QStringLiteral("image/png"));
    image.blurhash = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj");
    image.hasThumb = true;
    // An image needs more than other files do: blurhash, thumbnail flag and width are set here,
    // and the missing height alone still calls for a lookup.
    image.width = 10;
    EXPECT_TRUE(needsMetadata(image)) << "an image without its height";
    image.height = 20;
    EXPECT_FALSE(needsMetadata(image));

    // Only the first /file/get_file/ is replaced, as the same text may occur again later in the
    // path. An address without it has no thumbnail address.
    EXPECT_EQ(thumbnailUrlFromFileUrl(QStringLiteral("https://h/file/get_file/ab/file/get_file/")),
              QStringLiteral("https://h/file/get_thumbnail/ab/file/get_file/"));
    EXPECT_EQ(thumbnailUrlFromFileUrl(QStringLiteral("https://h/media/ab")), std::nullopt);
}

TEST_F(FileCardTest, TheServersInformationOnlyFillsWhatIsMissing)
{
    // The name is the hash and the size is unknown, so both are open to the server's values. The
    // width of 7 is known and must survive the server's 100.
    FileAttachmentInfo current = file(QStringLiteral("h1"), std::nullopt);
    current.width = 7;
    FileAttachmentInfo loaded = file(QStringLiteral("report.txt"), 42, QStringLiteral("text/plain"));
    loaded.blurhash = QStringLiteral("bh");
    loaded.width = 100;
    loaded.hasThumb = true;
    const FileAttachmentInfo merged = mergeFileInfo(current, loaded);
    EXPECT_EQ(merged.fileName, QStringLiteral("report.txt")) << "a name that is the hash gives way";
    EXPECT_EQ(merged.fileSize, 42);
    EXPECT_EQ(merged.mimeType, QStringLiteral("text/plain"));
    EXPECT_EQ(merged.blurhash, QStringLiteral("bh"));
    EXPECT_EQ(merged.width, 7) << "a value the card has stays";
    EXPECT_TRUE(merged.hasThumb);

    FileAttachmentInfo named = file(QStringLiteral("mine.txt"), 1, QStringLiteral("text/csv"));
    // The card has the flag and the server's answer lacks it; above it was the other way round.
    // Both merges end with true, so one side is enough.
    named.hasThumb = true;
    FileAttachmentInfo other = loaded;
    other.hasThumb = false;
    const FileAttachmentInfo kept = mergeFileInfo(named, other);
    EXPECT_EQ(kept.fileName, QStringLiteral("mine.txt"));
    EXPECT_EQ(kept.mimeType, QStringLiteral("text/csv"));
    EXPECT_EQ(kept.fileSize, 1);
    EXPECT_TRUE(kept.hasThumb) << "the thumbnail flag never turns off";
    FileAttachmentInfo hashOnly = loaded;
    hashOnly.fileName = QStringLiteral("h1");
    EXPECT_EQ(mergeFileInfo(current, hashOnly).fileName, QStringLiteral("h1")) << "the hash never replaces the hash";
}

TEST_F(FileCardTest, AnImageWaitsAsAPlaceholderUntilTappedAndTheInformationCompletesTheCard)
{
    // Without a size there is no automatic preview, so the image starts as a placeholder, and its
    // name h1 makes the card ask for information.
    FileAttachmentInfo image = file(QStringLiteral("h1"), std::nullopt, QStringLiteral("image/png"));
    FileAttachmentInfo fromServer = file(QStringLiteral("photo.png"), 20'000'000, QStringLiteral("image/png"));
    serverInfo = fromServer;
    const auto state = card(image);
    EXPECT_EQ(state->mode(), QStringLiteral("placeholder"));
    ASSERT_TRUE(waitUntil([&] { return state->fileName() == QLatin1String("photo.png"); }));
    EXPECT_EQ(calls->infoLookups, 1);
    // 20'000'000 / 1'048'576 is 19.07, shown with one decimal as 19.1. The size is now known, but
    // it lies above the 10 MiB limit.
    EXPECT_EQ(state->sizeText(), QStringLiteral("19.1 MB"));
    EXPECT_EQ(state->mode(), QStringLiteral("placeholder")) << "above the limit";
    // Opening counts as the user's request and lifts the size limit. The returned word tells the
    // caller what is left to do; with "inline" the card has changed its own mode.
    EXPECT_EQ(state->open(), QStringLiteral("inline"));
    EXPECT_EQ(state->mode(), QStringLiteral("preview"));

    // A card whose data is complete never asks the server.
    FileAttachmentInfo zip = file(QStringLiteral("a.zip"), 3, QStringLiteral("application/zip"));
    const auto plain = card(zip);
    ASSERT_TRUE(started(*plain));
    processEvents();
    // Both cards report to the same record, so a count still at 1 means that the second card asked
    // nothing.
    EXPECT_EQ(calls->infoLookups, 1);
    EXPECT_EQ(plain->mode(), QStringLiteral("card"));
    EXPECT_EQ(plain->open(), QString()) << "nothing to preview";
}

TEST_F(FileCardTest, ACachedCopyPreviewsUnderDataSavingAndCompactCardsOpenTheSheet)
{
    dataSaving = true;
    cached = QStringLiteral("/cache/x");
    const auto state = card(file(QStringLiteral("a.txt"), std::nullopt, QStringLiteral("text/plain")));
    // With data saving on and no size, a local copy is the one thing here that can allow a
    // preview. The cache answers later, so the card starts plain and changes its mode by itself.
    EXPECT_EQ(state->mode(), QStringLiteral("card"));
    ASSERT_TRUE(waitUntil([&] { return state->hasLocalCopy(); }));
    EXPECT_EQ(state->mode(), QStringLiteral("preview"));

    const auto compact = card(file(QStringLiteral("a.txt"), 5), true, true);
    // The card returns "sheet" and leaves showing it to the caller.
    EXPECT_EQ(compact->open(), QStringLiteral("sheet"));
    EXPECT_EQ(compact->mode(), QStringLiteral("card")) << "a compact card never replaces itself";
}

TEST_F(FileCardTest, APdfOpensThroughTheLinkOpenerAndNeverInline)
{
    // There is no MIME type, so the ending of the name makes this a PDF.
    const auto state = card(file(QStringLiteral("Manual.pdf"), 10));
    ASSERT_TRUE(started(*state));
    EXPECT_EQ(state->mode(), QStringLiteral("card"));
    EXPECT_EQ(state->open(), QStringLiteral("pdf"));
    // The port is handed the resolved address, which is why the test waits for it before opening.
    EXPECT_EQ(calls->pdfs, QStringList{QStringLiteral("https://chat.example/file/get_file/h1")});
    EXPECT_EQ(state->mode(), QStringLiteral("card"));
}

TEST_F(FileCardTest, DownloadsRunOneAtATimeAndOnlyASavedCopyOpens)
{
    const auto state = card(file(QStringLiteral("a.zip"), 3, QStringLiteral("application/zip")));
    ASSERT_TRUE(started(*state));
    // With no saved path the opener must not be called at all.
    state->openSaved();
    EXPECT_TRUE(calls->opened.isEmpty()) << "nothing saved yet";

    *release = false;
    // The closed gate keeps this download running, so the two calls after it meet a busy card. The
    // card is busy as soon as download() returns, before events are processed; otherwise a quick
    // second press would start another transfer.
    state->download();
    EXPECT_TRUE(state->downloading());
    state->download();
    state->saveToDevice();
    processEvents();
    EXPECT_EQ(calls->downloads, 1) << "a second press while one runs does nothing";
    // Saving shares the busy flag with downloading, so it is refused as well.
    EXPECT_EQ(calls->saves, 0);
    *release = true;
    ASSERT_TRUE(waitUntil([&] {
        // Steps time so that the held download's 10 ms poll runs and sees the open gate.
        advance(10);
        return !state->downloading();
    }));
    EXPECT_EQ(calls->notices.last(), QStringLiteral("Saved to /home/u/a.zip"));
    state->openSaved();
    EXPECT_EQ(calls->opened, QStringList{QStringLiteral("/home/u/a.zip")});

    // Cancelling is neither a success nor an error: the card becomes free again and the single
    // notice from the first download stays the last.
    downloadResult = {FileDownloadStatus::cancelled, std::nullopt, std::nullopt};
    state->download();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    EXPECT_EQ(calls->notices.size(), 1) << "a cancelled dialog says nothing";
    downloadResult = {FileDownloadStatus::failed, std::nullopt, QStringLiteral("t1")};
    state->download();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    // The notice stays general although t1 has a recorded reason; the reason is kept for
    // failure().
    EXPECT_EQ(calls->notices.last(), QStringLiteral("Download failed"));

    state->saveToDevice();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    EXPECT_EQ(calls->notices.last(), QStringLiteral("Saved to /home/u/Downloads/a.zip"));
    // The path of the latest success replaces the earlier /home/u/a.zip.
    EXPECT_EQ(state->savedPath(), QStringLiteral("/home/u/Downloads/a.zip"));
    // An empty result is how a save reports failure, and it ends in the same notice as a failed
    // download.
    saveResult.reset();
    state->saveToDevice();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    EXPECT_EQ(calls->notices.last(), QStringLiteral("Download failed"));
}

// A failure stays on the card with its reason until a Retry, which runs the same transfer again.
TEST_F(FileCardTest, AFailureShowsItsReasonUntilRetryRunsTheSameTransferAgain)
{
    const auto state = card(file(QStringLiteral("a.zip"), 3, QStringLiteral("application/zip")));
    ASSERT_TRUE(started(*state));
    downloadResult = {FileDownloadStatus::failed, std::nullopt, QStringLiteral("t1")};
    state->download();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    // The reason comes from the taskError port, which is asked with the task id of the failed
    // result.
    EXPECT_EQ(state->failure(), QStringLiteral("Download failed: http_503"));
    // Set before retry(), as the port answers from this member when the new transfer ends.
    downloadResult = {FileDownloadStatus::succeeded, QStringLiteral("/home/u/a.zip"), QStringLiteral("t2")};
    state->retry();
    // Checked without processing events: the old message goes away inside retry(), not when the
    // transfer ends.
    EXPECT_TRUE(state->failure().isEmpty()) << "cleared as the retry starts";
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    EXPECT_EQ(calls->downloads, 2);
    EXPECT_EQ(state->savedPath(), QStringLiteral("/home/u/a.zip"));
    EXPECT_TRUE(state->failure().isEmpty());

    // A save that failed is retried as a save.
    saveResult.reset();
    state->saveToDevice();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    // A save reports no task id, so the message stands without a reason.
    EXPECT_EQ(state->failure(), QStringLiteral("Download failed"));
    saveResult = QStringLiteral("/home/u/Downloads/a.zip");
    state->retry();
    ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
    // The card remembers which kind of transfer failed. The two saves are the failed one and its
    // retry, and the downloads stay at 2.
    EXPECT_EQ(calls->saves, 2);
    EXPECT_EQ(calls->downloads, 2);
    EXPECT_EQ(state->savedPath(), QStringLiteral("/home/u/Downloads/a.zip"));
}

// A file sent from here is shown before its upload gives it a hash: Download waits until the
// hash and its address arrive, then reaches the file on the server.
TEST_F(FileCardTest, AnOwnUploadIsDownloadableOnceItsHashArrives)
{
    FileAttachmentInfo sending = file(QStringLiteral("a.zip"), 3, QStringLiteral("application/zip"));
    sending.fileHash.clear();
    const auto state = card(sending);
    // Gives any lookup the chance to run, so the zero counts below mean that none was started.
    processEvents();
    EXPECT_FALSE(state->urlKnown()) << "no address to ask for yet";
    state->download();
    state->saveToDevice();
    processEvents();
    EXPECT_FALSE(state->downloading());
    // Without a hash the calls to download and save are dropped, not queued: no port is reached
    // and no notice or failure appears.
    EXPECT_EQ(calls->downloads, 0);
    EXPECT_EQ(calls->saves, 0);
    EXPECT_EQ(calls->infoLookups, 0);
    EXPECT_TRUE(state->failure().isEmpty()) << "waiting is no failure";
    EXPECT_TRUE(calls->notices.isEmpty());

    // The upload's end hands the card the hash and the address together.
    FileAttachmentInfo sent = sending;
    sent.fileHash = QStringLiteral("h9");
    state->setAttachment(attachmentToVariant(sent));
    state->setUrl(QStringLiteral("https://chat.example/file/get_file/h9"));
    ASSERT_TRUE(started(*state));
    state->download();
    // The count is part of the condition because a card that did not start at all is also not
    // downloading.
    ASSERT_TRUE(waitUntil([&] { return !state->downloading() && calls->downloads == 1; }));
    EXPECT_EQ(calls->downloaded, QStringList{QStringLiteral("https://chat.example/file/get_file/h9")});
    EXPECT_EQ(state->savedPath(), QStringLiteral("/home/u/a.zip"));
}

// A list reuses a card for another message: the card starts over with the new file, as a new card
// would, whatever it knew or did for the last one, in whichever order its caller hands over the
// attachment and the address.
TEST_F(FileCardTest, ACardGivenAnotherFileStartsOver)
{
    // Runs both orders of the two setters, since between them the card holds the attachment of one
    // file and the address of the other.
    for (const bool urlFirst : {false, true}) {
        SCOPED_TRACE(urlFirst ? "address first" : "attachment first");
        FileAttachmentInfo route = file(QStringLiteral("lake-loop.gpx"), 3, QStringLiteral("application/gpx+xml"));
        // The three files have hashes of their own, and the addresses end in them, so the checks
        // can tell whose address the card holds.
        route.fileHash = QStringLiteral("gpx");
        FileAttachmentInfo photo = file(QStringLiteral("lake.png"), 1000, QStringLiteral("image/png"));
        photo.fileHash = QStringLiteral("png");
        // With its size, both dimensions, blurhash and thumbnail flag the photo needs no lookup.
        // 40 / 20 gives the aspect ratio of 2.0 checked below.
        photo.width = 40;
        photo.height = 20;
        photo.blurhash = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj");
        photo.hasThumb = true;
        auto state = std::make_unique<FileCardState>(ports());
        state->setAttachment(attachmentToVariant(route));
        state->setUrl(QStringLiteral("https://chat.example/file/get_file/gpx"));
        ASSERT_TRUE(started(*state));
        // Leaves a failure on the card, which must be gone once the card has another file.
        downloadResult = {FileDownloadStatus::failed, std::nullopt, QStringLiteral("t1")};
        state->download();
        ASSERT_TRUE(waitUntil([&] { return !state->downloading(); }));
        ASSERT_FALSE(state->failure().isEmpty());

        // A download of the last file still running when the row is reused.
        *release = false;
        state->retry();
        ASSERT_TRUE(state->downloading());
        if (urlFirst)
            state->setUrl(QStringLiteral("https://chat.example/file/get_file/png"));
        state->setAttachment(attachmentToVariant(photo));
        if (!urlFirst)
            state->setUrl(QStringLiteral("https://chat.example/file/get_file/png"));
        // These checks run before events are processed, so the new file's name, mode and shape
        // must be in place when the setters return. A reused row would otherwise show the last
        // file for a moment.
        EXPECT_EQ(state->fileName(), QStringLiteral("lake.png"));
        EXPECT_TRUE(state->image());
        EXPECT_EQ(state->mode(), QStringLiteral("preview"));
        EXPECT_DOUBLE_EQ(state->aspectRatio(), 2.0);
        EXPECT_FALSE(state->downloading());
        EXPECT_TRUE(state->failure().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return state->resolvedUrl().endsWith(QStringLiteral("/png")); }));

        // Taken before the old download ends, so that a notice from it would show as a difference.
        const qsizetype notices = calls->notices.size();
        // The old transfer now succeeds. Its coroutine still ends inside this card, which has to
        // drop the result instead of taking the path as its own.
        downloadResult = {FileDownloadStatus::succeeded, QStringLiteral("/home/u/lake-loop.gpx"), {}};
        *release = true;
        // 20 ms covers the 10 ms poll, so the held download has seen the open gate.
        advance(20);
        processEvents();
        EXPECT_TRUE(state->savedPath().isEmpty()) << "the last file's download leaves the new card alone";
        EXPECT_FALSE(state->downloading());
        EXPECT_EQ(calls->notices.size(), notices);
        EXPECT_EQ(state->fileName(), QStringLiteral("lake.png"));

        // And the other way: the reused card of a picture, tapped open, given a file again.
        state->open();
        EXPECT_EQ(state->mode(), QStringLiteral("preview"));
        // The size is far above the 10 MiB limit, so the file would need a request of its own to
        // be previewed.
        FileAttachmentInfo notes = file(QStringLiteral("notes.bin"), 5'000'000'000LL);
        notes.fileHash = QStringLiteral("bin");
        state->setAttachment(attachmentToVariant(notes));
        // An empty address makes the card ask the port again. The result must end in /bin, so the
        // picture's address is not kept.
        state->setUrl(QString());
        EXPECT_EQ(state->mode(), QStringLiteral("card")) << "the tap belonged to the picture";
        ASSERT_TRUE(waitUntil([&] { return state->resolvedUrl().endsWith(QStringLiteral("/bin")); }));
        EXPECT_EQ(state->infoMap().value(QStringLiteral("file_name")).toString(), QStringLiteral("notes.bin"));
    }
}

// --- preview ------------------------------------------------------------------------------------

class FilePreviewTest : public AppTest {
protected:
    std::optional<QString> cached;
    // Holds back the answer of the cache lookup, as release does for downloads above.
    std::shared_ptr<bool> answer = std::make_shared<bool>(true);
    bool thumbnails = true;
    std::unique_ptr<FilePreviewState> preview(const FileAttachmentInfo &info, const QString &url)
    {
        // The first function looks up a cached file, the second says whether thumbnails are
        // wanted. Both read the fixture's members when they run.
        auto state = std::make_unique<FilePreviewState>(
            [this](QString) -> QCoro::Task<std::optional<QString>> {
                const auto gate = answer;
                while (!*gate)
                    co_await sleepFor(10);
                co_return std::optional<QString>(cached);
            },
            [this] { return thumbnails; });
        state->setAttachment(attachmentToVariant(info));
        state->setUrl(url);
        return state;
    }
};

TEST_F(FilePreviewTest, OtherBytesAreAnnouncedAndTheSameBytesAreNot)
{
    const auto state = preview(file(QStringLiteral("p.png"), 5, QStringLiteral("image/png")), QString());
    state->setBytes(QByteArray("first"));
    // The spy is created after the first bytes, so it counts the later changes alone.
    QSignalSpy changes(state.get(), &FilePreviewState::changed);
    state->setBytes(QByteArray("second"));
    EXPECT_EQ(changes.size(), 1) << "a binding on bytes must see the new ones";
    EXPECT_EQ(state->bytes(), QByteArray("second"));
    EXPECT_TRUE(state->hasBytes());
    state->setBytes(QByteArray("second"));
    // Equal content sends no signal, so bindings are not evaluated again for nothing.
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(FilePreviewTest, AFailingThumbnailSwitchesOnceToTheFullImageAndNeverBack)
{
    FileAttachmentInfo image = file(QStringLiteral("p.png"), 5, QStringLiteral("image/png"));
    image.hasThumb = true;
    const auto state = preview(image, QStringLiteral("https://h/file/get_file/h1"));
    EXPECT_EQ(state->kind(), QStringLiteral("image"));
    EXPECT_TRUE(state->useThumbnail());
    EXPECT_EQ(state->networkUrl(), QStringLiteral("https://h/file/get_thumbnail/h1"));
    QSignalSpy changes(state.get(), &FilePreviewState::changed);
    // Two failures in one turn must lead to a single switch. The change waits for the event loop,
    // so the address does not move while the caller is still in its failure handler.
    state->thumbnailFailed();
    state->thumbnailFailed();
    EXPECT_TRUE(state->useThumbnail()) << "the switch waits for the next turn";
    processEvents();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(state->networkUrl(), QStringLiteral("https://h/file/get_file/h1"));
    // After the switch the full image is in use, and a late thumbnail failure must not change the
    // source again.
    state->thumbnailFailed();
    processEvents();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_FALSE(state->useThumbnail());

    // With thumbnails turned off the full image is loaded, but the thumbnail's address remains
    // available to fill the time until it arrives.
    thumbnails = false;
    const auto off = preview(image, QStringLiteral("https://h/file/get_file/h1"));
    EXPECT_FALSE(off->useThumbnail());
    EXPECT_EQ(off->networkUrl(), QStringLiteral("https://h/file/get_file/h1"));
    EXPECT_EQ(off->thumbnailUrl(), QStringLiteral("https://h/file/get_thumbnail/h1")) << "still the loading picture";
    // This address lacks /file/get_file/, so no thumbnail address can be derived from it.
    const auto noPath = preview(image, QStringLiteral("https://h/other/h1"));
    EXPECT_EQ(noPath->thumbnailUrl(), QString());
}

TEST_F(FilePreviewTest, APlayingVideoKeepsItsSourceWhenTheCacheAnswersLater)
{
    const FileAttachmentInfo video = file(QStringLiteral("v.mp4"), 5, QStringLiteral("video/mp4"));
    cached = QStringLiteral("/cache/v.mp4");
    *answer = false;
    const auto playing = preview(video, QStringLiteral("https://h/file/get_file/h1"));
    // Starting playback fixes the source. The cache answers afterwards with a local file, and
    // changing to it then would break off the playing video.
    playing->videoStarted();
    *answer = true;
    // Gives the 10 ms poll several turns to see the open gate, so the cache's answer arrives
    // before the check.
    for (int i = 0; i < 5; ++i)
        advance(10);
    EXPECT_EQ(playing->mediaSource(), QStringLiteral("https://h/file/get_file/h1"));

    const auto idle = preview(video, QStringLiteral("https://h/file/get_file/h1"));
    ASSERT_TRUE(waitUntil([&] { return idle->cachedFile() == QLatin1String("/cache/v.mp4"); }));
    // A video that has not started takes the cached file once it is known and no longer counts as
    // remote.
    EXPECT_EQ(idle->mediaSource(), QStringLiteral("/cache/v.mp4"));
    EXPECT_FALSE(idle->remote());
    // A PDF has no preview of its own here, whatever its address.
    EXPECT_EQ(preview(file(QStringLiteral("a.pdf"), 1), QStringLiteral("u"))->kind(), QStringLiteral("none"));
}

// Bytes from C++ (an empty QByteArray reaches QML as a buffer whose byteLength throws) decide
// whether the preview shows them, without a script error.
TEST_F(FilePreviewTest, TheViewTellsGivenBytesFromNoneWithoutAScriptError)
{
    QmlHarness h;
    QStringList warnings;
    // A script error in a binding does not make the load fail, so the engine's warnings are
    // collected and must be empty at the end.
    QObject::connect(h.view().engine(), &QQmlEngine::warnings, [&](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            warnings << e.toString();
    });
    struct Case {
        QVariant bytes;
        bool shown;
    };
    // The three rows are an empty array, real bytes, and an invalid variant, which stands for a
    // property that is not given at all.
    const Case cases[] = {
        {QVariant::fromValue(QByteArray()), false},
        {QVariant::fromValue(QByteArray("png")), true},
        {QVariant(), false},
    };
    for (const Case &c : cases) {
        // The values go in as initial properties, so the view has the bytes from its creation.
        QVariantMap props{{QStringLiteral("attachment"), attachmentToVariant(file(QStringLiteral("p.png"), 3))}};
        if (c.bytes.isValid())
            props.insert(QStringLiteral("bytes"), c.bytes);
        ASSERT_TRUE(h.loadText("import Pellmar.views.file\nFilePreview {}", props)) << h.errors().toStdString();
        EXPECT_EQ(h.root()->property("hasBytes").toBool(), c.shown) << c.bytes.toByteArray().toStdString();
        // Emptying the bytes of a live view must clear the flag too, not just an empty value at
        // creation.
        h.root()->setProperty("bytes", QVariant::fromValue(QByteArray()));
        EXPECT_FALSE(h.root()->property("hasBytes").toBool());
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// --- text preview --------------------------------------------------------------------------------

TEST(TextPreviewContentTest, AtMostTheFirst512KiBCutBeforeASplitCharacter)
{
    EXPECT_EQ(textPreviewOf("short").text, QStringLiteral("short"));
    // Exactly the cap is not truncated; it takes one byte more.
    EXPECT_FALSE(textPreviewOf(QByteArray(kTextPreviewBytes, 'a')).truncated);
    // A three-byte character straddles the cap.
    QByteArray bytes(kTextPreviewBytes - 1, 'a');
    // The cap would take just the first of the character's three bytes. The cut moves back in
    // front of it, so the text is kTextPreviewBytes - 1 long and has no replacement character.
    bytes += "\xe4\xb8\xad tail";
    const TextPreviewContent cut = textPreviewOf(bytes);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.text.size(), kTextPreviewBytes - 1);
    EXPECT_FALSE(cut.text.contains(QChar::ReplacementCharacter));
    // A bad byte elsewhere is not removed: it becomes a replacement character and the text after
    // it is kept.
    EXPECT_EQ(textPreviewOf("\xff ok").text, QString(QChar::ReplacementCharacter) + QStringLiteral(" ok"));
}

class TextPreviewTest : public AppTest {};

TEST_F(TextPreviewTest, ANon2xxReplyShowsRetryAndRetryLoadsAgain)
{
    // Shared with the fetch function, so the test can change the reply between two fetches and
    // count them.
    auto status = std::make_shared<int>(404);
    auto fetches = std::make_shared<int>(0);
    TextPreviewState state([status, fetches](QString url) -> QCoro::Task<QByteArray> {
        ++*fetches;
        if (*status != 200)
            throw TextFetchFailure(*status, url);
        co_return QByteArray("hello");
    });
    state.setUrl(QStringLiteral("https://h/file/get_file/t"));
    // The status is set inside setUrl(), so a view can show its loading state at once.
    EXPECT_EQ(state.status(), QStringLiteral("loading"));
    ASSERT_TRUE(waitUntil([&] { return state.status() != QLatin1String("loading"); }));
    EXPECT_EQ(state.status(), QStringLiteral("failed"));
    *status = 200;
    // Two fetches in all, the failed one and this, show that the state did not try again by
    // itself.
    state.retry();
    ASSERT_TRUE(waitUntil([&] { return state.status() == QLatin1String("ready"); }));
    EXPECT_EQ(state.text(), QStringLiteral("hello"));
    EXPECT_EQ(*fetches, 2);
}

TEST_F(TextPreviewTest, A50MiBFileIsCappedAndDecodedOffTheWindowThread)
{
    const QString path = QDir(homePath()).filePath(QStringLiteral("big.txt"));
    {
        // The inner scope closes the file, which writes out its buffer before the state reads it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // 1023 letters and a line feed make 1024 bytes, and 50 * 1024 such lines make 50 MiB.
        const QByteArray line(1023, 'x');
        for (int i = 0; i < 50 * 1024; ++i)
            out.write(line + '\n');
    }
    auto fetched = std::make_shared<int>(0);
    TextPreviewState state([fetched](QString) -> QCoro::Task<QByteArray> {
        ++*fetched;
        co_return QByteArray();
    });
    state.setUrl(QStringLiteral("https://h/file/get_file/t"));
    // Set in the same turn as the address. The fetch has not begun by then, so the cached copy is
    // used and the count stays at 0.
    state.setCachedFile(path);
    ASSERT_TRUE(waitUntil([&] { return state.status() == QLatin1String("ready"); }, 20'000));
    EXPECT_TRUE(state.truncated());
    // The file is plain ASCII, so the number of characters equals the number of bytes read.
    EXPECT_EQ(state.text().size(), kTextPreviewBytes);
    EXPECT_EQ(*fetched, 0) << "the cached copy serves";

    // In-memory bytes: the state answers at once and decodes later, on a worker.
    QByteArray big(50 * 1024 * 1024, 'y');
    // Given bytes outrank both the address and the cached file: the text below begins with y, not
    // with the x of the file.
    state.setBytes(big);
    // Still loading right after the call, so the 50 MiB were not decoded inside the setter, where
    // they would hold up the window.
    EXPECT_EQ(state.status(), QStringLiteral("loading"));
    ASSERT_TRUE(waitUntil([&] { return state.status() == QLatin1String("ready"); }, 20'000));
    EXPECT_TRUE(state.text().startsWith(QLatin1Char('y')));
    EXPECT_EQ(state.text().size(), kTextPreviewBytes);

    // An unreadable cached copy falls back to the server.
    TextPreviewState fallback([fetched](QString) -> QCoro::Task<QByteArray> {
        ++*fetched;
        co_return QByteArray("from server");
    });
    fallback.setUrl(QStringLiteral("https://h/file/get_file/t"));
    // This file was not created, so opening it fails and the fetch function is used instead.
    fallback.setCachedFile(QDir(homePath()).filePath(QStringLiteral("missing.txt")));
    ASSERT_TRUE(waitUntil([&] { return fallback.status() == QLatin1String("ready"); }));
    EXPECT_EQ(fallback.text(), QStringLiteral("from server"));
    // The user sees the server's text and no error, so the log is where the failed read shows,
    // once. The readable file above added no entry.
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("Failed to read cached text file")), 1);
}

} // namespace
} // namespace pm::test
