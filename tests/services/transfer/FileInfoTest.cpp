// SPDX-License-Identifier: GPL-3.0-or-later
// File information against the fake server: the information endpoint, the HEAD fallback, the
// cache with its blurhash back-off, the thumbnail URL and text files.
#include "services/transfer/FileInfoService.h"

#include "endpoints/FileEndpoints.h"
#include "services/api/ApiTestSupport.h"

#include <QTcpServer>

// Drives FileInfoService against the fake server and judges it twice over: by the record a lookup
// returns and by how many requests the server logged for that hash. A test sets a canned reply per
// hash, looks the hash up, and then compares asked() for the information endpoint and headed() for
// the fallback. The fake clock is moved with advance(), so the back-off is crossed without
// waiting. Tables that reuse one hash clear the service's cache between rows. PrintTo makes
// GoogleTest show a QString as quoted text in a failure.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

const QString kInfoPath = QStringLiteral("/file/get_file_info/");
const QString kFilePath = QStringLiteral("/file/get_file/");

// Keeps the log off stderr while a test runs, since several of them provoke warnings on purpose.
// The entries can still be read through Logger::recent(), which the unreachable-server test
// counts.
class FileInfoTest : public test::ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
    }
    void TearDown() override
    {
        // The base is torn down before the echo comes back, so whatever it logs on the way stays
        // quiet too.
        ApiTest::TearDown();
        Logger::instance().setEchoToStderr(true);
    }
    static FileInfoService &files() { return FileInfoService::instance(); }
    static std::optional<FileAttachmentInfo> lookUp(const QString &hash) { return await(files().fileInfoFor(hash)); }
    int asked(const QString &hash) const { return server->count(kInfoPath + hash); }
    // Counts by method, because a GET of the same file would be logged under the same path.
    int headed(const QString &hash) const
    {
        int n = 0;
        for (const fake::LoggedRequest &r : server->requestsTo(kFilePath + hash))
            n += r.request.method == "HEAD";
        return n;
    }
    void putInfo(const QString &hash, const char *json) { fake::setFileInfoReply(*server, hash, json); }
};

TEST_F(FileInfoTest, ARecordWithBlurhashIsAnsweredFromMemory)
{
    putInfo("img",
            R"({"file_name":"cat.png","size":2048,"width":640,"height":480,"blurhash":"LEHV6n","has_thumb":true})");
    const std::optional<FileAttachmentInfo> first = lookUp("img");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileHash, "img");
    EXPECT_EQ(first->fileName, "cat.png");
    EXPECT_EQ(first->fileSize, 2048);
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->blurhash, QStringLiteral("LEHV6n"));
    EXPECT_TRUE(first->hasThumb);
    const QList<fake::LoggedRequest> sent = server->requestsTo(kInfoPath + "img");
    ASSERT_EQ(sent.size(), 1);
    // The information request must carry the same user agent that the API client reports for
    // itself.
    EXPECT_EQ(QString::fromUtf8(sent[0].request.header("User-Agent")), await(api().userAgent()));

    // An hour is twelve times the 300 s back-off used below, so a record with a blurhash is not
    // asked for again on account of its age.
    advance(3'600'000);
    EXPECT_EQ(lookUp("img"), first);
    EXPECT_EQ(asked("img"), 1);
    // The total is compared, not one path, so an empty hash must cause no request to any endpoint.
    const qsizetype before = server->requests().size();
    EXPECT_EQ(lookUp(QString()), std::nullopt);
    EXPECT_EQ(server->requests().size(), before);
}

TEST_F(FileInfoTest, ARecordWithoutBlurhashIsKeptAndAskedAgainOnlyAfterTheBackOff)
{
    putInfo("doc", R"({"file_name":"notes.txt","size":12})");
    const std::optional<FileAttachmentInfo> first = lookUp("doc");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileName, "notes.txt");

    // A second card within the back-off gets the same record, without a request.
    advance(299'999);
    EXPECT_EQ(lookUp("doc"), first);
    EXPECT_EQ(asked("doc"), 1);

    // After it the server is asked again, and a blurhash it now has ends the back-off.
    putInfo("doc", R"({"file_name":"notes.txt","size":12,"blurhash":"U00"})");
    // 299'999 + 1 makes 300'000 ms since the first request: at exactly that age the record is due
    // again. The new reply has to be in place before the lookup that follows.
    advance(1);
    EXPECT_EQ(lookUp("doc")->blurhash, QStringLiteral("U00"));
    EXPECT_EQ(asked("doc"), 2);
    advance(600'000);
    EXPECT_EQ(lookUp("doc")->blurhash, QStringLiteral("U00"));
    EXPECT_EQ(asked("doc"), 2);

    // A record asked again while the server is failing stays what was known.
    putInfo("old", R"({"file_name":"old.bin"})");
    ASSERT_TRUE(lookUp("old"));
    // Both requests now fail: the counts below show one more information request and then one
    // HEAD. Neither gives a record, so the lookup returns the one it already held instead of
    // nothing.
    fake::removeFile(*server, "old");
    advance(300'000);
    EXPECT_EQ(lookUp("old")->fileName, "old.bin");
    EXPECT_EQ(asked("old"), 2);
    EXPECT_EQ(headed("old"), 1);
}

TEST_F(FileInfoTest, AnUnusableInformationReplyFallsBackToTheFileHeaders)
{
    fake::putFile(
        *server, "f",
        {.data = QByteArray(777, 'x'), .name = QStringLiteral("plain.txt"), .mimeType = "text/plain; charset=utf-8"});
    struct Case {
        const char *body;
        int status;
    };
    // Replies that give no record, either by their body (an empty object, other JSON types, text
    // that does not parse, nothing at all) or by their status, as with the well-formed object sent
    // with 500.
    const Case cases[] = {{"{}", 200},         {"[1,2]", 200}, {"not json", 200}, {"\"text\"", 200},
                          {R"({"a":1})", 500}, {"", 200},      {"null", 404}};
    for (const Case &c : cases) {
        // A record made from headers has no blurhash but is still held for the back-off, so
        // without this the second row would be answered from memory and headed() would be 0.
        files().clear();
        server->clearLog();
        fake::setFileInfoReply(*server, "f", c.body, c.status);
        const std::optional<FileAttachmentInfo> info = lookUp("f");
        ASSERT_TRUE(info) << c.body;
        EXPECT_EQ(headed("f"), 1) << c.body;
        EXPECT_EQ(info->fileHash, "f");
        EXPECT_EQ(info->fileName, "plain.txt");
        EXPECT_EQ(info->fileSize, 777);
        // The parameter after the semicolon is dropped: "text/plain; charset=utf-8" becomes
        // "text/plain".
        EXPECT_EQ(info->mimeType, QStringLiteral("text/plain"));
        // The headers say nothing about a picture, so these members stay unset instead of becoming
        // empty or zero.
        EXPECT_EQ(info->blurhash, std::nullopt);
        EXPECT_EQ(info->width, std::nullopt);
        EXPECT_FALSE(info->hasThumb);
    }
}

TEST_F(FileInfoTest, TheHeadNameComesFromEitherDispositionForm)
{
    struct Case {
        fake::DispositionForm form;
        QString stored;
        QString shown;
    };
    // The semicolon in "a;b.txt" must not end the name. With no disposition header the name falls
    // back to the hash, here "h", although the server has one stored.
    const Case cases[] = {
        {fake::DispositionForm::both, QStringLiteral("报告 1.pdf"), QStringLiteral("报告 1.pdf")},
        {fake::DispositionForm::extended, QStringLiteral("a;b.txt"), QStringLiteral("a;b.txt")},
        {fake::DispositionForm::plain, QStringLiteral("plain name.doc"), QStringLiteral("plain name.doc")},
        {fake::DispositionForm::none, QStringLiteral("ignored"), QStringLiteral("h")},
    };
    for (const Case &c : cases) {
        files().clear();
        fake::putFile(*server, "h", {.data = "abc", .name = c.stored, .disposition = c.form});
        fake::setFileInfoReply(*server, "h", "{}");
        const std::optional<FileAttachmentInfo> info = lookUp("h");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->fileName, c.shown) << int(c.form);
    }
}

TEST_F(FileInfoTest, ContentDispositionReading)
{
    struct Case {
        const char *header;
        std::optional<QString> name;
    };
    // The extended form wins even when it comes second: %E6%96%87%20a.txt gives "文 a.txt".
    // Parameter names and the charset match in either case, a quoted value ends at the next quote,
    // and a bare one at the semicolon. An empty first filename means no name; the second is not
    // tried. A decoded %2F stays a slash, so the result is not yet fit to be a file name on disk.
    const Case cases[] = {
        {R"(attachment; filename="fallback.txt"; filename*=UTF-8''%E6%96%87%20a.txt)", QStringLiteral("文 a.txt")},
        {R"(attachment; FILENAME*=utf-8''x%2Fy.bin)", QStringLiteral("x/y.bin")},
        {R"(attachment; filename="quoted name.txt")", QStringLiteral("quoted name.txt")},
        {R"(attachment; filename=bare.txt; size=3)", QStringLiteral("bare.txt")},
        {R"(inline; FileName="a"b.txt")", QStringLiteral("a")},
        {R"(attachment; filename=""; filename="second")", std::nullopt},
        {R"(attachment; filename=)", std::nullopt},
        {"attachment", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileInfoService::contentDispositionName(c.header), c.name) << c.header;

    // A length that is not a number leaves the size unknown, not 0, and a missing type leaves the
    // MIME type unset.
    HttpResponse noType;
    noType.headers = {{"Content-Length", "x12"}};
    const FileAttachmentInfo info = FileInfoService::infoFromHeaders(noType, "q");
    EXPECT_EQ(info.fileName, "q");
    EXPECT_EQ(info.fileSize, std::nullopt);
    EXPECT_EQ(info.mimeType, std::nullopt);
}

TEST_F(FileInfoTest, AFailedLookupRecordsNothingAndAsksAgain)
{
    // Nothing is remembered of a failure, so two lookups cost two information requests and two
    // HEADs.
    EXPECT_EQ(lookUp("missing"), std::nullopt);
    EXPECT_EQ(lookUp("missing"), std::nullopt);
    EXPECT_EQ(asked("missing"), 2);
    EXPECT_EQ(headed("missing"), 2);

    // Unreachable: both requests are tried on every call, each failure logged.
    QTcpServer closed;
    // Listening and closing again yields a port number on which nothing answers any more.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    select(entry(QStringLiteral("127.0.0.1"), port));
    api().clearCachedServerState();
    Logger::instance().clearRecent();
    EXPECT_EQ(lookUp("gone"), std::nullopt);
    EXPECT_EQ(lookUp("gone"), std::nullopt);
    int infoWarnings = 0;
    int headWarnings = 0;
    for (const LogEntry &e : Logger::instance().recent()) {
        // Each comparison adds 0 or 1. Two lookups with two failing requests each must leave two
        // warnings of either kind.
        infoWarnings += e.level == LogLevel::Warning && e.message == QLatin1String("getFileInfo gone failed");
        headWarnings += e.level == LogLevel::Warning && e.message == QLatin1String("getFileMetadata gone failed");
    }
    EXPECT_EQ(infoWarnings, 2);
    EXPECT_EQ(headWarnings, 2);
}

TEST_F(FileInfoTest, TheCacheEmptiesAtFiveHundredTwelveRecords)
{
    // One reply more than the cache holds: b0 to b512 for a limit of 512.
    for (int i = 0; i <= FileInfoService::kMaxEntries; ++i)
        putInfo(QStringLiteral("b%1").arg(i), R"({"blurhash":"L0"})");
    for (int i = 0; i < FileInfoService::kMaxEntries; ++i)
        ASSERT_TRUE(lookUp(QStringLiteral("b%1").arg(i)));
    EXPECT_EQ(files().cachedCount(), FileInfoService::kMaxEntries);
    // A record already held is replaced, not added.
    ASSERT_TRUE(lookUp("b0"));
    EXPECT_EQ(files().cachedCount(), FileInfoService::kMaxEntries);

    // The 513th hash meets a full cache, which is emptied as a whole before the new record goes
    // in. That leaves 1, where dropping a single old record would leave 512.
    ASSERT_TRUE(lookUp("b512"));
    EXPECT_EQ(files().cachedCount(), 1);
    ASSERT_TRUE(lookUp("b0"));
    // One request from the filling and one after the emptying; the repeat in between was answered
    // from memory.
    EXPECT_EQ(asked("b0"), 2);
    EXPECT_EQ(asked("b512"), 1);
}

TEST_F(FileInfoTest, HashesAreOneEncodedPathSegment)
{
    const QString base = await(api().baseUrl());
    // Unencoded, the slash would start a new segment, and the question mark and hash sign would
    // begin a query and a fragment.
    EXPECT_EQ(await(files().thumbnailUrl("a/b?c#d")), base + "/file/get_thumbnail/a%2Fb%3Fc%23d");

    putInfo("../x?y", R"({"file_name":"odd","blurhash":"L1"})");
    const std::optional<FileAttachmentInfo> info = lookUp("../x?y");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->fileHash, "../x?y");
    // The server logs the path decoded, so the raw hash finds it. The leading dots must not climb
    // out of the endpoint's path.
    EXPECT_EQ(asked("../x?y"), 1);
}

TEST_F(FileInfoTest, FetchTextReadsUtf8AndFailsOnAnotherStatus)
{
    // The first two escapes are one UTF-8 character, é. The byte 0xFF cannot occur in UTF-8 and
    // becomes one replacement character instead of failing the read.
    fake::putFile(*server, "t", {.data = "caf\xc3\xa9 \xff!", .name = QStringLiteral("t.txt")});
    const QString url = await(api().fileUrl("t"));
    EXPECT_EQ(await(files().fetchText(url)), QStringLiteral("café \uFFFD!"));

    const QString missing = await(api().fileUrl("nothing"));
    // Caught by hand, not with EXPECT_THROW, because the status, address and message of the
    // exception are checked as well.
    try {
        (void)await(files().fetchText(missing));
        ADD_FAILURE() << "a 404 gave text";
    } catch (const TextFetchFailure &e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.uri(), missing);
        EXPECT_STREQ(e.what(), "Unable to load text file (404)");
    }
    // Without any HTTP answer there is no status to report, so this is a different exception type.
    EXPECT_THROW((void)await(files().fetchText(QStringLiteral("http://127.0.0.1:1/x"))), NetworkFailure);
}

} // namespace
