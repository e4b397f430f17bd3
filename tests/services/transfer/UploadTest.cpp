// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads against the fake server: the size switch, the instant check, chunks with their
// resumable session, progress, cancelling and the replies that must fail an upload.
#include "TransferFixture.h"
#include "services/api/HeldCredentials.h"

#include "services/transfer/UploadApi.h"

using namespace pm;
using namespace pm::test;

namespace {

// Sends files of chosen sizes through FileService and checks the returned hash, the requests the
// server saw, the last task and the session kept in the preferences. A file of up to kChunk bytes
// goes in one request. A longer one first asks by its hash alone and, if that brings no hash back,
// goes in chunks: the reply to chunk 0 supplies the file_id that later chunks repeat, and the
// session records which chunks were accepted. Failures are forced by refusing a chunk through
// uploads() or by replacing a route with secretRoute().
class UploadTest : public TransferTest {};

const QString kPlain = QStringLiteral("/file/upload_file");
const QString kInstant = QStringLiteral("/file/instant_upload");
const QString kChunked = QStringLiteral("/file/chunked_upload");

} // namespace

TEST_F(UploadTest, TheSizeDecidesBetweenOneRequestAndChunks)
{
    struct Case {
        qint64 size;
        int plain;
        int instant;
        QList<qint64> chunkSizes;
    };
    // The limit belongs to the single request: exactly kChunk bytes still go plain, and one byte
    // more means an instant check and two chunks, the second of 1 byte. An empty file is sent too.
    const Case cases[] = {
        {0, 1, 0, {}},
        {kChunk, 1, 0, {}},
        {kChunk + 1, 0, 1, {kChunk, 1}},
    };
    for (const Case &c : cases) {
        server->clearLog();
        const QByteArray bytes = pattern(c.size, quint32(c.size));
        const QString path = writeFile(QStringLiteral("f%1.bin").arg(c.size), bytes);
        const std::optional<QString> hash = uploadPath(path);
        // The result is the SHA-256 of the content. It has to be present before the next line
        // dereferences it.
        ASSERT_EQ(hash, sha256(bytes)) << c.size;
        EXPECT_EQ(sha256OfFile(fake::storedFilePath(*server, *hash)), sha256(bytes)) << c.size;
        EXPECT_EQ(server->count(kPlain), c.plain) << c.size;
        EXPECT_EQ(server->count(kInstant), c.instant) << c.size;
        const QList<Json> chunks = innersOf(kChunked);
        ASSERT_EQ(chunks.size(), c.chunkSizes.size()) << c.size;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            // Members in the order the server reads them; the credentials come after.
            const QStringList keys = keysOf(chunks[i]);
            QStringList expected = {"filename", "chunk_index", "chunk_total", "chunk_data"};
            // The first chunk has no file_id to send, because the server's reply to it is what
            // supplies one.
            if (i > 0)
                expected.append("file_id");
            expected.append("expected_hash");
            EXPECT_EQ(keys.mid(0, expected.size()), expected) << c.size;
            EXPECT_EQ(chunks[i]["chunk_index"], i);
            EXPECT_EQ(chunks[i]["chunk_total"], c.chunkSizes.size());
            EXPECT_EQ(chunks[i]["expected_hash"], sha256(bytes).toStdString());
        }
        if (chunks.size() == 2) {
            ASSERT_EQ(uploads().accepted.size(), 1);
            EXPECT_EQ(chunks[1]["file_id"], uploads().accepted.keys().first().toStdString());
        }
        if (c.plain) {
            const Json inner = innersOf(kPlain).first();
            EXPECT_EQ(keysOf(inner).mid(0, 2), (QStringList{"filename", "file_b64"}));
            // The name comes from the request, not from the file on disk, which is called f0.bin
            // or similar.
            EXPECT_EQ(inner["filename"], "file.bin");
        }
        const FileTask &task = lastTask();
        EXPECT_EQ(task.status, FileTaskStatus::completed);
        EXPECT_EQ(task.totalBytes, c.size);
        EXPECT_EQ(task.transferredBytes, c.size);
        EXPECT_EQ(task.hash, hash);
        EXPECT_EQ(task.messageId, QStringLiteral("c1"));
        // An empty file completes without a progress value, since a total of 0 gives none.
        EXPECT_EQ(task.progress().has_value(), c.size > 0);
    }
}

TEST_F(UploadTest, PlainProgressIsZeroThenTheLengthAlsoWhenRefused)
{
    const QString path = writeFile("small.bin", pattern(1000));
    for (const bool refused : {false, true}) {
        // Replaces the route for the second round, so the body still goes out in full and only the
        // answer differs.
        if (refused)
            server->secretRoute(kPlain, [](const fake::SecretCall &) {
                return fake::SecretReply::json(Json{{"success", false}});
            });
        QList<qint64> seen;
        UploadRequest request = requestFor(path);
        request.onProgress = [&](qint64 sent, qint64 total) {
            EXPECT_EQ(total, 1000);
            seen.append(sent);
        };
        const std::optional<QString> hash = await(FileService::uploadFile(request));
        EXPECT_EQ(hash.has_value(), !refused);
        // Exactly two calls: 0 at the start and the whole length once the body is out. A refusal
        // does not take the second one back, and the failed task keeps its 1000 transferred bytes.
        EXPECT_EQ(seen, (QList<qint64>{0, 1000}));
        EXPECT_EQ(lastTask().status, refused ? FileTaskStatus::failed : FileTaskStatus::completed);
        if (refused) {
            EXPECT_EQ(lastTask().error, QStringLiteral("upload_failed"));
            EXPECT_EQ(lastTask().transferredBytes, 1000);
        }
    }
}

TEST_F(UploadTest, AKnownFileGoesByItsHashAlone)
{
    // Just above the size switch, so that the instant check is made at all.
    const QByteArray bytes = pattern(kChunk + 10);
    // Stored under another name: the content's hash is what counts.
    fake::putFile(*server, sha256(bytes), {.data = bytes, .name = "old.bin"});
    const QString path = writeFile("known.bin", bytes);
    QList<qint64> seen;
    UploadRequest request = requestFor(path);
    request.onProgress = [&](qint64 sent, qint64) { seen.append(sent); };
    EXPECT_EQ(await(FileService::uploadFile(request)), sha256(bytes));
    EXPECT_EQ(server->count(kChunked), 0);
    EXPECT_EQ(innersOf(kInstant).first()["file_hash"], sha256(bytes).toStdString());
    // No bytes travel in chunks, so progress makes one step straight to the full length.
    EXPECT_EQ(seen, (QList<qint64>{kChunk + 10}));

    // "instant" true without a hash is no answer: the chunks go.
    server->secretRoute(kInstant, [](const fake::SecretCall &) {
        return fake::SecretReply::json(Json{{"success", true}, {"instant", true}});
    });
    EXPECT_EQ(uploadPath(path), sha256(bytes));
    // The first upload sent no chunks, so both belong to this one, and the count works without
    // clearing the log.
    EXPECT_EQ(server->count(kChunked), 2);
}

TEST_F(UploadTest, ProgressGrowsInsideAChunkAndNeverPassesTheLength)
{
    const qint64 size = 2 * kChunk + 7;
    const QString path = writeFile("big.bin", pattern(size));
    QList<qint64> seen;
    UploadRequest request = requestFor(path);
    request.onProgress = [&](qint64 sent, qint64) { seen.append(sent); };
    ASSERT_TRUE(await(FileService::uploadFile(request), 60'000));
    ASSERT_FALSE(seen.isEmpty());
    // Equal neighbours are allowed: progress may repeat a value but not go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.last(), size);
    // A value strictly between 0 and kChunk can come only from reports made while the first chunk
    // is still being sent.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](qint64 v) { return v > 0 && v < kChunk; }))
        << "no progress inside the first chunk";
    EXPECT_TRUE(seen.contains(kChunk));
    EXPECT_TRUE(seen.contains(2 * kChunk));
}

TEST_F(UploadTest, AFailedChunkKeepsTheSessionAndTheResendGoesOnFromIt)
{
    // Four chunks, the last of a single byte.
    const qint64 size = 3 * kChunk + 1;
    const QByteArray bytes = pattern(size);
    const QString path = writeFile("resume.bin", bytes);
    // Refuses chunk 1 once; the refusal is then used up, and the next try gets past that chunk.
    uploads().refuseChunk[1] = 1;
    EXPECT_FALSE(uploadPath(path));
    EXPECT_EQ(lastTask().error, QStringLiteral("upload_failed"));
    const std::optional<ChunkedUploadSession> first = storedSession(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->uploadedChunks, (std::set<qint64>{0}));
    EXPECT_EQ(first->expectedHash, sha256(bytes));
    EXPECT_EQ(first->totalChunks, 4);
    EXPECT_EQ(first->fileSize, size);
    // The session lives one hour from its creation.
    EXPECT_EQ(first->expiresAtMs, first->createdAtMs + 3'600'000);
    EXPECT_EQ(first->createdAtMs, clock().nowMs());
    const QString fileId = first->sessionId;
    // The session id is the file_id the server gave, so it is also the key into the server's own
    // record of accepted chunks.
    EXPECT_EQ(uploads().accepted.value(fileId).keys(), (QList<int>{0}));

    // Ten minutes later the next try fails at chunk 2: the session grows, its times stay.
    advance(600'000);
    uploads().refuseChunk[2] = 1;
    QList<qint64> seen;
    UploadRequest again = requestFor(path);
    again.onProgress = [&](qint64 sent, qint64) { seen.append(sent); };
    EXPECT_FALSE(await(FileService::uploadFile(again), 60'000));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_GE(seen.first(), kChunk); // the progress starts after what the session holds
    const std::optional<ChunkedUploadSession> second = storedSession(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->uploadedChunks, (std::set<qint64>{0, 1}));
    // A resend does not extend the session: both times stay those of the first try, ten minutes
    // earlier.
    EXPECT_EQ(second->createdAtMs, first->createdAtMs);
    EXPECT_EQ(second->expiresAtMs, first->expiresAtMs);
    EXPECT_EQ(second->sessionId, fileId);

    // The third try finds chunks 0 and 1 in the session and has just 2 and 3 left to send.
    EXPECT_EQ(uploadPath(path), sha256(bytes));
    EXPECT_FALSE(storedSession(path)) << "a finished upload leaves no session";
    // Over the three tries each chunk was accepted exactly once, all under one file id.
    for (int chunk = 0; chunk < 4; ++chunk)
        EXPECT_EQ(uploads().accepted.value(fileId).value(chunk), 1) << chunk;
    // The log still holds the requests of all three tries, so this also covers the refused ones.
    for (const Json &inner : innersOf(kChunked)) {
        if (inner["chunk_index"] != 0) {
            EXPECT_EQ(inner["file_id"], fileId.toStdString());
        }
    }
}

TEST_F(UploadTest, ASessionThatDoesNotFitTheFileIsDropped)
{
    const QByteArray bytes = pattern(kChunk + 100);
    const QString path = writeFile("other.bin", bytes);
    // A session that would fit the file, with chunk 0 marked as sent. Each row spoils one thing,
    // so that one thing is the reason it is dropped.
    ChunkedUploadSession base;
    base.sessionId = QStringLiteral("stale-id");
    base.filePath = path;
    base.fileName = QStringLiteral("file.bin");
    base.fileSize = bytes.size();
    base.totalChunks = 2;
    base.uploadedChunks = {0};
    base.expectedHash = sha256(bytes);
    base.createdAtMs = clock().nowMs();
    base.expiresAtMs = base.createdAtMs + ChunkedUploadSession::kLifetimeMs;
    struct Case {
        const char *name;
        std::function<void(ChunkedUploadSession &)> change;
        QString raw; // stored as it is, in place of the session
    };
    const Case cases[] = {
        {"another file's hash", [](ChunkedUploadSession &s) { s.expectedHash = QString(64, u'0'); }, {}},
        {"another size", [](ChunkedUploadSession &s) { s.fileSize += 1; }, {}},
        {"no hash", [](ChunkedUploadSession &s) { s.expectedHash.reset(); }, {}},
        {"every chunk and no hash came",
         [](ChunkedUploadSession &s) {
             // With both chunks marked as sent there is nothing left to send, so no reply could
             // bring the hash; the upload has to start over.
             s.uploadedChunks = {0, 1};
         },
         {}},
        {"expired", [](ChunkedUploadSession &s) { s.expiresAtMs = s.createdAtMs - 1; }, {}},
        {"unreadable", {}, QStringLiteral("{\"sessionId\":7}")},
        {"empty", {}, QStringLiteral("")},
    };
    for (const Case &c : cases) {
        server->clearLog();
        // Rows without a change function store their raw text under the session's key instead, to
        // reach the reading of unusable data.
        if (c.change) {
            ChunkedUploadSession s = base;
            c.change(s);
            saveUploadSession(s);
        } else {
            ASSERT_TRUE(prefs::rawSet(*prefs(), uploadSessionKey(path), c.raw));
        }
        EXPECT_EQ(uploadPath(path), sha256(bytes)) << c.name;
        const QList<Json> chunks = innersOf(kChunked);
        // Had the stale session been used, one chunk would have gone, carrying "stale-id". Two
        // chunks, the first without a file_id, show a fresh start.
        ASSERT_EQ(chunks.size(), 2) << c.name;
        EXPECT_FALSE(chunks[0].contains("file_id")) << c.name;
        fake::removeFile(*server, sha256(bytes)); // so the next case is no instant upload
    }
}

TEST_F(UploadTest, AllChunksWithoutAHashClearTheSession)
{
    const QString path = writeFile("nohash.bin", pattern(kChunk + 1));
    // Accepts each chunk but never sends a file hash, so the upload ends without a result.
    server->secretRoute(kChunked, [](const fake::SecretCall &call) {
        return fake::SecretReply::json(
            Json{{"success", true}, {"file_id", "fid"}, {"chunk", call.inner["chunk_index"]}});
    });
    EXPECT_FALSE(uploadPath(path));
    EXPECT_EQ(lastTask().error, QStringLiteral("upload_failed"));
    // Unlike after a refused chunk, the session goes: with all chunks marked as sent, it would
    // leave a resend nothing to do.
    EXPECT_FALSE(storedSession(path));
}

TEST_F(UploadTest, BytesUploadsKeepNoSession)
{
    // The same refusal that leaves a session behind for an upload from a path.
    uploads().refuseChunk[1] = 1;
    const QByteArray bytes = pattern(6 * 1024 * 1024);
    QList<qint64> seen;
    const auto refused = await(
        FileService::instance().uploadBytes(bytes, "b.bin", "pw", uid, [&](qint64 sent) { seen.append(sent); }),
        60'000);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(seen.isEmpty());
    // There is no path to build a key from, so the preferences are searched for the common prefix.
    for (const QString &key : prefs()->keys())
        EXPECT_FALSE(key.startsWith(QStringLiteral("upload_session_"))) << key.toStdString();
    // Uploads from bytes do not appear in the task list either; their progress goes to the
    // callback.
    EXPECT_TRUE(FileTaskManager::instance().tasks().isEmpty());
    server->clearLog();
    EXPECT_EQ(await(FileService::instance().uploadBytes(bytes, "b.bin", "pw", uid), 60'000), sha256(bytes));
    const QList<Json> chunks = innersOf(kChunked);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_FALSE(chunks[0].contains("file_id")); // from chunk 0 again
}

TEST_F(UploadTest, TwoUploadsOfOnePathRunOneAfterTheOther)
{
    const QByteArray bytes = pattern(kChunk + 5);
    const QString path = writeFile("twice.bin", bytes);
    std::optional<QString> first;
    std::optional<QString> second;
    // The lambda is named because a coroutine lambda reaches its captures through the closure
    // object, which must outlive each suspension. A temporary would be gone after the call.
    auto oneFn = [&]() -> QCoro::Task<void> { first = co_await FileService::uploadFile(requestFor(path)); };
    auto twoFn = [&]() -> QCoro::Task<void> { second = co_await FileService::uploadFile(requestFor(path)); };
    // Both are started before the event loop runs on, so the second call arrives while the first
    // upload is under way.
    auto one = oneFn();
    auto two = twoFn();
    ASSERT_TRUE(waitUntil([&] { return first && second; }, 60'000));
    EXPECT_EQ(*first, sha256(bytes));
    EXPECT_EQ(*second, sha256(bytes));
    // The second asked only once the first had sent everything, and so found the file there.
    QStringList order;
    for (const fake::LoggedRequest &r : server->requests()) {
        if (r.request.path.startsWith(QStringLiteral("/file/")))
            order.append(r.request.path);
    }
    // The first upload asks, is not known and sends its two chunks; the second asks and is done.
    // Interleaved uploads would put the second instant check before the chunks.
    EXPECT_EQ(order, (QStringList{kInstant, kChunked, kChunked, kInstant}));
}

TEST_F(UploadTest, PlainUploadsWaitAsLongAsTheUploadClientAllows)
{
    const QString path = writeFile("slow.bin", pattern(2000));
    server->secretRoute(kPlain, [](const fake::SecretCall &) {
        fake::SecretReply r;
        r.raw = fake::Response{};
        // The request is taken but never answered, so just a time limit can end the upload.
        r.raw->hang = true;
        return r;
    });
    // The outer optional says whether the upload has returned, the inner one whether it gave a
    // hash. This tells a failed upload from one still running.
    std::optional<std::optional<QString>> result;
    auto runFn = [&]() -> QCoro::Task<void> { result = co_await FileService::uploadFile(requestFor(path)); };
    auto running = runFn();
    ASSERT_TRUE(waitUntil([&] { return server->count(kPlain) == 1; }));
    // The condition is never true, so this simply lets the event loop run for the whole 1.5 s.
    waitUntil([] { return false; }, 1'500); // the client hears its body went out
    // One second past the limit for ordinary requests, and the upload must still be waiting.
    advance(PmApiClient::kPostTimeoutMs + 1'000);
    EXPECT_FALSE(result) << "the 15 s limit of API requests cut an upload";
    // Now the upload client's own idle limit passes as well, and that ends the request as a plain
    // failure.
    advance(PmApiClient::kUploadIdleTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(lastTask().error, QStringLiteral("upload_failed"));
}

TEST_F(UploadTest, ACancelledUploadFailsAsCancelledAndResumesLater)
{
    const QByteArray bytes = pattern(kChunk + 3);
    const QString path = writeFile("cancel.bin", bytes);
    std::optional<std::optional<QString>> result;
    // Chunk 1 is never answered: the upload waits on it until cancelled.
    server->secretRoute(kChunked, [](const fake::SecretCall &call) -> fake::SecretReply {
        if (call.inner["chunk_index"] == 1) {
            fake::SecretReply r;
            r.raw = fake::Response{};
            r.raw->hang = true;
            return r;
        }
        return fake::SecretReply::json(Json{{"success", true}, {"file_id", "fid-1"}});
    });
    auto runFn = [&]() -> QCoro::Task<void> { result = co_await FileService::uploadFile(requestFor(path)); };
    auto running = runFn();
    // A second chunk request means the reply to chunk 0 has been taken in, so the cancel meets a
    // session that holds one chunk.
    ASSERT_TRUE(waitUntil([&] { return server->count(kChunked) == 2; }, 30'000));
    const QString id = lastTask().id;
    // Cancelling goes by task id and returns true while the transfer runs; the same call after the
    // end returns false.
    EXPECT_TRUE(FileService::instance().cancel(id));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(lastTask().status, FileTaskStatus::failed);
    EXPECT_EQ(lastTask().error, FileService::kCancelledError);
    EXPECT_FALSE(FileService::instance().cancel(id)) << "a finished transfer is not running";
    const auto kept = storedSession(path);
    ASSERT_TRUE(kept);
    // The unanswered chunk is not counted as sent. The session keeps chunk 0 and its file id, so a
    // later upload can go on from there.
    EXPECT_EQ(kept->uploadedChunks, (std::set<qint64>{0}));
    EXPECT_EQ(kept->sessionId, QStringLiteral("fid-1"));
}

TEST_F(UploadTest, MalformedRepliesFailTheUpload)
{
    struct Case {
        const char *name;
        QString route;
        qint64 size;
        std::function<fake::SecretReply(const fake::SecretCall &)> reply;
        QString error; // the task's error; starts with this
    };
    // Three ways to answer: sealed() gives JSON, text() gives arbitrary text as the inner reply,
    // and raw() replaces the whole response, envelope included. Each handler copies its argument,
    // because it is called long after the helper has returned.
    auto sealed = [](const Json &json) {
        return [json](const fake::SecretCall &) { return fake::SecretReply::json(json); };
    };
    auto text = [](const QByteArray &t) {
        return [t](const fake::SecretCall &) { return fake::SecretReply::plain(t); };
    };
    auto raw = [](const QByteArray &body) {
        return [body](const fake::SecretCall &) {
            fake::SecretReply r;
            r.raw = fake::Response::text(body);
            return r;
        };
    };
    // The sizes pick the route: 10 bytes go plain and kChunk + 1 goes in chunks. The empty error
    // of the unopenable envelope matches any text, so for that row the check for a non-empty error
    // is the one that counts.
    const Case cases[] = {
        {"not an object", kPlain, 10, text("[\"hash\"]"), "upload_failed"},
        {"plain text", kPlain, 10, text("done"), "upload_failed"},
        {"success false", kPlain, 10, sealed(Json{{"success", false}, {"hash", "h"}}), "upload_failed"},
        {"no hash", kPlain, 10, sealed(Json{{"success", true}}), "upload_failed"},
        {"a number for hash", kPlain, 10, sealed(Json{{"hash", 42}}), "reply member hash is not text"},
        {"broken JSON", kPlain, 10, text("{\"hash\":"), "reply is not valid JSON"},
        {"unopenable envelope", kPlain, 10, raw("{\"iv\":\"AAAA\",\"content\":\"AAAA\"}"), ""},
        {"not an envelope", kPlain, 10, raw("<html>"), "reply is not JSON"},
        {"a number for file_id", kChunked, kChunk + 1, sealed(Json{{"success", true}, {"file_id", 7}}),
         "reply member file_id is not text"},
        {"a list for file_hash", kChunked, kChunk + 1,
         sealed(Json{{"success", true}, {"file_id", "f"}, {"file_hash", Json::array()}}),
         "reply member file_hash is not text"},
    };
    for (const Case &c : cases) {
        const QString path = writeFile(QStringLiteral("m.bin"), pattern(c.size));
        // The rows share one path, so a session left by a failed row must not shape the next one's
        // requests.
        clearUploadSession(path);
        server->secretRoute(c.route, c.reply);
        EXPECT_FALSE(uploadPath(path)) << c.name;
        const FileTask &task = lastTask();
        EXPECT_EQ(task.status, FileTaskStatus::failed) << c.name;
        // Stops here if there is no error, since the next lines dereference it.
        ASSERT_TRUE(task.error) << c.name;
        EXPECT_TRUE(task.error->startsWith(c.error)) << c.name << ": " << task.error->toStdString();
        EXPECT_FALSE(task.error->isEmpty()) << c.name;
    }
}

TEST_F(UploadTest, AFileChangedUnderTheUploadFailsClearly)
{
    // Three chunks, so there is still something to read after the change.
    const QString path = writeFile("changing.bin", pattern(2 * kChunk + 1));
    bool changed = false;
    server->secretRoute(kChunked, [&](const fake::SecretCall &call) {
        // Appends once, during the first chunk request, which puts the change between reading
        // chunk 0 and reading chunk 1.
        if (!changed) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::Append));
            // The text reaches the disk when f is closed at the end of this block, before the
            // reply is sent.
            f.write("more");
            changed = true;
        }
        return fake::SecretReply::json(Json{{"success", true}, {"file_id", "fid"}, {"i", call.inner["chunk_index"]}});
    });
    EXPECT_FALSE(uploadPath(path));
    EXPECT_EQ(lastTask().status, FileTaskStatus::failed);
    EXPECT_EQ(lastTask().error, QStringLiteral("file_changed"));
    // The change is noticed before another chunk goes out, although the server accepted the first.
    EXPECT_EQ(server->count(kChunked), 1);

    // A file gone before the upload starts: a task that says so.
    EXPECT_FALSE(uploadPath(QDir(homePath()).filePath("gone.bin")));
    // The error names the file without its folder.
    EXPECT_EQ(lastTask().error, QStringLiteral("cannot read gone.bin"));
    EXPECT_EQ(lastTask().totalBytes, 0);
}

// A plain upload sent with a token that has expired renews the session once and goes again under
// the new token, as every other sealed request does.
TEST_F(UploadTest, APlainUploadWithAnExpiredTokenRenewsItOnceAndGoesAgain)
{
    // A real token of this account that the server then treats as expired, while the client still
    // holds it.
    const QString stale = server->state().issueToken(uid).token;
    server->state().expireToken(stale);
    holdToken(stale);
    int renewals = 0;
    // Stands in for the app's renewal: it puts a new token in place first and then returns true,
    // after which the client sends the upload again.
    PmApiClient::instance().setOnTokenExpired([this, &renewals]() -> QCoro::Task<bool> {
        ++renewals;
        holdToken(server->state().issueToken(uid).token);
        co_return true;
    });

    const QByteArray bytes = pattern(1000);
    EXPECT_EQ(uploadPath(writeFile("plain.bin", bytes)), sha256(bytes));
    EXPECT_EQ(renewals, 1);
    const QList<Json> sent = innersOf(kPlain);
    // The refused request and its repeat. The different tokens show that the credentials are put
    // in anew for each sending, not reused from the first body.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0]["token"], stale.toStdString());
    EXPECT_NE(sent[1]["token"], stale.toStdString());
}
