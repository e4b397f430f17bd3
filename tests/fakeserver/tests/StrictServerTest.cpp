// SPDX-License-Identifier: GPL-3.0-or-later
// The fake server refuses what the real one refuses, says why, and the harness hears of every
// refusal no test declared.
#include "core/Json.h"
#include "services/api/ApiTestSupport.h"

#include <functional>

using namespace pm;
using namespace pm::test;

namespace {

class StrictServerTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("secret"));
    }
    QString reasonOfLast() const { return server->refusals().isEmpty() ? QString() : server->refusals().last().reason; }

    qint64 uid = 0;
};

} // namespace

TEST_F(StrictServerTest, RefusesWhatTheServerRefusesAndSaysWhy)
{
    for (const char *reason : {"user_agent", "content_type", "unknown_field", "missing_field", "refresh_reused"})
        server->expectRefusal(QString::fromLatin1(reason));
    const QString base = server->httpUrl();
    const fake::TokenGrant grant = server->state().issueToken(uid);

    struct Case {
        const char *name;
        std::function<int()> send; // the status
        int status;
        const char *reason; // "" for none
    };
    HttpClient plain; // Qt's own User-Agent, as an engine or a hand-made client would send
    const Case cases[] = {
        {"the client's own GET", [&] { return await(api().get(base + QStringLiteral("/info"))).status; }, 200, ""},
        {"Qt's User-Agent", [&] { return await(plain.send("GET", QUrl(base + QStringLiteral("/info")), {})).status; },
         403, "user_agent: Mozilla/5.0"},
        {"a User-Agent of the client's name but not its form",
         [&] {
             return await(api().get(base + QStringLiteral("/info"), QStringLiteral("Pellmar-Client/0.5.1"))).status;
         },
         403, "user_agent: Pellmar-Client/0.5.1"},
        {"an update server path asks no identity",
         [&] { return await(plain.send("GET", QUrl(base + QStringLiteral("/updates/pmc/latest")), {})).status; }, 404,
         ""},
        {"an envelope sent as text",
         [&] {
             return await(api().post(base + QStringLiteral("/auth/refresh"), "{}", {{"Content-Type", "text/plain"}}))
                 .status;
         },
         415, "content_type: text/plain"},
        {"an envelope without a content type",
         [&] { return await(api().post(base + QStringLiteral("/auth/refresh"), "{}", {})).status; }, 415,
         "content_type: (none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(server->refusals().size());
        EXPECT_EQ(c.send(), c.status);
        if (*c.reason) {
            ASSERT_EQ(server->refusals().size(), before + 1);
            EXPECT_EQ(reasonOfLast(), QString::fromLatin1(c.reason));
            EXPECT_EQ(server->requests().last().refusal, QString::fromLatin1(c.reason));
        } else {
            EXPECT_EQ(server->refusals().size(), before);
        }
    }

    // Sealed requests: only the members their path knows, and all it needs.
    struct Sealed {
        const char *path;
        const char *fields;
        const char *reason;
    };
    const Sealed sealed[] = {
        {"/auth/refresh", R"({"refresh_token":"x","device":"y"})", "unknown_field: device"},
        {"/file/upload_file", R"({"filename":"a.txt"})", "missing_field: file_b64"},
        {"/file/chunked_upload",
         R"({"filename":"a","chunk_index":0,"chunk_total":1,"chunk_data":"","expected_hash":"h","file_id":"f"})", ""},
    };
    for (const Sealed &s : sealed) {
        SCOPED_TRACE(s.path);
        const int before = int(server->refusals().size());
        const auto fields = json::parse(QByteArrayView(s.fields));
        ASSERT_TRUE(fields);
        (void)await(api().postEncrypted(QString::fromLatin1(s.path), *fields, uid, QStringLiteral("secret"), true));
        if (*s.reason)
            EXPECT_EQ(reasonOfLast(), QString::fromLatin1(s.reason));
        else
            EXPECT_EQ(server->refusals().size(), before);
    }

    // A refresh token goes once; brought back, it is refused and said so.
    const Json body{{"refresh_token", grant.refreshToken.toStdString()}};
    const QString first = await(api().postEncrypted(QStringLiteral("/auth/refresh"), body, {}, {}, true));
    EXPECT_TRUE(first.contains(QStringLiteral("token")));
    const int before = int(server->refusals().size());
    (void)await(api().postEncrypted(QStringLiteral("/auth/refresh"), body, {}, {}, true));
    ASSERT_EQ(server->refusals().size(), before + 1);
    EXPECT_EQ(reasonOfLast(), QStringLiteral("refresh_reused"));

    // All of them were declared: the harness has nothing to report.
    for (const fake::Refusal &r : server->refusals())
        EXPECT_TRUE(r.expected) << r.reason.toStdString();
    EXPECT_TRUE(fake::FakeServer::takeUnexpectedRefusals().isEmpty());
}

TEST_F(StrictServerTest, AnUndeclaredRefusalReachesTheHarness)
{
    HttpClient plain;
    EXPECT_EQ(await(plain.send("GET", QUrl(server->httpUrl() + QStringLiteral("/info")), {})).status, 403);
    // Taken here, so this test does not fail for it; any other test would.
    const QStringList unexpected = fake::FakeServer::takeUnexpectedRefusals();
    ASSERT_EQ(unexpected.size(), 1);
    EXPECT_EQ(unexpected.first(), QStringLiteral("refused GET /info: user_agent: Mozilla/5.0"));
    EXPECT_FALSE(server->refusals().first().expected);

    // Without strict mode (a demo that plays an old client) nothing is refused.
    server->setStrict(false);
    EXPECT_EQ(await(plain.send("GET", QUrl(server->httpUrl() + QStringLiteral("/info")), {})).status, 200);
    EXPECT_TRUE(fake::FakeServer::takeUnexpectedRefusals().isEmpty());
}
