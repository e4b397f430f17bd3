// SPDX-License-Identifier: GPL-3.0-or-later
// The media proxy's HTTP pieces and its cache files: heads, ranges, the address encoding, the
// cache key and the ".meta" format.
#include "services/transfer/MediaProxyHttp.h"
#include "services/transfer/MediaProxyCache.h"

#include <gtest/gtest.h>

using namespace pm;
using namespace pm::mediaproxy;

namespace {

// Feeds literal bytes and strings to the proxy's parsing and formatting functions and compares
// what comes back, with no socket or cache folder set up. Tables pair an input with its expected
// result, and the name or input is printed when a row fails. Encoders are checked together with
// their decoders, so either side changing alone shows up as a broken round trip. Refusals matter
// as much as successes: a bad head carries the HTTP status to answer with, while a bad range,
// query value or meta file comes back as an empty optional.
TEST(MediaProxyHttpTest, RequestHeadsParseOrAreRefusedWithTheirStatus)
{
    // The lower-case name and the two blanks before the value check that header lookup ignores
    // case and that values are trimmed. NEXT stands for bytes that follow the head.
    const HeadParse ok = parseRequestHead("GET /media?url=a&token=b HTTP/1.1\r\nHost: 127.0.0.1:5\r\n"
                                          "range:  bytes=0-\r\n\r\nNEXT");
    ASSERT_EQ(ok.state, HeadParse::State::done);
    EXPECT_EQ(ok.request.method, "GET");
    EXPECT_EQ(ok.request.path, "/media");
    EXPECT_EQ(ok.request.query, "url=a&token=b");
    EXPECT_EQ(ok.request.header("Range"), "bytes=0-");
    EXPECT_EQ(ok.request.header("HOST"), "127.0.0.1:5");
    // The head with its closing blank line is 74 bytes long, so the four bytes of NEXT must stay
    // uncounted.
    EXPECT_EQ(
        QByteArrayView("GET /media?url=a&token=b HTTP/1.1\r\nHost: 127.0.0.1:5\r\nrange:  bytes=0-\r\n\r\n").size(),
        ok.consumed);

    // An incomplete head has status 0 because more bytes may still finish it. The two huge rows
    // show that size is judged either way: 64 KiB without an end is refused instead of waited on,
    // and 20 KiB is refused even though its blank line has arrived.
    const struct {
        const char *name;
        QByteArray head;
        HeadParse::State state;
        int status;
    } cases[] = {
        {"half a head", "GET / HTTP/1.1\r\nHost: x", HeadParse::State::incomplete, 0},
        {"garbage", "\x16\x03\x01\x02\x05\r\n\r\n", HeadParse::State::bad, 400},
        {"no version", "GET /\r\n\r\n", HeadParse::State::bad, 400},
        {"two blanks", "GET  / HTTP/1.1\r\n\r\n", HeadParse::State::bad, 400},
        {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", HeadParse::State::bad, 505},
        {"not a path", "GET http://x/ HTTP/1.1\r\n\r\n", HeadParse::State::bad, 400},
        {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", HeadParse::State::bad, 400},
        {"blank in a name", "GET / HTTP/1.1\r\nA b: c\r\n\r\n", HeadParse::State::bad, 400},
        {"a body", "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\n", HeadParse::State::bad, 400},
        {"chunked", "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HeadParse::State::bad, 501},
        {"huge", "GET / HTTP/1.1\r\nX: " + QByteArray(64 * 1024, 'a'), HeadParse::State::bad, 431},
        {"huge but whole", "GET / HTTP/1.1\r\nX: " + QByteArray(20 * 1024, 'a') + "\r\n\r\n", HeadParse::State::bad,
         431},
        {"HTTP/1.0 and blank lines first", "\r\n\r\nHEAD /health HTTP/1.0\r\n\r\n", HeadParse::State::done, 0},
    };
    for (const auto &c : cases) {
        const HeadParse p = parseRequestHead(c.head);
        EXPECT_EQ(p.state, c.state) << c.name;
        EXPECT_EQ(p.errorStatus, c.status) << c.name;
    }
}

TEST(MediaProxyHttpTest, TheQueryEncodingRoundTrips)
{
    // The literal %41 must come back as %41 and not as A, so the percent sign itself has to be
    // escaped. The same address holds a blank and a real plus, which must stay distinct.
    const QString targets[] = {
        QStringLiteral("https://s.test/file/get_file/abc?x=1&y=2"),
        QStringLiteral("https://s.test/a b/c+d=e?q=%41&r=#frag"),
        QStringLiteral("https://s.test/音乐/曲.mp3?名=值"),
        QStringLiteral("https://s.test/emoji/\U0001F3B5.ogg"),
    };
    for (const QString &t : targets) {
        const QByteArray encoded = encodeQueryValue(t);
        // Neither & nor = is in this alphabet, so an encoded address cannot end its own parameter
        // early.
        for (const char c : encoded)
            EXPECT_TRUE(
                QByteArrayView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~+%").contains(c));
        EXPECT_EQ(queryValue("a=1&url=" + encoded + "&token=t", "url"), t);
    }
    EXPECT_EQ(encodeQueryValue(QStringLiteral("a b~é")), "a+b~%C3%A9");
    // The first of two equal names wins and names match whole. A name without a value is present
    // but empty, which differs from nullopt for an absent name or a broken escape.
    EXPECT_EQ(queryValue("url=1&url=2", "url"), QStringLiteral("1"));
    EXPECT_EQ(queryValue("urlx=1", "url"), std::nullopt);
    EXPECT_EQ(queryValue("url", "url"), QString());
    EXPECT_EQ(queryValue("url=%4", "url"), std::nullopt);
    EXPECT_EQ(queryValue("url=%zz", "url"), std::nullopt);
}

TEST(MediaProxyHttpTest, RangesAndContentRanges)
{
    // The parser reports bounds as written, so 5-1 comes back reversed and the caller has to
    // refuse it. Of a list, the first range counts. Suffix ranges and numbers too large for 64
    // bits give nullopt.
    const struct {
        const char *value;
        std::optional<ByteRange> range;
    } ranges[] = {
        {"bytes=0-", ByteRange{0, std::nullopt}},
        {"bytes=100-999", ByteRange{100, 999}},
        {"bytes=5-1,7-9", ByteRange{5, 1}},
        {"x; bytes=3-", ByteRange{3, std::nullopt}},
        {"bytes=-500", std::nullopt},
        {"items=1-2", std::nullopt},
        {"bytes=", std::nullopt},
        {"bytes=99999999999999999999-", std::nullopt},
    };
    for (const auto &c : ranges)
        EXPECT_EQ(parseRange(c.value), c.range) << c.value;

    const auto whole = parseContentRange("bytes 0-999/1000");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->start, 0);
    EXPECT_EQ(whole->end, 999);
    EXPECT_EQ(whole->total, 1000);
    const auto star = parseContentRange("bytes 5-9/*");
    ASSERT_TRUE(star);
    EXPECT_FALSE(star->total);
    // Ends are inclusive, so with a total of 10 the last valid end is 9 and 0-10/10 is refused.
    for (const char *bad : {"bytes */1000", "bytes 9-5/10", "bytes 0-10/10", "0-9/10", "bytes 0-9/x"})
        EXPECT_FALSE(parseContentRange(bad)) << bad;
    EXPECT_EQ(mediaTypeOf("Audio/MPEG; charset=x"), "audio/mpeg");
}

TEST(MediaProxyHttpTest, ResponseHeadsNeverCarryInjectedLines)
{
    // A line break inside a value would start a new header line, so the text after it must not
    // reach the head at all.
    const QByteArray head = responseHead(206, {{"content-type", "audio/ogg"}, {"etag", "\"a\"\r\nSet-Cookie: x"}});
    EXPECT_TRUE(head.startsWith("HTTP/1.1 206 Partial Content\r\n"));
    EXPECT_TRUE(head.contains("content-type: audio/ogg\r\n"));
    EXPECT_FALSE(head.contains("Set-Cookie"));
    EXPECT_TRUE(head.endsWith("Connection: close\r\n\r\n"));
}

TEST(MediaProxyCacheFormatTest, KeyAndMetaFiles)
{
    // The key names the files on disk, so a changed result would leave existing copies unfound.
    EXPECT_EQ(mediaCacheKey(QStringLiteral("abc")), QStringLiteral("1a47e90b"));
    EXPECT_EQ(mediaCacheKey(QString()), QStringLiteral("811c9dc5")); // the basis, uncut

    const MediaCacheMeta meta{1000,
                              true,
                              QStringLiteral("audio/mpeg"),
                              QStringLiteral("https://s.test/a?b=c"),
                              "\"e1\"",
                              "Tue, 01 Dec 2026 10:00:00 GMT"};
    const QByteArray text = serializeMediaCacheMeta(meta);
    EXPECT_TRUE(text.startsWith(R"({"total":1000,"complete":true,"contentType":"audio/mpeg","url":)"))
        << text.constData();
    EXPECT_EQ(parseMediaCacheMeta(text), meta);
    MediaCacheMeta bare{5, false, std::nullopt, QStringLiteral("u"), {}, {}};
    EXPECT_EQ(parseMediaCacheMeta(serializeMediaCacheMeta(bare)), bare);

    // JSON types are held strictly: a fractional total or a 1 for true refuses the whole record. A
    // content type may be absent, as in the bare record above, but not a number.
    for (const char *bad :
         {R"([])", R"({"total":1.5,"complete":true,"url":"u"})", R"({"total":1,"complete":1,"url":"u"})",
          R"({"total":1,"complete":true})", R"({"total":1,"complete":true,"url":"u","contentType":3})",
          R"({"total":-1,"complete":true,"url":"u"})", "{", ""})
        EXPECT_FALSE(parseMediaCacheMeta(bad)) << bad;
}

} // namespace
