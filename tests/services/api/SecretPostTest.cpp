// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApiTestSupport.h"
#include "HeldCredentials.h"
#include "core/JsonType.h"

#include "services/api/ApiError.h"

using namespace pm;
using namespace pm::test;
using fake::SecretCall;
using fake::SecretReply;

namespace {

// Exercises signed requests: which credentials go out, how an expired token is renewed and the
// request repeated, and how replies are decoded. The /test/whoami route authenticates the inner
// fields and returns either the refusal or the account, so the reply tells whether the credentials
// were accepted. signIn() issues a token and hands it to the client through holdToken(). relogin()
// plays the session's part once a test installs it as the token-expired callback, and counts its
// runs in renewals. The plain tests at the end check the reply parsers without a server.
class SecretPostTest : public ApiTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below already use server.
        ApiTest::SetUp();
        selectFakeServer();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("secret"));
        // A path that needs a signed-in caller, as most endpoint paths do.
        server->secretRoute(QStringLiteral("/test/whoami"), [](const SecretCall &call) {
            const auto caller = call.server.authenticate(call.inner);
            // The refusal is returned as an ordinary reply. An expired token therefore arrives
            // with status 200 and can only be recognised from the body.
            if (caller.refusal)
                return *caller.refusal;
            return SecretReply::json({{"uid", caller.account->uid}, {"name", caller.account->username.toStdString()}});
        });
    }

    /// The session's renewal: sign in again with the password and hand the new token over.
    QCoro::Task<bool> relogin()
    {
        // Counted before the attempt, so a renewal that fails is counted too.
        ++renewals;
        Json fields = {{"jwt", true}};
        const QString reply = co_await api().postEncrypted(QStringLiteral("/auth/login"), fields, uid,
                                                           QStringLiteral("secret"), true);
        const auto map = PmApiClient::decodeJsonMap(reply);
        // A reply that is not a JSON object gives no map. That case and a missing token both end
        // as a refused renewal.
        if (!map || !map->contains("token"))
            co_return false;
        // The new token must be in place before true is returned, because the repeated request
        // asks the credential source again.
        holdToken(QString::fromStdString((*map)["token"].get<std::string>()));
        co_return true;
    }

    void signIn()
    {
        const auto grant = server->state().issueToken(uid);
        holdToken(grant.token);
        // Kept so that a test can expire exactly this token on the server, even after the client
        // holds another one.
        token = grant.token;
    }

    qint64 uid = 0;
    QString token;
    int renewals = 0;
};

TEST_F(SecretPostTest, CredentialsByMode)
{
    struct Case {
        const char *name;
        bool legacy;
        std::optional<QString> stored;
        std::optional<QString> explicitToken;
        bool force;
        const char *expected;
    };
    const QString t = QStringLiteral("T");
    // An explicit token wins even in legacy mode. Otherwise the stored token is used only in jwt
    // mode and without force, and what remains falls back to the password. That password is ""
    // here because the call passes an empty QString.
    const std::vector<Case> cases = {
        {"token mode", false, t, std::nullopt, false, R"({"a":1,"token":"T","uid":7})"},
        {"legacy mode", true, t, std::nullopt, false, R"({"a":1,"uid":7,"password":""})"},
        {"forced password", false, t, std::nullopt, true, R"({"a":1,"uid":7,"password":""})"},
        {"no token yet", false, std::nullopt, std::nullopt, false, R"({"a":1,"uid":7,"password":""})"},
        {"explicit token in legacy mode", true, std::nullopt, QStringLiteral("X"), false,
         R"({"a":1,"token":"X","uid":7})"},
    };
    // The uid 0 is there to be overwritten with 7, which shows that an existing key keeps its
    // position.
    Json fields = {{"a", 1}, {"uid", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        holdCredentials(c.legacy ? PmAuthMode::legacy : PmAuthMode::jwt, c.stored);
        const Json out = api().withCredentials(fields, QString(), 7, c.force, c.explicitToken);
        // uid already present is overwritten where it stands; order is a, uid, then the rest.
        Json expected = Json::parse(c.expected);
        // Setting a and uid first fixes their places; the loop then appends the rest. So
        // {"a":1,"token":"T","uid":7} turns into {"a":1,"uid":7,"token":"T"}.
        Json reordered = Json::object();
        reordered["a"] = 1;
        reordered["uid"] = 7;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            reordered[it.key()] = it.value();
        // Comparing the dumped text makes the key order count as well as the values.
        EXPECT_EQ(out.dump(), reordered.dump());
    }
    EXPECT_EQ(fields.dump(), R"({"a":1,"uid":0})"); // the caller's map is left alone
    holdToken(std::nullopt);
    // With no fields, password, uid or token nothing is added, not even an empty password.
    EXPECT_EQ(api().withCredentials(std::nullopt, std::nullopt, std::nullopt, false, std::nullopt).dump(), "{}");
}

TEST_F(SecretPostTest, TokenModeSendsTokenAndUidButNoPassword)
{
    signIn();
    const auto reply = await(api().secretPost(QStringLiteral("/test/whoami"), Json::object(), uid, QString()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->toStdString())["name"], "alice");
    const auto &inner = *server->requests().last().inner;
    EXPECT_EQ(inner["token"], token.toStdString());
    EXPECT_EQ(inner["uid"], uid);
    // secretPost was given an empty password; in token mode the key is left out altogether instead
    // of being sent empty.
    EXPECT_FALSE(inner.contains("password"));
}

TEST_F(SecretPostTest, ExpiredTokenIsRenewedOnceAndTheRequestRepeated)
{
    signIn();
    api().setOnTokenExpired([this] { return relogin(); });
    // Only the server knows about the expiry. The client still holds the token and finds out from
    // the refusal.
    server->state().expireToken(token);
    QList<int> statuses;
    const auto reply = await(api().secretPost(QStringLiteral("/test/whoami"), Json::object(), uid, QString(),
                                              [&](int s) { statuses.append(s); }));
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->toStdString())["uid"], uid);
    EXPECT_EQ(renewals, 1);
    // The status callback runs for both attempts, and the refused one reports 200 as well.
    EXPECT_EQ(statuses, (QList<int>{200, 200}));
    const auto calls = server->requestsTo(QStringLiteral("/test/whoami"));
    ASSERT_EQ(calls.size(), 2);
    // The repeat must carry the renewed token, not a copy of the first request's fields.
    EXPECT_NE((*calls[0].inner)["token"], (*calls[1].inner)["token"]);
}

TEST_F(SecretPostTest, TokenRenewedMeanwhileRepeatsWithoutAskingForRenewal)
{
    signIn();
    api().setOnTokenExpired([this] { return relogin(); });
    // Issued on the server but not yet handed to the client, which goes on signing with the old
    // token.
    const QString fresh = server->state().issueToken(uid).token;
    server->state().expireToken(token);
    // While the first request is on its way another one renews the session.
    server->secretRoute(QStringLiteral("/test/once"), [&, first = true](const SecretCall &call) mutable {
        // Swapping the held token inside the handler puts the change after the request was signed
        // and before its refusal arrives.
        if (first) {
            first = false;
            holdToken(fresh);
        }
        const auto caller = call.server.authenticate(call.inner);
        return caller.refusal ? *caller.refusal : SecretReply::plain("True");
    });
    const auto reply = await(api().secretPost(QStringLiteral("/test/once"), Json::object(), uid, QString()));
    EXPECT_EQ(reply, QStringLiteral("True"));
    // The held token already differs from the one that was refused, so repeating is enough and the
    // callback is not asked.
    EXPECT_EQ(renewals, 0);
    EXPECT_EQ(server->count(QStringLiteral("/test/once")), 2);
}

TEST_F(SecretPostTest, RefusedRenewalAndSecondExpiryReturnTheReplyAsItIs)
{
    signIn();
    server->state().expireToken(token);
    api().setOnTokenExpired([this]() -> QCoro::Task<bool> {
        ++renewals;
        co_return false;
    });
    auto reply = await(api().secretPost(QStringLiteral("/test/whoami"), Json::object(), uid, QString()));
    ASSERT_TRUE(reply);
    // After a refused renewal the caller gets the server's error text, not an empty result.
    EXPECT_TRUE(ApiError::fromJson(Json::parse(reply->toStdString())).isTokenExpired());
    EXPECT_EQ(server->count(QStringLiteral("/test/whoami")), 1);

    // A renewal that "succeeds" but leaves an expired token: one repeat, never a third attempt.
    api().setOnTokenExpired([this]() -> QCoro::Task<bool> {
        ++renewals;
        co_return true;
    });
    reply = await(api().secretPost(QStringLiteral("/test/whoami"), Json::object(), uid, QString()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(ApiError::fromJson(Json::parse(reply->toStdString())).code, QStringLiteral("AUTH_TOKEN_EXPIRED"));
    // One request from the first post, plus the original and a single repeat from the second,
    // makes three.
    EXPECT_EQ(server->count(QStringLiteral("/test/whoami")), 3);
    // Each of the two posts asked for renewal once; the second expiry within a post does not ask
    // again.
    EXPECT_EQ(renewals, 2);
}

TEST_F(SecretPostTest, FailuresAreLoggedAndGiveNoReply)
{
    // The co_return makes this lambda a coroutine, so the exception is kept in the task and
    // surfaces when the client awaits it. secretPost has to turn it into a log entry and an empty
    // result.
    api().setOnTokenExpired([broken = true]() -> QCoro::Task<bool> {
        if (broken)
            throw std::runtime_error("renewal broke");
        co_return true;
    });
    signIn();
    server->state().expireToken(token);
    EXPECT_EQ(await(api().secretPost(QStringLiteral("/test/whoami"), Json::object(), uid, QString())), std::nullopt);
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("secretPost /test/whoami failed")));

    server.reset(); // nothing listens any more
    api().clearCachedServerState();
    EXPECT_EQ(await(api().secretPost(QStringLiteral("/x"), Json::object(), uid, QString())), std::nullopt);
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("secretPost /x failed")));
}

TEST_F(SecretPostTest, ServerNotesReachTheSession)
{
    QStringList notes;
    QObject::connect(&api(), &PmApiClient::serverNoteReceived, [&](const QString &n) { notes.append(n); });
    // The counter lives in the handler, so the first reply carries a note and the second an empty
    // one.
    server->secretRoute(QStringLiteral("/test/note"), [n = 0](const SecretCall &) mutable {
        ++n;
        return SecretReply::json({{"ok", true}, {"note", n == 1 ? " maintenance at 9 " : ""}});
    });
    for (int i = 0; i < 2; ++i)
        (void)await(api().secretPost(QStringLiteral("/test/note"), Json::object(), 1, QStringLiteral("p")));
    // The note is passed on untrimmed, and the empty one is not signalled.
    EXPECT_EQ(notes, QStringList{QStringLiteral(" maintenance at 9 ")});
}

TEST(ApiReplies, TrueResponses)
{
    // The text must end in exactly "True". "OK True" passes, while a trailing dot or newline or a
    // lower-case t does not, since nothing is trimmed or folded.
    const std::vector<std::pair<std::optional<QString>, bool>> cases = {
        {QStringLiteral("True"), true},    {QStringLiteral("OK True"), true}, {QStringLiteral("True."), false},
        {QStringLiteral("true"), false},   {QStringLiteral("Tru"), false},    {std::nullopt, false},
        {QStringLiteral("True\n"), false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(PmApiClient::isTrueResponse(text), expected) << (text ? text->toStdString() : "none");
}

TEST(ApiReplies, JsonMaps)
{
    EXPECT_EQ(PmApiClient::decodeJsonMap(std::nullopt), std::nullopt);
    EXPECT_EQ(PmApiClient::decodeJsonMap(QStringLiteral("True")), std::nullopt);
    EXPECT_EQ(PmApiClient::decodeJsonMap(QStringLiteral("[1]")), std::nullopt);
    EXPECT_EQ((*PmApiClient::decodeJsonMap(QStringLiteral("  {\"a\":1} ")))["a"], 1);
    // Text that opens like an object but does not parse throws, unlike "True" or "[1]", which give
    // no map. Callers have to expect both outcomes.
    EXPECT_THROW((void)PmApiClient::decodeJsonMap(QStringLiteral("{broken")), std::exception);
}

TEST(ApiReplies, ErrorObjects)
{
    struct Case {
        const char *json;
        const char *code;
        const char *message;
    };
    // The code is error as text, with absent, null and empty all giving UNKNOWN_ERROR. The message
    // is error_message when present, even if empty, then error, then the default. So {"error":403}
    // yields "403" for both.
    const std::vector<Case> cases = {
        {R"({})", "UNKNOWN_ERROR", "Unknown error"},
        {R"({"error":"x"})", "x", "x"},
        {R"({"error_message":"m"})", "UNKNOWN_ERROR", "m"},
        {R"({"error":403})", "403", "403"},
        {R"({"error":"","error_message":""})", "UNKNOWN_ERROR", ""},
        {R"({"error":null,"error_message":"m"})", "UNKNOWN_ERROR", "m"},
        {R"({"error":"AUTH_FAILED","error_message":"bad","other":1})", "AUTH_FAILED", "bad"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const ApiError e = ApiError::fromJson(Json::parse(c.json));
        EXPECT_EQ(e.code, QString::fromUtf8(c.code));
        EXPECT_EQ(e.message, QString::fromUtf8(c.message));
    }
    // Two spellings mean an expired token, and the comparison is case-sensitive, as the lower-case
    // variant below shows.
    EXPECT_TRUE((ApiError{QStringLiteral("token_expired"), {}}.isTokenExpired()));
    EXPECT_TRUE((ApiError{QStringLiteral("AUTH_TOKEN_EXPIRED"), {}}.isTokenExpired()));
    EXPECT_FALSE((ApiError{QStringLiteral("auth_token_expired"), {}}.isTokenExpired()));
    EXPECT_EQ(ApiErrorException(ApiError{QStringLiteral("C"), QStringLiteral("m")}).toString(),
              QStringLiteral("ApiErrorException(C: m)"));
}

} // namespace
