// SPDX-License-Identifier: GPL-3.0-or-later
// The fake server's file store as a client sees it: whole files, byte ranges, validators and
// HEAD answers without a body.
#include "endpoints/FileEndpoints.h"
#include "services/api/ApiTestSupport.h"
#include "services/api/ClientIdentity.h"

using namespace pm;

namespace {

class FileStoreTest : public test::ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        fake::putFile(*server, "h1",
                      {.data = "0123456789", .name = QStringLiteral("digits.txt"), .mimeType = "text/plain"});
    }
    HttpResponse fetch(const QByteArray &method, const QString &hash, HttpHeaders headers = {})
    {
        const auto client = ClientIdentity::serverClient();
        const QUrl url(server->httpUrl() + "/file/get_file/" + hash);
        return await(client->send(method, url, headers, {}, 5'000));
    }
};

TEST_F(FileStoreTest, RangesAnswerPartsOrRefuse)
{
    const HttpResponse whole = fetch("GET", "h1");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, "0123456789");
    EXPECT_EQ(whole.header("ETag"), "\"h1\"");
    EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");

    struct Case {
        QByteArray range;
        int status;
        QByteArray body;
        QByteArray contentRange;
    };
    const Case cases[] = {
        {"bytes=2-4", 206, "234", "bytes 2-4/10"}, {"bytes=7-", 206, "789", "bytes 7-9/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},  {"bytes=8-99", 206, "89", "bytes 8-9/10"},
        {"bytes=10-", 416, "", "bytes */10"},      {"bytes=5-2", 416, "", "bytes */10"},
        {"bytes=-0", 416, "", "bytes */10"},       {"items=1-2", 416, "", "bytes */10"},
    };
    for (const Case &c : cases) {
        const HttpResponse r = fetch("GET", "h1", {{"Range", c.range}});
        EXPECT_EQ(r.status, c.status) << c.range.constData();
        EXPECT_EQ(r.body, c.body) << c.range.constData();
        EXPECT_EQ(r.header("Content-Range"), c.contentRange) << c.range.constData();
    }

    // A range against another version of the file gets the whole file.
    EXPECT_EQ(fetch("GET", "h1", {{"Range", "bytes=2-4"}, {"If-Range", "\"other\""}}).status, 200);
    EXPECT_EQ(fetch("GET", "h1", {{"Range", "bytes=2-4"}, {"If-Range", "\"h1\""}}).status, 206);
    EXPECT_EQ(fetch("GET", "h1", {{"If-None-Match", "\"h1\""}}).status, 304);
    EXPECT_EQ(fetch("GET", "nope").status, 404);
}

TEST_F(FileStoreTest, HeadTellsTheLengthWithoutABody)
{
    // Two HEADs on one connection: a body sent by mistake would be read as the second answer.
    // The declared length is no body, so the body limit does not refuse it.
    const auto owned = ClientIdentity::serverClient();
    HttpClient &client = *owned;
    client.setMaxBodyBytes(4);
    const QUrl url(server->httpUrl() + "/file/get_file/h1");
    for (int i = 0; i < 2; ++i) {
        const HttpResponse r = await(client.send("HEAD", url, {}, {}, 5'000));
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_EQ(r.header("Content-Length"), "10");
        EXPECT_EQ(r.header("Content-Type"), "text/plain");
        EXPECT_EQ(r.header("Content-Disposition"), "attachment; filename=\"digits.txt\"");
    }
    EXPECT_THROW((void)await(client.send("GET", url, {}, {}, 5'000)), BodyTooLarge);
}

} // namespace
