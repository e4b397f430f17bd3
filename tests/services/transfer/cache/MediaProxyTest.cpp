// SPDX-License-Identifier: GPL-3.0-or-later
// The media proxy between a player (a bare HTTP client here) and the fake server: what it
// serves, what it refuses, how ranges build the disk copy and what is passed through.
#include "services/transfer/MediaProxy.h"
#include "CacheTestSupport.h"
#include "ProxyClient.h"
#include "RangedResource.h"
#include "TestLog.h"
#include "core/Paths.h"
#include "services/api/ApiTestSupport.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/MediaAddressRule.h"
#include "services/transfer/MediaProxyHttp.h"
#include "shell/root/ServiceWiring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

using namespace pm;
using test::RangedResource;

namespace {

// Acts as a player: it asks the proxy for a local address, sends raw HTTP to it and looks at three
// things, namely the reply, the files in the cache folder and how many requests reached the fake
// server. The order matters, because the proxy has no port until an allowed address has been
// handed out, and the request helper dereferences that port unchecked. Tests share one 1000-byte
// audio resource and add their own routes where they need another. Time limits are reached by
// advancing a clock instead of waiting.
class MediaProxyTest : public test::ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // Comes after the base SetUp, since the rule needs the address of the running fake server.
        MediaAddressRule::instance().attach(SessionContext{server->httpUrl(), 1, {}});
        // Later checks lean on the resource's defaults, the type audio/mpeg and the entity tag
        // "v1", as well as on its 1000 bytes.
        audio = test::serveRanged(*server, QStringLiteral("/media/a.mp3"), {.data = test::patternBytes(1000)});
    }
    static MediaProxy &proxy() { return MediaProxy::instance(); }
    QString remote(const QString &path) const { return server->httpUrl() + path; }
    QString address(const QString &target) { return await(proxy().proxyUrl(target)); }
    // Needs an open port, so address() must have succeeded earlier in the test.
    test::RawReply request(const QByteArray &bytes, qint64 stopAfter = -1)
    {
        return await(test::rawRequest(*proxy().port(), bytes, stopAfter), 20'000);
    }
    test::RawReply get(const QString &target, const QByteArray &range = {})
    {
        // The argument is evaluated before request() runs, so address() has opened the port by the
        // time it is dereferenced.
        return request(test::getRequest(address(target), range));
    }
    static QString folder() { return QDir(paths::cacheDir()).filePath(QStringLiteral("pellmar_media_proxy")); }
    // Names the file by key and suffix without asking the proxy, so tests can look for files that
    // should not exist.
    static QString cacheFile(const QString &target, const char *suffix = ".cache")
    {
        return QDir(folder()).filePath(mediaCacheKey(target) + QString::fromLatin1(suffix));
    }
    // A file that is missing or cannot be opened reads as empty, and empty text does not parse as
    // meta, so checks on either fail instead of passing by accident.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Shared with the route that serves it: a test can change the content between requests and
    // read the counters afterwards.
    std::shared_ptr<RangedResource> audio;
};

TEST_F(MediaProxyTest, AddressesAreHandedOutOnlyForAllowedHttpMedia)
{
    // With the setting off, even an allowed address comes back unchanged and no port is opened.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("mediaProxyEnabled"), false)));
    EXPECT_EQ(address(remote("/media/a.mp3")), remote("/media/a.mp3"));
    EXPECT_FALSE(proxy().port());
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("mediaProxyEnabled"), true)));
    // Covers local files, an address without a host, another scheme, a host outside the rule and
    // plain text. None of them may start the server, which the port check after the loop confirms.
    for (const char *unchanged : {"file:///tmp/a.mp3", "/tmp/a.mp3", "http://", "ftp://127.0.0.1/a.mp3",
                                  "https://elsewhere.test/a.mp3", "not a url"})
        EXPECT_EQ(address(QString::fromLatin1(unchanged)), QString::fromLatin1(unchanged)) << unchanged;
    EXPECT_FALSE(proxy().port());

    const QString target = remote("/media/a.mp3");
    const QUrl handed(address(target));
    ASSERT_TRUE(proxy().port());
    EXPECT_EQ(handed.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(handed.port(), *proxy().port());
    EXPECT_EQ(handed.path(), QStringLiteral("/media"));
    const QUrlQuery query(handed);
    // The address inside the query must decode to exactly what was asked for, since the proxy
    // fetches from that value.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), target);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("token")).size(), 32); // 128 bits in hex

    // Signed out, nothing is allowed any more.
    MediaAddressRule::instance().detach();
    // The server is still running at this point, so the refusal comes from the rule and not from a
    // missing port.
    EXPECT_EQ(address(target), target);
}

TEST_F(MediaProxyTest, TheHttpTable)
{
    // Asking for the address opens the port and supplies the token, both of which the hand-written
    // requests below need.
    const QString handed = address(remote("/media/a.mp3"));
    const QByteArray port = QByteArray::number(*proxy().port());
    const QByteArray host = "Host: 127.0.0.1:" + port + "\r\n";
    const QByteArray token = QUrlQuery(QUrl(handed)).queryItemValue(QStringLiteral("token")).toLatin1();
    auto media = [&](const QByteArray &url, const QByteArray &tok) {
        return "GET /media?url=" + url + "&token=" + tok + " HTTP/1.1\r\n" + host + "\r\n";
    };
    const QByteArray ok = mediaproxy::encodeQueryValue(remote("/media/a.mp3"));
    QByteArray wrongToken = token;
    // Changes one character and keeps the length, so this row fails on content alone. Choosing
    // between a and b guarantees a difference whatever the token starts with.
    wrongToken[0] = wrongToken[0] == 'a' ? 'b' : 'a';
    // Malformed requests, a missing address and a scheme other than HTTP give 400, while a
    // well-formed request that is not permitted gives 403. The right token is not enough by
    // itself: a Host header that is absent or names another host is refused too. The 31-character
    // token is a correct prefix, so comparing just the characters present would wrongly accept it.
    const struct {
        const char *name;
        QByteArray bytes;
        int status;
    } cases[] = {
        {"health", "GET /health HTTP/1.1\r\n" + host + "\r\n", 200},
        {"another path", "GET /other HTTP/1.1\r\n" + host + "\r\n", 400},
        {"no url", "GET /media?token=" + token + " HTTP/1.1\r\n" + host + "\r\n", 400},
        {"ftp", media(mediaproxy::encodeQueryValue(QStringLiteral("ftp://127.0.0.1/a.mp3")), token), 400},
        {"no token", "GET /media?url=" + ok + " HTTP/1.1\r\n" + host + "\r\n", 403},
        {"wrong token", media(ok, wrongToken), 403},
        {"short token", media(ok, token.left(31)), 403},
        {"another host",
         "GET /media?url=" + ok + "&token=" + token + " HTTP/1.1\r\nHost: evil.test:" + port + "\r\n\r\n", 403},
        {"no host", "GET /media?url=" + ok + "&token=" + token + " HTTP/1.1\r\n\r\n", 403},
        {"outside the rule", media(mediaproxy::encodeQueryValue(QStringLiteral("https://elsewhere.test/a.mp3")), token),
         403},
        {"post", "POST /media?url=" + ok + "&token=" + token + " HTTP/1.1\r\n" + host + "\r\n", 405},
        {"suffix range",
         "GET /media?url=" + ok + "&token=" + token + " HTTP/1.1\r\n" + host + "Range: bytes=-5\r\n\r\n", 400},
        {"garbage", "\x16\x03\x01\x02\xa5\x01\x02\r\n\r\n", 400},
        {"huge head", "GET /health HTTP/1.1\r\nX: " + QByteArray(64 * 1024, 'x') + "\r\n\r\n", 431},
    };
    for (const auto &c : cases)
        EXPECT_EQ(request(c.bytes).status, c.status) << c.name;
    // Checked separately because the table compares statuses only.
    EXPECT_EQ(request("GET /health HTTP/1.1\r\n" + host + "\r\n").body, "OK");
    EXPECT_EQ(audio->gets, 0); // nothing refused went out
}

TEST_F(MediaProxyTest, TheTargetArrivesAsItWasGiven)
{
    // The blank and the non-Latin name need escaping on the way out. The second = and the %26 are
    // easily damaged by decoding too early or splitting the query again.
    const QString path = QStringLiteral("/media/a b/曲.mp3");
    const QString query = QStringLiteral("?x=1&y=a=b&z=%26");
    // The handler holds its own reference, so the record stays valid for as long as the route
    // does.
    auto seen = std::make_shared<fake::Request>();
    server->route("GET", path, [seen](fake::FakeServer &, const fake::Request &r) {
        *seen = r;
        return fake::Response::text("ok");
    });
    const test::RawReply reply = get(remote(path + query));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");
    EXPECT_EQ(seen->path, path);
    EXPECT_EQ(seen->query.queryItemValue(QStringLiteral("y"), QUrl::FullyDecoded), QStringLiteral("a=b"));
    // Were %26 decoded before the request went out, the bare & would end the parameter and z would
    // arrive empty.
    EXPECT_EQ(seen->query.queryItemValue(QStringLiteral("z"), QUrl::FullyDecoded), QStringLiteral("&"));
}

TEST_F(MediaProxyTest, RangesBuildTheDiskCopyThenDiskServesThem)
{
    const QString target = remote("/media/a.mp3");
    // An open range from 0 covers the whole resource, so one request is enough to complete the
    // copy.
    const test::RawReply first = get(target, "bytes=0-");
    EXPECT_EQ(first.status, 206);
    EXPECT_EQ(first.body, audio->data);
    EXPECT_EQ(first.header("accept-ranges"), "bytes");
    EXPECT_EQ(read(cacheFile(target)), audio->data);
    const auto meta = parseMediaCacheMeta(read(cacheFile(target, ".meta")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->total, 1000);
    // Set because the 1000 stored bytes equal the total; the shorter part in the next test stays
    // false.
    EXPECT_TRUE(meta->complete);
    EXPECT_EQ(meta->contentType, QStringLiteral("audio/mpeg"));
    EXPECT_EQ(meta->url, target);
    EXPECT_EQ(meta->etag, "\"v1\"");

    // Taken after the copy is complete, so any later increase means that a request went past the
    // disk.
    const int gets = audio->gets;
    // An end beyond the file is clamped: 100-5000 becomes 100-999, which is 999 - 100 + 1 = 900
    // bytes. Position 1000 is the first one past the end, so it gets 416 with the total in
    // Content-Range, as does the reversed range. Start and length 0 stand for the empty body of
    // those rows.
    const struct {
        QByteArray range;
        int status;
        QByteArray contentRange;
        qint64 start;
        qint64 length;
    } cases[] = {
        {"bytes=100-", 206, "bytes 100-999/1000", 100, 900}, {"bytes=100-5000", 206, "bytes 100-999/1000", 100, 900},
        {"bytes=0-0", 206, "bytes 0-0/1000", 0, 1},          {"bytes=1000-", 416, "bytes */1000", 0, 0},
        {"bytes=500-400", 416, "bytes */1000", 0, 0},
    };
    for (const auto &c : cases) {
        const test::RawReply r = get(target, c.range);
        EXPECT_EQ(r.status, c.status) << c.range.constData();
        EXPECT_EQ(r.header("content-range"), c.contentRange) << c.range.constData();
        EXPECT_EQ(r.body, audio->data.mid(c.start, c.length)) << c.range.constData();
        if (c.status == 206) {
            EXPECT_EQ(r.header("cache-control"), "public, max-age=31536000");
            EXPECT_EQ(r.header("content-type"), "audio/mpeg");
        }
    }
    // Without a Range header the same copy is answered as 200 with its full length, not as 206.
    const test::RawReply whole = get(target);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, audio->data);
    EXPECT_EQ(whole.header("content-length"), "1000");
    // HEAD gives the status of a GET but must not send a body.
    const test::RawReply head = request(test::getRequest(address(target), {}, "HEAD"));
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(audio->gets, gets); // all from disk
}

TEST_F(MediaProxyTest, APartGrowsOnlyFromItsEndAndWithTheSameVersion)
{
    const QString target = remote("/media/a.mp3");
    EXPECT_EQ(get(target, "bytes=500-").body, audio->data.mid(500)); // no copy starts mid-way
    EXPECT_FALSE(QFile::exists(cacheFile(target)));

    // Bytes 0 to 399 are 400 bytes, so the next position that can extend the part is 400.
    EXPECT_EQ(get(target, "bytes=0-399").body, audio->data.left(400));
    EXPECT_EQ(read(cacheFile(target)), audio->data.left(400));
    EXPECT_FALSE(parseMediaCacheMeta(read(cacheFile(target, ".meta")))->complete);
    EXPECT_EQ(get(target, "bytes=700-").body, audio->data.mid(700)); // not at the end: passed through
    EXPECT_EQ(QFileInfo(cacheFile(target)).size(), 400);
    // Starts exactly where the file ends, so the remaining 600 bytes are appended and complete it.
    EXPECT_EQ(get(target, "bytes=400-").body, audio->data.mid(400));
    // The stored entity tag goes along as If-Range, so the remote sends just the rest if the
    // version is still the same.
    EXPECT_EQ(audio->requestHeaders.last().contains({"If-Range", "\"v1\""}), true);
    EXPECT_EQ(read(cacheFile(target)), audio->data);
    EXPECT_TRUE(parseMediaCacheMeta(read(cacheFile(target, ".meta")))->complete);

    // Another version behind the same address: If-Range brings the whole new body, and the old
    // part is dropped, never joined to it.
    const QString other = remote("/media/b.mp3");
    auto changing = test::serveRanged(*server, QStringLiteral("/media/b.mp3"), {.data = test::patternBytes(800, 1)});
    ASSERT_EQ(get(other, "bytes=0-299").status, 206);
    // The route serves this same object, so the next request already sees the new bytes and tag.
    changing->data = test::patternBytes(800, 2);
    changing->etag = "\"v2\"";
    const test::RawReply changed = get(other, "bytes=300-");
    // The client asked for byte 300 onwards but gets 200 with all 800 bytes. The status tells it
    // that the body starts at 0.
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, changing->data);
    EXPECT_FALSE(QFile::exists(cacheFile(other)));
    // With the old part gone, a request from 0 builds a copy of the new version.
    EXPECT_EQ(get(other, "bytes=0-").body, changing->data);
    EXPECT_EQ(read(cacheFile(other)), changing->data);
}

TEST_F(MediaProxyTest, WhatCannotBeCachedPassesThrough)
{
    struct Case {
        const char *name;
        RangedResource resource;
    };
    // Each row removes one condition for caching: a partial answer, an accepted media type, a
    // known total, or a total within the limit. 2147483649 is one byte more than 2 GiB, and the
    // body itself is still ten bytes.
    const Case cases[] = {
        {"a server that ignores ranges", {.data = "0123456789", .ignoreRanges = true}},
        {"an image", {.data = "0123456789", .contentType = "image/png"}},
        {"no total", {.data = "0123456789", .starTotal = true}},
        {"over 2 GiB", {.data = "0123456789", .claimedTotal = 2147483649LL}},
    };
    int n = 0;
    // A path of its own gives each row its own key, so a file left by one row could not affect
    // another.
    for (const Case &c : cases) {
        const QString path = QStringLiteral("/pass/%1").arg(++n);
        test::serveRanged(*server, path, c.resource);
        const test::RawReply r = get(remote(path), "bytes=0-");
        EXPECT_EQ(r.body, "0123456789") << c.name;
        EXPECT_FALSE(QFile::exists(cacheFile(remote(path)))) << c.name;
    }
}

TEST_F(MediaProxyTest, AfterARestartOnlyAWholeConfirmedCopyIsServed)
{
    // Prepares three copies: one whole that is then shortened, one whole that loses its meta file,
    // and one holding only its first 100 bytes.
    const QString target = remote("/media/a.mp3");
    ASSERT_EQ(get(target, "bytes=0-").status, 206);
    const QString second = remote("/media/c.mp3");
    test::serveRanged(*server, QStringLiteral("/media/c.mp3"), {.data = test::patternBytes(1000, 3)});
    ASSERT_EQ(get(second, "bytes=0-").status, 206);
    const QString third = remote("/media/d.mp3");
    test::serveRanged(*server, QStringLiteral("/media/d.mp3"), {.data = test::patternBytes(1000, 4)});
    ASSERT_EQ(get(third, "bytes=0-99").status, 206);

    // Drops the services and what they hold in memory while the files stay, as after a restart.
    // The rule is then attached anew, or no address would be handed out.
    ServiceRegistry::destroyAllForTests();
    MediaAddressRule::instance().attach(SessionContext{server->httpUrl(), 1, {}});
    QFile cut(cacheFile(target));
    ASSERT_TRUE(cut.resize(999));              // no longer its total
    QFile::remove(cacheFile(second, ".meta")); // nothing says whose it is
    const int gets = audio->gets;
    EXPECT_EQ(get(target, "bytes=0-").body, audio->data);
    // Exactly one new request: the 999-byte file is not trusted for any part of the answer, and
    // the fetch from 0 replaces it.
    EXPECT_EQ(audio->gets, gets + 1);
    EXPECT_EQ(read(cacheFile(target)), audio->data);
    // Neither a copy nothing vouches for nor a part of the earlier run is served or extended.
    EXPECT_EQ(get(second, "bytes=100-").body, test::patternBytes(1000, 3).mid(100));
    // The request started at 100, and no copy begins mid-way, so the missing file shows that the
    // old one was dropped and not rewritten.
    EXPECT_FALSE(QFile::exists(cacheFile(second)));
    // Byte 100 is exactly the end of the stored part, where the same run would have extended it.
    // After a restart it is discarded instead.
    EXPECT_EQ(get(third, "bytes=100-").body, test::patternBytes(1000, 4).mid(100));
    EXPECT_FALSE(QFile::exists(cacheFile(third)));
}

TEST_F(MediaProxyTest, EvictionKeepsTwoGibibytesOldestFirst)
{
    // Asking for the folder first makes sure it exists, since the helper below creates files
    // directly in it.
    ASSERT_TRUE(proxy().cache().folder());
    // Resizing sets the length without writing data, so gigabyte files cost little on file systems
    // with sparse files. The time is set after the resize, which would otherwise renew it. The
    // empty meta file lets the test see whether both files of a pair are removed.
    auto sparse = [](const QString &name, qint64 size, qint64 ageS) {
        QFile f(QDir(folder()).filePath(name + ".cache"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        EXPECT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageS), QFileDevice::FileModificationTime));
        QFile meta(QDir(folder()).filePath(name + ".meta"));
        EXPECT_TRUE(meta.open(QIODevice::WriteOnly));
    };
    sparse(QStringLiteral("aaaa"), 1073741824LL, 300);
    sparse(QStringLiteral("bbbb"), 1073741824LL, 200);
    // Two files of 1 GiB are exactly 2147483648 bytes. Reaching the limit evicts nothing;
    // exceeding it does.
    EXPECT_EQ(proxy().cache().evict(), 0);
    EXPECT_EQ(await(proxy().cacheSizeBytes()), 2147483648LL);
    // A single byte takes the total over the limit.
    sparse(QStringLiteral("cccc"), 1, 100);
    // The oldest is being appended to: the next oldest goes in its place.
    proxy().cache().setWriting(QStringLiteral("aaaa"), true);
    EXPECT_EQ(proxy().cache().evict(), 1);
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QStringLiteral("aaaa.cache"))));
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("bbbb.cache"))));
    proxy().cache().setWriting(QStringLiteral("aaaa"), false);
    // Puts the total back to 2 GiB and one byte. With aaaa no longer being written, it is the
    // oldest candidate again.
    sparse(QStringLiteral("bbbb"), 1073741824LL, 200);
    EXPECT_EQ(proxy().cache().evict(), 1);
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("aaaa.cache"))));
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("aaaa.meta"))));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QStringLiteral("bbbb.cache"))));

    // An entry whose files eviction took is not served from memory either.
    const QString target = remote("/media/a.mp3");
    ASSERT_EQ(get(target, "bytes=0-").status, 206);
    QFile old(cacheFile(target));
    // ReadWrite keeps the content, where WriteOnly would truncate it, and the file has to be open
    // for its time to be set.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    old.close();
    // The folder now holds two files of 1 GiB, one byte and the 1000-byte copy, 1001 bytes too
    // many. Removing the day-old copy frees 1000, which still leaves one byte over, so a second
    // file must go.
    sparse(QStringLiteral("dddd"), 1073741824LL, 0);
    EXPECT_EQ(proxy().cache().evict(), 2); // the day-old copy, then bbbb
    EXPECT_FALSE(proxy().cache().isServable(*proxy().cache().entry(target)));
    const int gets = audio->gets;
    EXPECT_EQ(get(target, "bytes=0-").body, audio->data);
    // The request goes to the remote once, even though the cache had handled this address before.
    EXPECT_EQ(audio->gets, gets + 1);

    ASSERT_TRUE(test::awaitVoid(proxy().clearCache()));
    // Clearing removes the folder itself, and the size of a folder that does not exist counts as
    // 0.
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(await(proxy().cacheSizeBytes()), 0);
}

TEST_F(MediaProxyTest, ShutdownClosesAndTheNextAddressHasANewServer)
{
    const QString target = remote("/media/a.mp3");
    const QString before = address(target);
    const quint16 oldPort = *proxy().port();
    ASSERT_TRUE(test::awaitVoid(proxy().shutdown()));
    EXPECT_FALSE(proxy().port());
    // Status 0 means that no HTTP reply came back from the old port.
    EXPECT_EQ(await(test::rawRequest(oldPort, test::getRequest(before))).status, 0);
    const QString after = address(target);
    // Asking again starts a server anew, so an address kept from before a shutdown cannot be
    // reused.
    EXPECT_NE(after, before);
    EXPECT_EQ(get(target, "bytes=0-").body, audio->data);
}

TEST_F(MediaProxyTest, AnUnusableCacheFolderPassesThroughAndHealthStillAnswers)
{
    const QString elsewhere = homePath() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(paths::cacheDir()));
    // The cache folder becomes a symbolic link to another directory. Its parent has to exist
    // first, or the link could not be created.
    ASSERT_TRUE(QFile::link(elsewhere, folder()));
    const QString target = remote("/media/a.mp3");
    EXPECT_EQ(get(target, "bytes=0-").body, audio->data);
    // Nothing may be written through the link into the directory it points to.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_GT(test::countLogged(LogLevel::Warning, QStringLiteral("Media proxy cache unavailable, passing through")),
              0);
    EXPECT_EQ(
        request("GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(*proxy().port()) + "\r\n\r\n").body,
        "OK");
    // Removes the link and not its target, so the next part runs with an ordinary folder.
    ASSERT_TRUE(QFile::remove(folder()));

    // A full disk: the part cannot be written, the client still gets everything.
    {
        test::FullDisk full(100);
        EXPECT_EQ(get(target, "bytes=0-").body, audio->data);
    }
    // The failed write must not leave an entry that would later be served as whole.
    EXPECT_FALSE(proxy().cache().isServable(*proxy().cache().entry(target)));
    EXPECT_GT(test::countLogged(LogLevel::Warning, QStringLiteral("Media proxy range cache write failed")), 0);
}

TEST_F(MediaProxyTest, IdleClientsAreClosedAndAResetDropsRemoteRequests)
{
    (void)address(remote("/media/a.mp3"));
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, *proxy().port());
    ASSERT_TRUE(idle.waitForConnected(5'000));
    idle.write("GET /health HTTP/1.1\r\n"); // and never the rest
    // The connection has to be registered before the clock moves, or its time limit would not be
    // running yet.
    ASSERT_TRUE(test::waitUntil([&] { return proxy().openConnections() == 1; }));
    advance(MediaProxy::kRequestHeadTimeoutMs);
    EXPECT_TRUE(test::waitUntil([&] { return proxy().openConnections() == 0; }));

    // A remote that never answers: the reset drops it, and the connect limit still holds after.
    server->route("GET", QStringLiteral("/hang.mp3"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r;
        r.hang = true;
        return r;
    });
    // Built once and sent three times, which works because the proxy keeps running and its port
    // and token stay the same.
    const QByteArray hang = test::getRequest(address(remote("/hang.mp3")), "bytes=0-");
    std::optional<test::RawReply> first;
    // This coroutine uses captures, so the closure has to outlive it. Being a named local, it
    // lasts until the end of the test.
    auto waiting = [&]() -> QCoro::Task<void> { first = co_await test::rawRequest(*proxy().port(), hang); };
    auto running = waiting();
    // The reset has to meet a request already under way, so the test waits until the remote has
    // seen it. The count keeps rising through the test: 1 here, then 2 and 3.
    ASSERT_TRUE(test::waitUntil([&] { return server->count(QStringLiteral("/hang.mp3")) == 1; }));
    proxy().resetUpstreamClient();
    ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
    // The client gets a proper 502 reply instead of a connection that just ends.
    EXPECT_EQ(first->status, 502);

    // A new address override resets it the same way.
    root::wireConnectionNotices();
    std::optional<test::RawReply> overridden;
    auto third = [&]() -> QCoro::Task<void> { overridden = co_await test::rawRequest(*proxy().port(), hang); };
    auto runningThird = third();
    ASSERT_TRUE(test::waitUntil([&] { return server->count(QStringLiteral("/hang.mp3")) == 2; }));
    IpOverrideStore::instance().apply();
    ASSERT_TRUE(test::waitUntil([&] { return overridden.has_value(); }));
    EXPECT_EQ(overridden->status, 502);

    std::optional<test::RawReply> second;
    auto again = [&]() -> QCoro::Task<void> { second = co_await test::rawRequest(*proxy().port(), hang); };
    auto runningAgain = again();
    ASSERT_TRUE(test::waitUntil([&] { return server->count(QStringLiteral("/hang.mp3")) == 3; }));
    // Moves the clock only after the third request has reached the remote, when its limit is
    // already running. The 502 shows that requests made after two resets still time out.
    advance(MediaProxy::kConnectTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return second.has_value(); }));
    EXPECT_EQ(second->status, 502);
}

} // namespace
