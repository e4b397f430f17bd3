// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApiTestSupport.h"
#include "HeldCredentials.h"
#include "core/JsonType.h"

#include <QPointer>

using namespace pm;
using namespace pm::test;
using fake::SecretCall;
using fake::SecretReply;

namespace {

// Adds a route that sends the decrypted inner JSON back as its reply, so one request exercises
// both directions: what the server opened, and what the client opened from the answer.
class EnvelopeTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
        server->secretRoute(QStringLiteral("/test/echo"), [](const SecretCall &call) {
            return SecretReply::plain(QByteArray::fromStdString(call.inner.dump()));
        });
    }

    /// postEncrypted that reports a failure as nullopt, for the failure table.
    std::optional<QString> tryPost(const QString &path)
    {
        try {
            return await(api().postEncrypted(path, Json::object(), std::nullopt, std::nullopt));
        } catch (const std::exception &) {
            // The time limit in await() also throws a std::exception, so a request that hangs
            // gives nullopt as well.
            return std::nullopt;
        }
    }

    // Replaces the client's bound-key lookup with one that gives this PEM for any authority;
    // nullopt stands for no binding. Each lookup is recorded in lookedUp, which is not reset
    // between calls. The lambda holds this, so it may be called only while the fixture lives.
    void bindKey(std::optional<QString> pem)
    {
        api().setBoundKeyLookup([this, pem](const QString &authority) -> std::optional<QString> {
            lookedUp.append(authority);
            return pem;
        });
    }
    QStringList lookedUp;
};

TEST_F(EnvelopeTest, ServerOpensTheInnerJsonInItsExactOrder)
{
    // The held token is what the client adds to the inner JSON as "token".
    holdToken(QStringLiteral("tok"));
    Json fields = Json::object();
    fields["name"] = "名字 ok";
    fields["detail_error"] = false; // the caller's own value is overwritten where it stands
    fields["n"] = 1;
    // The path lacks its leading slash and ends in a blank, yet must arrive as /test/echo, which
    // the count below confirms.
    const auto reply = await(api().postEncrypted(QStringLiteral("test/echo "), fields, 42, QStringLiteral("pw")));

    ASSERT_EQ(server->count(QStringLiteral("/test/echo")), 1);
    const auto &logged = server->requests().last();
    EXPECT_TRUE(logged.envelopeError.isEmpty()) << logged.envelopeError.toStdString();
    // The caller's fields keep their order and places, then token and uid follow. The password
    // argument "pw" does not appear in the inner text.
    const QByteArray expected = QByteArrayLiteral(
        "{\"name\":\"名字 ok\",\"detail_error\":true,\"n\":1,\"token\":\"tok\",\"uid\":42}");
    EXPECT_EQ(logged.innerText, expected);
    EXPECT_EQ(reply, QString::fromUtf8(expected));
    EXPECT_EQ(logged.request.header("Content-Type"), QByteArray("application/json"));

    // With no fields at all the body still says detail_error.
    (void)await(api().postEncrypted(QStringLiteral("/test/echo"), std::nullopt, std::nullopt, std::nullopt));
    // With no detail_error to overwrite, the member is added after the token. No uid was passed,
    // so none is written.
    EXPECT_EQ(server->requests().last().innerText, QByteArray("{\"token\":\"tok\",\"detail_error\":true}"));
}

TEST_F(EnvelopeTest, EveryRequestDrawsAFreshKeyAndIv)
{
    for (int i = 0; i < 2; ++i)
        (void)await(api().postEncrypted(QStringLiteral("/test/echo"), Json::object(), 1, QStringLiteral("p")));
    const auto sent = server->requestsTo(QStringLiteral("/test/echo"));
    ASSERT_EQ(sent.size(), 2);
    const auto first = Json::parse(sent[0].request.body.toStdString());
    const auto second = Json::parse(sent[1].request.body.toStdString());
    // Equal inner texts show that the differences in key and iv come from the sealing, not from
    // what was sent.
    EXPECT_EQ(sent[0].innerText, sent[1].innerText);
    EXPECT_NE(first["key"], second["key"]);
    EXPECT_NE(first["iv"], second["iv"]);
    // The order of the members on the wire is fixed as well. Json keeps insertion order here;
    // sorted names would read content, iv, key.
    std::vector<std::string> members;
    for (auto it = first.begin(); it != first.end(); ++it)
        members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"iv", "key", "content"}));
}

TEST_F(EnvelopeTest, RepliesThatAreNotGoodEnvelopesFailTheRequest)
{
    using Build = std::function<QByteArray(const QByteArray &aesKey)>;
    // Builds a well-formed reply envelope around raw bytes instead of a QString, so that invalid
    // UTF-8 can be sealed too. The caller picks the key, which lets a case seal under the wrong
    // one.
    auto sealedBytes = [](const QByteArray &plain, const QByteArray &key) {
        const QByteArray iv(16, '\x07');
        return QByteArrayLiteral("{\"iv\":\"") + iv.toBase64() + QByteArrayLiteral("\",\"content\":\"")
            + fake::aes256CbcEncrypt(plain, key, iv).toBase64() + QByteArrayLiteral("\"}");
    };
    // Each builder gets the AES key of the current request, and only the cases that must decrypt
    // correctly use it. The cases run from replies that are no envelope, through bad members, to
    // failures in decryption and in the decoded text. An unencrypted JSON error counts as a failed
    // request too; its content is not passed on.
    const std::vector<std::pair<const char *, Build>> cases = {
        {"plain error page", [](const QByteArray &) { return QByteArray("<html>502</html>"); }},
        {"unencrypted JSON error", [](const QByteArray &) { return QByteArray("{\"error\":\"AUTH_FAILED\"}"); }},
        {"JSON array", [](const QByteArray &) { return QByteArray("[1,2]"); }},
        {"missing iv", [](const QByteArray &) { return QByteArray("{\"content\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}"); }},
        {"iv not a text",
         [](const QByteArray &) { return QByteArray("{\"iv\":5,\"content\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}"); }},
        {"bad base64", [](const QByteArray &) { return QByteArray("{\"iv\":\"%%%\",\"content\":\"AAAA\"}"); }},
        {"other key", [&](const QByteArray &) { return sealedBytes("hello", QByteArray(32, '\x01')); }},
        {"bad padding",
         [](const QByteArray &key) {
             const QByteArray iv(16, '\x09');
             QByteArray padded = QByteArray("0123456789abcdef") + QByteArray(16, '\x00'); // last byte 0: not PKCS #7
             // The 32 bytes of plaintext encrypt to 48, since padding adds a full block. Cutting
             // that block off leaves valid CBC whose last plaintext byte is 0, where PKCS #7
             // allows only 1 to 16.
             QByteArray cipher = fake::aes256CbcEncrypt(padded, key, iv).left(32);
             return QByteArrayLiteral("{\"iv\":\"") + iv.toBase64() + QByteArrayLiteral("\",\"content\":\"")
                 + cipher.toBase64() + QByteArrayLiteral("\"}");
         }},
        {"bad UTF-8", [&](const QByteArray &key) { return sealedBytes("ok \xff\xfe", key); }},
    };
    for (const auto &[name, build] : cases) {
        SCOPED_TRACE(name);
        // Registering the path again replaces the handler of the previous case. The body goes out
        // through raw as built, without the route sealing it, and the handler keeps its own copy
        // of build.
        server->secretRoute(QStringLiteral("/test/bad"), [build](const SecretCall &call) {
            SecretReply r;
            r.raw = fake::Response::text(build(call.aesKey));
            return r;
        });
        // The two calls report failure differently: postEncrypted throws, which tryPost turns into
        // nullopt, while secretPost must return nullopt itself. An exception from secretPost would
        // escape await() and fail the test.
        EXPECT_EQ(tryPost(QStringLiteral("/test/bad")), std::nullopt);
        EXPECT_EQ(await(api().secretPost(QStringLiteral("/test/bad"), Json::object(), 1, QStringLiteral("p"))),
                  std::nullopt);
    }
    // The sealing helper itself is sound: the same reply sealed under the request's key opens.
    server->secretRoute(QStringLiteral("/test/good"), [&](const SecretCall &call) {
        SecretReply r;
        r.raw = fake::Response::text(sealedBytes("fine", call.aesKey));
        return r;
    });
    EXPECT_EQ(tryPost(QStringLiteral("/test/good")), QStringLiteral("fine"));
}

TEST_F(EnvelopeTest, KeyIsFetchedOnceThenCachedUntilTheServerSwitch)
{
    for (int i = 0; i < 2; ++i)
        (void)await(api().postEncrypted(QStringLiteral("/test/echo"), Json::object(), 1, QStringLiteral("p")));
    // Two encrypted requests, one key fetch: the second request used the cached key.
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 1);
    api().clearCachedServerState();
    (void)await(api().postEncrypted(QStringLiteral("/test/echo"), Json::object(), 1, QStringLiteral("p")));
    // Clearing the cached state drops the key, so the next request fetches it once more and the
    // count goes from 1 to 2.
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 2);
}

// The client looks for a key in a fixed order: the bound key, the cached key, then /get_rsa_pub.
// The test takes these sources away one at a time and watches the fetch count.
TEST_F(EnvelopeTest, BoundKeyWinsAndIsAskedForByAuthority)
{
    bindKey(server->publicKeyPem());
    (void)await(api().postEncrypted(QStringLiteral("/test/echo"), Json::object(), 1, QStringLiteral("p")));
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 0);
    EXPECT_EQ(server->count(QStringLiteral("/test/echo")), 1);
    ASSERT_FALSE(lookedUp.isEmpty());
    // The lookup is asked by host and port, without the scheme.
    EXPECT_EQ(lookedUp.first(), QStringLiteral("127.0.0.1:%1").arg(server->httpPort()));

    // A removed binding falls back to the cached key of the same base URL, then to a fetch.
    bindKey(std::nullopt);
    (void)await(api().postEncrypted(QStringLiteral("/test/echo"), Json::object(), 1, QStringLiteral("p")));
    // Nothing has been fetched yet and the binding is gone, so this request relied on a key cached
    // while the bound one was in use.
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 0);
    // With neither a binding nor a cached key left, a fetch is the only source.
    api().clearCachedServerState();
    (void)await(api().postEncrypted(QStringLiteral("/test/echo"), Json::object(), 1, QStringLiteral("p")));
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 1);
}

TEST_F(EnvelopeTest, UnparsableBoundKeyFailsInsteadOfUsingTheServersKey)
{
    (void)await(
        api().postEncrypted(QStringLiteral("/test/echo"), Json::object(), 1, QStringLiteral("p"))); // key cached
    // The first request left a working key in the cache, so a fallback would be possible here.
    // Failing instead keeps a damaged binding from silently turning into trust in whatever key the
    // server offers.
    bindKey(QStringLiteral("-----BEGIN PUBLIC KEY-----\n\tnot base64\n-----END PUBLIC KEY-----"));
    EXPECT_EQ(tryPost(QStringLiteral("/test/echo")), std::nullopt);
    EXPECT_TRUE(logged(LogLevel::Warning, QStringLiteral("Failed to parse saved RSA public key")));
    EXPECT_EQ(server->count(QStringLiteral("/test/echo")), 1); // nothing was sent under another key
}

TEST_F(EnvelopeTest, KeyFetchFailuresFailTheRequest)
{
    // Replaces the fake server's key route with an error page, and no key is bound, so the client
    // has no way to get one.
    server->route("GET", QStringLiteral("/get_rsa_pub"), [](fake::FakeServer &, const fake::Request &) {
        return fake::Response::text("<html>maintenance</html>", 503);
    });
    EXPECT_EQ(tryPost(QStringLiteral("/test/echo")), std::nullopt);
    // Without a key the request stops before anything is sent to the route.
    EXPECT_EQ(server->count(QStringLiteral("/test/echo")), 0);
    // The failed answer must not be kept as a key, or later requests would try to use it.
    EXPECT_FALSE(api().hasCachedKey());
}

} // namespace
