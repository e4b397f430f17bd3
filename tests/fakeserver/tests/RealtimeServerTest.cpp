// SPDX-License-Identifier: GPL-3.0-or-later
// The fake server's realtime socket, driven by a bare WebSocket client with the client's crypto.
#include "RealtimeTestClient.h"
#include "services/api/ApiTestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;
using fake::FakeRealtime;

namespace {

// Connects WebSocket clients to the fake server and compares what the two ends saw: the client's
// received frames against the server's log, signals and connection counts. The fixture adds one
// account and hands out clients that are either still connecting or already signed in; the tests
// then push packets, send faulty frames or break the link through rt(). Sockets work
// asynchronously, so most checks on the other end follow a wait, and syncWith() makes "nothing
// came" provable by sending a marker behind it. Connection ids come from newest(), so a test reads
// the id right after opening the client it means.
class RealtimeServerTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("secret"));
    }

    FakeRealtime &rt() { return server->realtime(); }
    [[nodiscard]] QString pem() const { return server->publicKeyPem(); }
    [[nodiscard]] Json login() const { return RealtimeTestClient::passwordLogin(uid, QStringLiteral("secret")); }

    // Returns while the socket is still connecting, so the caller must wait before sending. The
    // client lives on the heap because its socket callbacks capture its address, which must stay
    // the same.
    std::unique_ptr<RealtimeTestClient> client(bool tls = false)
    {
        return std::make_unique<RealtimeTestClient>(server->tcpPort(), tls);
    }
    // Signs in as alice by password unless another login packet is given. A failed sign-in is
    // recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, and
    // the client is returned all the same.
    std::unique_ptr<RealtimeTestClient> signedIn(bool tls = false, std::optional<Json> as = std::nullopt)
    {
        auto c = client(tls);
        EXPECT_TRUE(c->signIn(pem(), as.value_or(login())));
        return c;
    }
    /// The newest live connection (the one a test just opened).
    [[nodiscard]] int newest() { return rt().connections().value(rt().connections().size() - 1, -1); }

    /// Waits until the server has taken this many packets, then sends a marker the client must
    /// see: whatever the server would have answered before it has arrived by then.
    void syncWith(RealtimeTestClient &c, int packetsAtServer)
    {
        // The count covers the log of all connections, sign-ins included. A fatal failure in here
        // ends this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return rt().received().size() >= packetsAtServer; }));
        // Taken before the push, because count() covers the client's whole history and an earlier
        // marker would otherwise satisfy the wait.
        const int before = c.count("marker");
        ASSERT_EQ(rt().pushToAll(RealtimeTestClient::ofType("marker")), rt().signedInConnections());
        ASSERT_TRUE(c.waitFor("marker", before + 1));
    }

    qint64 uid = 0;
};

TEST_F(RealtimeServerTest, SignsInOverWsAndWssWithTokenOrPassword)
{
    struct Case {
        const char *name;
        bool tls;
        bool token;
    };
    for (const Case &tc : {Case{"ws, password", false, false}, Case{"ws, token", false, true},
                           Case{"wss, password", true, false}, Case{"wss, token", true, true}}) {
        SCOPED_TRACE(tc.name);
        rt().clearLog();
        // The spies are made before the client connects, so the opening signal of this round is
        // caught and earlier rounds are not counted.
        QSignalSpy opened(&rt(), &FakeRealtime::connectionOpened);
        QSignalSpy signedInSpy(&rt(), &FakeRealtime::signedIn);
        QSignalSpy packets(&rt(), &FakeRealtime::packetReceived);
        const Json as = tc.token ? RealtimeTestClient::tokenLogin(server->state().issueToken(uid).token) : login();
        auto c = client(tc.tls);
        ASSERT_TRUE(c->signIn(pem(), as));
        const int id = newest();
        EXPECT_EQ(rt().isTls(id), tc.tls);
        EXPECT_EQ(rt().signedInUid(id), uid);
        // Asserted before at(0) is read, as reading an empty spy would crash the test instead of
        // failing it.
        ASSERT_EQ(signedInSpy.count(), 1);
        EXPECT_EQ(signedInSpy.at(0).at(0).toInt(), id);
        EXPECT_EQ(signedInSpy.at(0).at(1).toLongLong(), uid);
        ASSERT_EQ(opened.count(), 1);
        EXPECT_EQ(opened.at(0).at(0).toInt(), id);
        ASSERT_EQ(packets.count(), 1);
        EXPECT_EQ(packets.at(0).at(1).value<fake::Json>(), as);
        EXPECT_TRUE(rt().protocolErrors().isEmpty()) << rt().protocolErrors().join('\n').toStdString();
        ASSERT_EQ(rt().received(id).size(), 1);
        // Comparing the dumped text also pins the order of the members, which the protocol cares
        // about.
        EXPECT_EQ(json::dump(rt().received(id).at(0)), json::dump(as));
        // The answer is one encrypted frame, byte for byte what the client got.
        ASSERT_EQ(c->texts.size(), 1);
        // value(0) gives a null Json when the frame could not be decrypted, so a wrong key shows
        // up here as a mismatch and not as a crash.
        EXPECT_EQ(json::dump(c->packets().value(0)), R"({"type":"AUTH.LOGIN_SUCCEEDED"})");
        QList<fake::RealtimeFrame> fromServer;
        // The log holds both directions, including the client's key exchange and login, so the
        // server's frames on this connection are picked out first.
        for (const auto &f : rt().frames()) {
            if (!f.fromClient && f.connection == id)
                fromServer.append(f);
        }
        ASSERT_EQ(fromServer.size(), 1);
        EXPECT_EQ(fromServer.at(0).payload, c->texts.at(0));
    }
}

TEST_F(RealtimeServerTest, RefusesBadCredentialsByClosingWith4001)
{
    const QString expired = server->state().issueToken(uid).token;
    server->state().expireToken(expired);
    const qint64 banned = server->state().addAccount(QStringLiteral("mallory"), QStringLiteral("pw"));
    // Issued before the ban, so the token itself was good and the refusal has to come from the
    // account's state at sign-in.
    const QString bannedToken = server->state().issueToken(banned).token;
    server->state().setBanned(banned, true);
    Json uidAsText = login();
    // Overwriting the value keeps the member where it was, so the packet differs from a good login
    // in the type of uid alone.
    uidAsText["uid"] = std::to_string(uid);
    struct Case {
        const char *name;
        Json login;
    };
    // Each row breaks one thing in an otherwise well-formed login. The wrong password differs from
    // the right one just by its capital S, so the comparison must be case-sensitive.
    const Case cases[] = {
        {"unknown uid", RealtimeTestClient::passwordLogin(uid + 1000, QStringLiteral("secret"))},
        {"wrong password", RealtimeTestClient::passwordLogin(uid, QStringLiteral("Secret"))},
        {"uid as text", uidAsText},
        {"banned account", RealtimeTestClient::passwordLogin(banned, QStringLiteral("pw"))},
        {"token of a banned account", RealtimeTestClient::tokenLogin(bannedToken)},
        {"unknown token", RealtimeTestClient::tokenLogin(QStringLiteral("no-such-token"))},
        {"expired token", RealtimeTestClient::tokenLogin(expired)},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        auto c = client();
        // The handshake is done step by step because signIn() would wait for a success answer that
        // these logins do not get.
        ASSERT_TRUE(c->waitOpen());
        c->exchangeKey(pem());
        c->send(tc.login);
        ASSERT_TRUE(c->waitClosed());
        EXPECT_EQ(int(c->socket.closeCode()), 4001);
        // The close code is the whole answer: no text frame comes before it, neither plain nor
        // encrypted.
        EXPECT_TRUE(c->texts.isEmpty());
        EXPECT_EQ(rt().signedInConnections(), 0);
        // The server may notice the end of the connection later than the client does. Waiting here
        // lets the next row start from zero connections.
        ASSERT_TRUE(waitUntil([&] { return rt().openConnections() == 0; }));
    }
}

TEST_F(RealtimeServerTest, AnswersTheSignInPlainOrNotAtAll)
{
    rt().setSignInAnswer(fake::SignInAnswer::plain);
    auto plain = client();
    ASSERT_TRUE(plain->waitOpen());
    plain->exchangeKey(pem());
    plain->send(login());
    // Waits on the raw texts, because signIn() counts encrypted packets: open() finds no "iv" in a
    // plain answer and returns nullopt, so its wait would run out.
    ASSERT_TRUE(waitUntil([&] { return !plain->texts.isEmpty(); }));
    EXPECT_EQ(plain->texts.at(0), R"({"type":"AUTH.LOGIN_SUCCEEDED"})");

    // Never: accepted, and nothing comes before the answer to a later PING.
    rt().setSignInAnswer(fake::SignInAnswer::never);
    auto silent = client();
    ASSERT_TRUE(silent->waitOpen());
    silent->exchangeKey(pem());
    silent->send(login());
    silent->send(RealtimeTestClient::ofType("PING"));
    ASSERT_TRUE(silent->waitFor("PONG"));
    // Frames arrive in the order they were sent, so with PONG as the single text there was no
    // sign-in answer ahead of it.
    EXPECT_EQ(silent->texts.size(), 1);
    // The server did accept the login, although it said nothing to the client.
    EXPECT_EQ(rt().signedInUid(newest()), uid);
}

TEST_F(RealtimeServerTest, AnswersPingUnlessTurnedOff)
{
    auto c = signedIn();
    c->send(RealtimeTestClient::ofType("PING"));
    ASSERT_TRUE(c->waitFor("PONG"));

    rt().setAnswerPing(false);
    c->send(RealtimeTestClient::ofType("PING"));
    // Once the marker is here, a PONG to the second PING would have been here too, so the count
    // below can be trusted to be final.
    syncWith(*c, 3); // sign-in and two PINGs
    EXPECT_EQ(c->count("PONG"), 1);
    // Index 2 is the second PING, after the sign-in at 0 and the first PING at 1. It was taken and
    // logged, just not answered.
    EXPECT_EQ(rt().received().value(2).value("type", ""), "PING");
}

TEST_F(RealtimeServerTest, PushesToEveryConnectionOfTheUidOnly)
{
    const qint64 bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw"));
    auto a1 = signedIn();
    // One of alice's two connections uses TLS, so a push has to reach both kinds of link.
    auto a2 = signedIn(true);
    auto b = signedIn(false, RealtimeTestClient::passwordLogin(bob, QStringLiteral("pw")));

    // Members in an order no sorting would give, and text beyond ASCII.
    const auto packet = parseJson(QByteArrayLiteral(R"({"type":"MESSAGE.NEW","message":{"z":1,"a":"你好"}})"));
    ASSERT_TRUE(packet);
    // push() returns how many connections it reached: a1 and a2 make 2, and bob's is left out.
    EXPECT_EQ(rt().push(uid, *packet), 2);
    for (auto *c : {a1.get(), a2.get()}) {
        ASSERT_TRUE(c->waitFor("MESSAGE.NEW"));
        // Has to run before the push to all below, after which last() could be the notification
        // instead.
        EXPECT_EQ(json::dump(c->packets().last()), json::dump(*packet));
    }
    EXPECT_EQ(rt().push(uid + 5000, *packet), 0);
    EXPECT_EQ(rt().pushToAll(RealtimeTestClient::ofType("NOTIFICATION.NEW")), 3);
    // The notification was pushed after the message, so once bob has it, a message wrongly sent to
    // him would have arrived as well.
    ASSERT_TRUE(b->waitFor("NOTIFICATION.NEW"));
    EXPECT_EQ(b->count("MESSAGE.NEW"), 0);

    // A fresh IV for every frame the server sent.
    QSet<QByteArray> ivs;
    int sent = 0;
    for (const auto &f : rt().frames()) {
        if (f.fromClient)
            continue;
        ++sent;
        // A set drops duplicates, so one repeated IV would leave it smaller than the number of
        // frames sent.
        ivs.insert(QByteArray::fromStdString(parseJson(f.payload)->at("iv").get<std::string>()));
    }
    EXPECT_EQ(sent, 3 + 2 + 3); // sign-in answers, the push to alice, the push to all
    EXPECT_EQ(ivs.size(), sent);
}

TEST_F(RealtimeServerTest, PushesRawFramesAsGiven)
{
    auto c = signedIn();
    const int id = newest();
    ASSERT_TRUE(rt().pushRawText(id, "not json"));
    ASSERT_TRUE(rt().pushPlain(id, RealtimeTestClient::ofType("PONG")));
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    ASSERT_TRUE(rt().pushBinary(id, QByteArray("\x00\xff", 2)));
    ASSERT_TRUE(rt().pushEncrypted(id, "[1,2]"));
    // Four texts are the encrypted sign-in answer at index 0 and the three pushed below it; the
    // binary frame is collected in its own list.
    ASSERT_TRUE(waitUntil([&] { return c->texts.size() == 4 && c->binaries.size() == 1; }));
    EXPECT_EQ(c->texts.at(1), "not json");
    EXPECT_EQ(c->texts.at(2), R"({"type":"PONG"})");
    EXPECT_EQ(c->binaries.at(0), QByteArray("\x00\xff", 2));
    const QByteArray key = rt().sessionKey(id).value_or(QByteArray());
    EXPECT_EQ(key, c->key);
    const auto frame = parseJson(c->texts.at(3));
    ASSERT_TRUE(frame);
    // Decrypted by hand because open() accepts objects only and would return nullopt for this
    // array. Using the server's copy of the key also shows that both ends hold the same one.
    const QByteArray plain = aesCbcDecrypt(
        base64Decode(QByteArray::fromStdString(frame->at("content").get<std::string>())), key,
        base64Decode(QByteArray::fromStdString(frame->at("iv").get<std::string>())));
    EXPECT_EQ(plain, "[1,2]");
    // An id with no connection behind it gives false instead of a send.
    EXPECT_FALSE(rt().pushRawText(id + 100, "nobody"));
}

TEST_F(RealtimeServerTest, LogsFaultyFramesAsProtocolErrors)
{
    auto c = signedIn();
    const QByteArray iv = randomIv();
    const QByteArray ping = R"({"type":"PING"})";
    // Builds the frame by joining text, not through Json, so that a row can swap the member names
    // or append a repeated member. The values are not escaped, which base64 text does not need.
    auto frame = [](const QByteArray &first, const QByteArray &second, const char *a = "iv",
                    const char *b = "content") {
        return QByteArray("{\"") + a + "\":\"" + first + "\",\"" + b + "\":\"" + second + "\"}";
    };
    const QByteArray ivText = base64Encode(iv);
    // The PING is 15 bytes, so padding fills it up to exactly one block of 16.
    const QByteArray cipher = base64Encode(aesCbcEncrypt(ping, c->key, iv));
    // One whole block without its padding block: the last byte ('P') is no valid padding.
    const QByteArray unpadded = base64Encode(aesCbcEncrypt("ABCDEFGHIJKLMNOP", c->key, iv).left(16));
    // Sealed once and sent by two rows below: the first use is clean and the second repeats the
    // IV.
    const QByteArray reused = c->seal(ping);
    struct Case {
        const char *name;
        QByteArray text;
        const char *error;
        int pongs = 0; // answers the frame itself gets
    };
    // Several rows share ivText, yet each expects a single error of its own, so the IV of a
    // rejected frame must not count as used. The rows also depend on their order: "IV again" needs
    // the row before it. Examples of the values: a 16-byte IV is 24 base64 characters, and cutting
    // the two "=" leaves 22, which is no multiple of 4; 20 bytes of content are no whole number of
    // 16-byte blocks.
    const Case cases[] = {
        {"members swapped", frame(cipher, ivText, "content", "iv"), "not [iv,content] in this order"},
        {"extra member", frame(ivText, cipher).chopped(1) + ",\"x\":1}", "not [iv,content] in this order"},
        {"repeated member", frame(ivText, cipher).chopped(1) + ",\"iv\":\"" + ivText + "\"}", "not [iv,content]"},
        {"not JSON", "hello", "frame is not a JSON object"},
        {"alphabet", frame(ivText, "QUJD*A=="), "\"content\": base64 has a character"},
        {"no padding", frame(ivText.chopped(2), cipher), "\"iv\": base64 length"},
        {"short IV", frame(base64Encode(QByteArray(8, 'i')), cipher), "IV is not 16 bytes"},
        {"bad padding", frame(ivText, unpadded), "padding does not check out"},
        {"partial block", frame(ivText, base64Encode(QByteArray(20, 'c'))), "padding does not check out"},
        {"not UTF-8", c->seal("{\"type\":\"\xff\"}"), "not UTF-8"},
        {"array", c->seal("[1,2]"), "not a JSON object"},
        {"sign-in members out of order",
         c->seal(json::dump(Json{{"type", "AUTH.LOGIN"}, {"password", "secret"}, {"uid", uid}})),
         "sign-in members are [type,password,uid]"},
        {"type not first", c->seal(R"({"x":1,"type":"PING"})"), "does not start with \"type\"", 1},
        {"first use of an IV", reused, nullptr, 1},
        {"IV again", reused, "IV used twice", 1}, // logged, and still taken
    };
    // Running total over the connection, since waitFor() counts from its start. The first 12 rows
    // add 1 each, the last three add 2 each, so it ends at 12 + 6 = 18.
    int pongs = 0;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto before = rt().protocolErrors().size();
        c->sendText(tc.text);
        // This PING follows the faulty frame on the same connection. Its PONG shows that the frame
        // has been dealt with and that the connection and its key survived it.
        c->send(RealtimeTestClient::ofType("PING"));
        pongs += tc.pongs + 1;
        ASSERT_TRUE(c->waitFor("PONG", pongs));
        const QStringList errors = rt().protocolErrors();
        // Exactly one new entry per faulty frame, so a frame that is reported twice fails here, as
        // does a good frame that is reported at all.
        ASSERT_EQ(errors.size(), before + (tc.error ? 1 : 0)) << errors.join('\n').toStdString();
        if (tc.error) {
            EXPECT_TRUE(errors.last().contains(QLatin1String(tc.error))) << errors.last().toStdString();
        }
    }
    // Sent past sendText(), which makes text frames. The connection must answer the PING that
    // follows and stay signed in.
    const QByteArray binary("\x01\x02", 2);
    c->socket.sendBinaryMessage(binary);
    c->send(RealtimeTestClient::ofType("PING"));
    ASSERT_TRUE(c->waitFor("PONG", pongs + 1));
    EXPECT_TRUE(rt().protocolErrors().last().contains(QLatin1String("binary frame")));
    EXPECT_EQ(rt().signedInUid(newest()), uid);
}

TEST_F(RealtimeServerTest, LogsFaultyKeyExchanges)
{
    const QByteArray key = randomAesKey();
    const RsaPublicKey serverKey = parseRsaPublicKeyPem(pem());
    // The key is wrapped correctly, so the rows that use it fail for their member order or type
    // and not for the key.
    const QByteArray wrapped = base64Encode(rsaOaepEncrypt(key, serverKey));
    struct Case {
        const char *name;
        QByteArray text;
        const char *error;
    };
    // The rows go from the outside in: shape of the frame, type, RSA, key length, base64. The
    // short key is wrapped properly, so it opens and is then refused for being 16 bytes.
    const Case cases[] = {
        {"encrypted frame first", RealtimeTestClient::sealUnder(key, json::dump(login())),
         "first frame is not the plain key exchange"},
        {"members swapped", R"({"aes_key":")" + wrapped + R"(","type":"REQ.UPDATE_AES_KEY"})",
         "not [type,aes_key] in this order"},
        {"other type", R"({"type":"REQ.AES_KEY","aes_key":")" + wrapped + "\"}", "is not \"REQ.UPDATE_AES_KEY\""},
        {"not under the server key",
         R"({"type":"REQ.UPDATE_AES_KEY","aes_key":")" + base64Encode(randomBytes(256)) + "\"}",
         "does not open with the server's private key"},
        {"short key",
         R"({"type":"REQ.UPDATE_AES_KEY","aes_key":")" + base64Encode(rsaOaepEncrypt(randomBytes(16), serverKey))
             + "\"}",
         "session key is not 32 bytes"},
        {"bad base64", R"({"type":"REQ.UPDATE_AES_KEY","aes_key":"abc"})", "\"aes_key\": base64"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto before = rt().protocolErrors().size();
        // A new connection for each row, because the key exchange is judged as the first frame of
        // a connection.
        auto c = client();
        ASSERT_TRUE(c->waitOpen());
        c->sendText(tc.text);
        ASSERT_TRUE(waitUntil([&] { return rt().protocolErrors().size() > before; }));
        EXPECT_TRUE(rt().protocolErrors().last().contains(QLatin1String(tc.error)))
            << rt().protocolErrors().last().toStdString();
        // A refused exchange must leave no session key behind.
        EXPECT_FALSE(rt().sessionKey(newest()));
    }
    // The well-formed exchange, byte for byte as the client writes it, opens the key.
    auto c = client();
    ASSERT_TRUE(c->waitOpen());
    c->sendText(RealtimeTestClient::keyExchangeText(key, pem()));
    // Waits for the key to exist before the next line dereferences it. No sign-in is needed for
    // that.
    ASSERT_TRUE(waitUntil([&] { return rt().sessionKey(newest()).has_value(); }));
    EXPECT_EQ(*rt().sessionKey(newest()), key);
}

TEST_F(RealtimeServerTest, AClientThatLetGoFirstIsNeverCountedTwice)
{
    QList<int> openWhenOpened;
    // Records the number of open connections at the moment each one is announced, which a check
    // after the loop could no longer see.
    QObject::connect(&rt(), &FakeRealtime::connectionOpened, &rt(),
                     [&] { openWhenOpened.append(rt().openConnections()); });
    auto c = signedIn();
    for (int round = 0; round < 5; ++round) {
        c->socket.abort(); // its TCP close goes out before the next connection is made
        // The new client is built before the assignment destroys the old one, so without the
        // abort() above both would be open at once and the count would be 2.
        c = signedIn();
    }
    // One entry from the first sign-in and five from the rounds, each showing a single open
    // connection.
    EXPECT_EQ(openWhenOpened, QList<int>(6, 1));
}

// --- Faults of the link --------------------------------------------------------------------------

// The relay works on bytes, so every fault is the same on a TLS link.
constexpr bool kOverWsAndWss[] = {false, true};

TEST_F(RealtimeServerTest, DropResetsTheLinkWithoutACloseFrame)
{
    for (const bool tls : kOverWsAndWss) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        auto c = signedIn(tls);
        // Made after the sign-in and anew in each round, so exactly one closing is expected.
        QSignalSpy closed(&rt(), &FakeRealtime::connectionClosed);
        // Read before the drop; afterwards no connection is left and newest() would return -1.
        const int id = newest();
        rt().dropAll();
        // Checked without a wait: dropAll() must have removed the connection and sent the signal
        // by the time it returns.
        EXPECT_EQ(rt().openConnections(), 0);
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed.at(0).at(0).toInt(), id);
        ASSERT_TRUE(c->waitClosed());
        EXPECT_TRUE(c->socket.closeReason().isEmpty()); // no close frame came
        EXPECT_EQ(c->socket.error(), QAbstractSocket::RemoteHostClosedError);
    }
}

TEST_F(RealtimeServerTest, CloseEndsWithACleanCloseFrame)
{
    for (const bool tls : kOverWsAndWss) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        auto c = signedIn(tls);
        rt().closeAll();
        ASSERT_TRUE(c->waitClosed());
        EXPECT_EQ(c->socket.closeCode(), QWebSocketProtocol::CloseCodeNormal);
        EXPECT_EQ(c->socket.closeReason(), QStringLiteral("server closing"));
        // A clean close needs the closing handshake with the client, so unlike after a drop the
        // count is waited for.
        EXPECT_TRUE(waitUntil([&] { return rt().openConnections() == 0; }));
    }
}

TEST_F(RealtimeServerTest, FreezeStopsEveryByteBothWays)
{
    for (const bool tls : kOverWsAndWss) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        auto c = signedIn(tls);
        c->socket.ping();
        ASSERT_TRUE(waitUntil([&] { return c->controlPongs == 1; })); // answered while the link is alive

        rt().freezeAll();
        // Taken after the freeze as the baseline: neither the control ping nor the PING packet
        // sent below may raise it.
        const auto receivedBefore = rt().received().size();
        c->socket.ping();
        c->send(RealtimeTestClient::ofType("PING"));
        // A frozen connection is still open but is not counted as reached.
        EXPECT_EQ(rt().push(uid, RealtimeTestClient::ofType("marker")), 0);
        // Expected to run to its time limit. The limit of one text allows for the sign-in answer,
        // which came before the freeze, as the first control pong did.
        EXPECT_FALSE(waitUntil([&] { return c->controlPongs > 1 || c->texts.size() > 1; }, 300));
        EXPECT_EQ(rt().received().size(), receivedBefore);
        // Neither end has noticed anything: the client's socket still reports itself connected and
        // the server still counts the link.
        EXPECT_EQ(c->socket.state(), QAbstractSocket::ConnectedState);
        EXPECT_EQ(rt().openConnections(), 1);

        // The client's own close still ends it (its close frame is lost, its TCP close is not).
        c->socket.close();
        EXPECT_TRUE(waitUntil([&] { return rt().openConnections() == 0; }));
    }
}

TEST_F(RealtimeServerTest, HalfCloseEndsTheServersSide)
{
    for (const bool tls : kOverWsAndWss) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        // Empties the log of the previous round, so that the count of one at the end holds for
        // both links.
        rt().clearLog();
        auto c = signedIn(tls);
        rt().halfCloseAll();
        EXPECT_EQ(rt().push(uid, RealtimeTestClient::ofType("marker")), 0);
        ASSERT_TRUE(c->waitClosed());
        EXPECT_TRUE(c->socket.closeReason().isEmpty()); // the stream ended, no close frame
        EXPECT_TRUE(waitUntil([&] { return rt().openConnections() == 0; }));
        EXPECT_EQ(rt().received().size(), 1); // only the sign-in
    }
}

TEST_F(RealtimeServerTest, RestartDropsConnectionsAndKeepsState)
{
    const QString token = server->state().issueToken(uid).token;
    auto before = signedIn(false, RealtimeTestClient::tokenLogin(token));
    // Set before the restart to show that settings survive it, as do the token and the log of
    // received packets.
    rt().setAnswerPing(false);
    // Kept for comparison: a client must be able to come back on the same ports without being told
    // new ones.
    const quint16 ports[3] = {server->httpPort(), server->httpsPort(), server->tcpPort()};

    ASSERT_TRUE(server->restart());
    ASSERT_TRUE(before->waitClosed());
    EXPECT_EQ(server->httpPort(), ports[0]);
    EXPECT_EQ(server->httpsPort(), ports[1]);
    EXPECT_EQ(server->tcpPort(), ports[2]);
    EXPECT_EQ(rt().openConnections(), 0);

    auto after = signedIn(true, RealtimeTestClient::tokenLogin(token)); // the token is still known
    after->send(RealtimeTestClient::ofType("PING"));
    // The 3 includes the sign-in from before the restart, so the log must have been carried over.
    syncWith(*after, 3);                // both sign-ins and the PING
    EXPECT_EQ(after->count("PONG"), 0); // and PING is still not answered

    QNetworkAccessManager nam;
    QNetworkRequest info(QUrl(server->httpUrl() + "/info"));
    // A User-Agent in the client's full form, since the server can refuse /info with 403 for other
    // ones.
    info.setRawHeader("User-Agent", "Pellmar-Client/0.5.1 (official, qt-network, linux)");
    // The caller owns the reply. Declared after the manager, it is destroyed before it.
    std::unique_ptr<QNetworkReply> reply(nam.get(info));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

} // namespace

TEST_F(RealtimeServerTest, RestartsFromInsideItsOwnSignals)
{
    for (const bool onSignIn : {false, true}) {
        SCOPED_TRACE(onSignIn ? "signedIn" : "connectionOpened");
        bool restarted = false;
        auto restartOnce = [&] {
            // The flag is set before restart() is called, so a signal that comes during or after
            // the restart does not start another one.
            if (!std::exchange(restarted, true)) {
                EXPECT_TRUE(server->restart());
            }
        };
        // The lambda refers to variables of this round, so the connection must be cut before they
        // go out of scope.
        const QMetaObject::Connection hook = onSignIn
            ? QObject::connect(&rt(), &FakeRealtime::signedIn, restartOnce)
            : QObject::connect(&rt(), &FakeRealtime::connectionOpened, restartOnce);
        auto dropped = client();
        if (onSignIn) {
            ASSERT_TRUE(dropped->waitOpen());
            dropped->exchangeKey(pem());
            dropped->send(login());
            // The restart ran inside the signedIn signal, before the answer went out, so the
            // client sees its link end without a text.
            ASSERT_TRUE(dropped->waitClosed());
            EXPECT_TRUE(dropped->texts.isEmpty()); // the answer was never sent
        }
        // A connection reset while it is still being made may be tried again by the client's
        // socket, so only the restart itself is awaited there.
        ASSERT_TRUE(waitUntil([&] { return restarted; }));
        QObject::disconnect(hook);
        auto next = signedIn(); // listening again
        // Exactly one for this account: the connection dropped by the restart must not linger in
        // the count.
        EXPECT_EQ(rt().signedInConnections(uid), 1);
    }
}
