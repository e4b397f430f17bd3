// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocketFixture.h"
#include "services/api/IpOverride.h"

#include <QSet>
#include <QTcpServer>
#include <QWebSocket>

using namespace pm;
using namespace pm::test;
using fake::SignInAnswer;

namespace {

// Collects what the socket service emits. A test calls listen() before the packets it wants to see
// and settle() after them, so that it can also check that something was not emitted.
class ChatWsConnectTest : public SocketTest {
protected:
    QList<ChatWsPacket> emitted;
    // Each call adds another connection, so calling it twice without disconnecting would record
    // every packet twice.
    void listen()
    {
        QObject::connect(&socket(), &ChatWsService::packetReceived,
                         [this](const ChatWsPacket &p) { emitted.append(p); });
    }
    /// Pushes a marker and waits until it is emitted: whatever was pushed before has arrived.
    void settle()
    {
        const qsizetype before = emitted.size();
        // The push returns how many connections it reached. Exactly one is required, since the
        // marker proves the order only on the connection that carried the earlier packets.
        ASSERT_EQ(rt().push(uid(), Json{{"type", "marker"}}), 1);
        // The size is compared first, so last() is not called on an empty list. The marker is
        // taken out again afterwards, leaving only the test's own packets.
        ASSERT_TRUE(waitUntil([&] { return emitted.size() > before && emitted.last().type == "marker"; }));
        emitted.removeLast();
    }
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
};

} // namespace

// Runs the whole handshake twice, once for each form of the sign-in answer, and looks at the raw
// frames: first the key in plain text, then encrypted frames, of which the first is the sign-in.
TEST_F(ChatWsConnectTest, HandshakeIsWhatTheServerChecksWithEitherFormOfTheSignInAnswer)
{
    for (const SignInAnswer answer : {SignInAnswer::encrypted, SignInAnswer::plain}) {
        SCOPED_TRACE(int(answer));
        rt().clearLog();
        rt().setSignInAnswer(answer);
        ASSERT_TRUE(connectNow());
        const int connection = newest();
        EXPECT_FALSE(rt().isTls(connection));
        EXPECT_EQ(socket().state(), ChatWsState::authenticated);
        EXPECT_EQ(socket().socketUid(), uid());

        // A few packets each way: every client frame gets its own IV.
        listen();
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(socket().sendEncryptedPacket(Json{{"type", "probe"}, {"n", i}}));
            rt().push(uid(), Json{{"type", "note"}, {"n", i}});
        }
        // The server decodes five packets, the sign-in and four probes. The client emits only the
        // four notes, as the sign-in answer does not reach the stream.
        ASSERT_TRUE(waitUntil([&] { return rt().received(connection).size() == 5 && emitted.size() == 4; }));
        EXPECT_EQ(rt().protocolErrors(), QStringList{});

        QList<QByteArray> fromClient;
        for (const fake::RealtimeFrame &f : rt().frames()) {
            if (f.connection == connection && f.fromClient)
                fromClient.append(f.payload);
        }
        // At least six raw frames: the key, the sign-in and four probes. `received` shows one
        // fewer, because it does not list the key frame.
        ASSERT_GE(fromClient.size(), 6);
        EXPECT_TRUE(fromClient[0].startsWith("{\"type\":\"REQ.UPDATE_AES_KEY\",\"aes_key\":\""))
            << fromClient[0].constData();
        QSet<std::string> ivs;
        for (qsizetype i = 1; i < fromClient.size(); ++i) {
            EXPECT_TRUE(fromClient[i].startsWith("{\"iv\":\"")) << fromClient[i].constData();
            ivs.insert(json::parse(QByteArrayView(fromClient[i]))->value("iv", std::string()));
        }
        // A set drops repeats, so equal sizes mean that no IV was used twice on this connection.
        EXPECT_EQ(ivs.size(), fromClient.size() - 1);
        const Json signIn{{"type", "AUTH.LOGIN"}, {"token", AuthState::instance().token()->toStdString()}};
        // The dumped text is compared, so an additional field would fail the check as well.
        EXPECT_EQ(rt().received(connection).first().dump(), signIn.dump());
        EXPECT_EQ(emitted.size(), 4);
        EXPECT_EQ(logged(QStringLiteral("ChatWsService authenticated over WS")).size(), 1);

        socket().detach();
        emitted.clear();
        // Cuts the listener before the next round; otherwise listen() would add a second one and
        // four notes would be recorded as eight.
        QObject::disconnect(&socket(), &ChatWsService::packetReceived, nullptr, nullptr);
        // The log check above expects exactly one sign-in entry per round.
        Logger::instance().clearRecent();
    }
}

// Covers the wait for the sign-in answer from both sides: the timeout when none comes, and the
// moment from which a plain packet no longer counts as one.
TEST_F(ChatWsConnectTest, TheSignInAnswerIsAwaitedTenSecondsAndAPlainOneCountsOnlyWhileAwaited)
{
    rt().setSignInAnswer(SignInAnswer::never);
    socket().attach(session());
    // The server has accepted the sign-in but stays silent, so the client is connected without
    // being authenticated.
    ASSERT_TRUE(waitUntil([&] { return rt().signedInConnections(uid()) == 1; }));
    // Stopping 1 ms short of ten seconds pins the limit: still waiting at 9'999 ms, given up at
    // 10'000.
    advance(9'999);
    EXPECT_EQ(socket().state(), ChatWsState::connected);
    advance(1);
    ASSERT_TRUE(
        waitUntil([&] { return socket().state() == ChatWsState::disconnected && socket().reconnectPending(); }));
    EXPECT_EQ(logged(QStringLiteral("ChatWsService auth timeout for ws://127.0.0.1:")
                     + QString::number(fake.server->tcpPort()))
                  .size(),
              1);
    // The timed-out connection must be closed as well, or the next try would leave two open.
    EXPECT_TRUE(waitUntil([&] { return rt().openConnections() == 0; }));

    // Next try: the answer comes plain while the sign-in is awaited.
    advance(700);
    ASSERT_TRUE(waitUntil([&] { return rt().signedInConnections(uid()) == 1; }));
    // The server is still set to send no answer by itself, so this plain packet is what completes
    // the sign-in.
    ASSERT_TRUE(rt().pushPlain(newest(), Json{{"type", "AUTH.LOGIN_SUCCEEDED"}}));
    ASSERT_TRUE(waitSignedInOnce());

    // Once signed in, plain packets do nothing: neither a second answer nor anything else.
    listen();
    ASSERT_TRUE(rt().pushPlain(newest(), Json{{"type", "AUTH.LOGIN_SUCCEEDED"}}));
    ASSERT_TRUE(rt().pushPlain(newest(), Json{{"type", "MESSAGE.NEW"}, {"message", {{"mid", 1}}}}));
    // The marker travels behind the two plain packets on the same connection, so an empty list
    // afterwards means that they were ignored and not merely late.
    settle();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(socket().isAuthenticated());
}

// With tryWss set, one connect tries TLS first and falls back to plain. A trusted certificate
// needs one connection; with an untrusted one the failed TLS attempt counts too, making two.
TEST_F(ChatWsConnectTest, SecureFirstThenPlainWithinOneConnect)
{
    struct Row {
        bool trusted;
        bool tls;
        int accepted;
    };
    for (const Row row : {Row{true, true, 1}, Row{false, false, 2}}) {
        SCOPED_TRACE(row.trusted);
        // acceptedTotal() keeps counting through the whole test, so each row looks at the
        // difference.
        const int before = rt().acceptedTotal();
        trustTestAuthority(row.trusted);
        // The entry has to be edited before attach(), which starts the connect at once.
        editEntry([](ServerEntry &e) { e.tryWss = true; });
        socket().attach(session());
        ASSERT_TRUE(waitSignedInOnce());
        EXPECT_EQ(rt().isTls(newest()), row.tls);
        EXPECT_EQ(rt().acceptedTotal() - before, row.accepted);
        EXPECT_EQ(logged(QStringLiteral("ChatWsService WSS connection failed")).size(), row.trusted ? 0 : 1);
        EXPECT_EQ(logged(QStringLiteral("ChatWsService authenticated over ")).last(),
                  row.tls ? QStringLiteral("ChatWsService authenticated over WSS")
                          : QStringLiteral("ChatWsService authenticated over WS"));
        socket().detach();
        Logger::instance().clearRecent();
    }
}

// With auto-detection the port comes from /info. A typed port is used without asking, and text
// that is not a number, such as "21a", leads to port 21474, also without asking.
TEST_F(ChatWsConnectTest, PortComesFromTheEntryOrTheServerInformation)
{
    const QString port = QString::number(fake.server->tcpPort());
    struct Row {
        const char *name;
        std::function<void(ServerEntry &)> edit;
        QString url;
        bool asksInfo;
    };
    const Row rows[] = {
        {"auto-detect", [](ServerEntry &) {}, QStringLiteral("ws://127.0.0.1:") + port, true},
        {"typed port", [&](ServerEntry &e) { e.autoDetectTcpPort = false, e.tcpPort = port; },
         QStringLiteral("ws://127.0.0.1:") + port, false},
        {"bad text", [](ServerEntry &e) { e.autoDetectTcpPort = false, e.tcpPort = QStringLiteral("21a"); },
         QStringLiteral("ws://127.0.0.1:21474"), false},
    };
    // Attaching once gives the service its session; the rows below then only disconnect and
    // connect again by hand.
    socket().attach(session());
    ASSERT_TRUE(waitSignedInOnce());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        socket().disconnect();
        editEntry(row.edit);
        Logger::instance().clearRecent();
        const int infoBefore = fake.server->count(QStringLiteral("/info"));
        // The connect is not awaited, since an address in the table need not have a server behind
        // it. The logged URL is all the row needs.
        runDetached(socket().connect(), QStringLiteral("test"));
        ASSERT_TRUE(waitUntil([] { return !logged(QStringLiteral("ChatWsService connecting to ")).isEmpty(); }));
        EXPECT_EQ(logged(QStringLiteral("ChatWsService connecting to ")).first(),
                  QStringLiteral("ChatWsService connecting to ") + row.url);
        // Counting the requests tells a port taken from /info apart from an equal one that was
        // typed in.
        EXPECT_EQ(fake.server->count(QStringLiteral("/info")) > infoBefore, row.asksInfo);
    }

    // No entry at all: the server information's port on the built-in host.
    socket().disconnect();
    ASSERT_TRUE(serverstore::save(&prefs(), {}, 0));
    ASSERT_FALSE(PmApiClient::instance().selectedServerEntry());
    Logger::instance().clearRecent();
    runDetached(socket().connect(), QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([] { return !logged(QStringLiteral("ChatWsService connecting to ")).isEmpty(); }));
    // Two sources are mixed here: the host is the built-in default, while the port still comes
    // from the server information.
    EXPECT_EQ(logged(QStringLiteral("ChatWsService connecting to ")).first(),
              QStringLiteral("ChatWsService connecting to ws://") + kDefaultServerHost + u':' + port);
    // Ends the attempt at the built-in host so that it does not go on after the test.
    socket().disconnect();
}

// A refused token is renewed once within a connect, and the new one goes to the next candidate
// address. With a single candidate none is left, so that connect fails and the scheduled reconnect
// signs in.
TEST_F(ChatWsConnectTest, AnExpiredTokenIsRenewedOncePerConnect)
{
    struct Row {
        bool twoCandidates;
        bool signedInAtOnce;
    };
    for (const Row row : {Row{false, false}, Row{true, true}}) {
        SCOPED_TRACE(row.twoCandidates);
        editEntry([&](ServerEntry &e) { e.tryWss = row.twoCandidates; });
        // Only the server is told; the client still holds the old token and learns of the expiry
        // when it signs in.
        fake.server->state().expireToken(*AuthState::instance().token());
        const int issued = fake.server->state().tokensIssued();
        const int accepted = rt().acceptedTotal();
        socket().attach(session());
        // attach() has already started a connect. This call joins it, which is how the test gets
        // at its result.
        const std::optional<bool> first = awaitTask(socket().connect(), 20'000);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, row.signedInAtOnce);
        EXPECT_EQ(fake.server->state().tokensIssued(), issued + 1) << "one renewal";
        // One candidate means 2 - 1 = 1 connection so far; two mean 2 - 0 = 2, the refused one and
        // the one that signed in.
        EXPECT_EQ(rt().acceptedTotal() - accepted, 2 - (row.twoCandidates ? 0 : 1));
        if (!row.signedInAtOnce) {
            EXPECT_TRUE(socket().reconnectPending());
            advance(700);
        }
        ASSERT_TRUE(waitSignedInOnce());
        EXPECT_EQ(rt().received(newest()).first().value("token", std::string()),
                  AuthState::instance().token()->toStdString());
        // Checked again after the reconnect: the later sign-in used the renewed token and did not
        // ask for another.
        EXPECT_EQ(fake.server->state().tokensIssued(), issued + 1);
        socket().detach();
    }
}

// Calls made during a connect share its result, and a call on a signed-in socket returns true
// without opening anything. After a detach, though, a running connect belongs to the old session
// and must not be joined.
TEST_F(ChatWsConnectTest, ConnectIsSingleFlightAndASignedInSocketIsKept)
{
    socket().attach(session()); // its connect is running
    const std::optional<bool> joined = awaitTask(socket().connect(), 20'000);
    ASSERT_TRUE(joined.has_value());
    EXPECT_TRUE(*joined);
    EXPECT_EQ(rt().acceptedTotal(), 1);
    EXPECT_EQ(awaitTask(socket().connect(), 20'000), true);
    EXPECT_EQ(rt().acceptedTotal(), 1);
    EXPECT_EQ(logged(QStringLiteral("ChatWsService connecting to ")).size(), 1);

    // A sign-out and the next sign-in at once: the new connect does not join the one that ended.
    socket().detach();
    socket().attach(session());
    socket().detach();
    socket().attach(session());
    // Connections from the sessions that ended may close a little later, so the test waits until
    // one is left before it counts the signed-in ones.
    ASSERT_TRUE(waitUntil([&] { return socket().isAuthenticated() && rt().openConnections() == 1; }));
    EXPECT_EQ(rt().signedInConnections(), 1);
}

// Nine packets are pushed and three come out. MESSAGE.NEW and NOTIFICATION.NEW are reduced to
// their inner object, other types pass whole, and whatever cannot be read is dropped without
// ending the connection.
TEST_F(ChatWsConnectTest, PacketsReachTheStreamInTheirDataFormAndOnlyForTheSessionsAccount)
{
    ASSERT_TRUE(connectNow());
    listen();
    const int c = newest();
    rt().push(uid(), Json{{"type", "MESSAGE.NEW"}, {"message", {{"mid", 7}}}});
    // There is no "message" object to unwrap here, so this packet is dropped instead of being
    // passed on whole.
    rt().push(uid(), Json{{"type", "MESSAGE.NEW"}, {"mid", 7}});
    rt().push(uid(), Json{{"type", "NOTIFICATION.NEW"}, {"notification", {{"id", 2}}}});
    rt().push(uid(), Json{{"type", "typing.start"}, {"room_id", "U2"}});
    // The next four fail at different stages: JSON that is not an object, text that is not valid
    // UTF-8, an envelope that cannot be decrypted, and a binary frame.
    rt().pushEncrypted(c, "[1,2,3]");
    rt().pushEncrypted(c, "{\"type\":\"bad\xff\"}");
    rt().pushRawText(c, "{\"iv\":\"AAAA\",\"content\":\"====\"}");
    rt().pushBinary(c, QByteArray("\xff\xfe", 2));
    rt().push(uid(), Json{{"type", "PONG"}});
    settle();
    ASSERT_EQ(emitted.size(), 3);
    EXPECT_EQ(emitted[0], (ChatWsPacket{QStringLiteral("MESSAGE.NEW"), Json{{"mid", 7}}}));
    EXPECT_EQ(emitted[1], (ChatWsPacket{QStringLiteral("NOTIFICATION.NEW"), Json{{"id", 2}}}));
    EXPECT_EQ(emitted[2],
              (ChatWsPacket{QStringLiteral("typing.start"), Json{{"type", "typing.start"}, {"room_id", "U2"}}}));
    // The PONG was received and counted, although it does not appear in the stream.
    EXPECT_EQ(socket().pongCount(), 1);

    // Another account's session stands now (its own connect cannot sign in yet): this socket's
    // packets are dropped.
    SessionContext other = session();
    // The account differs by its uid, which is what packets of the old connection are compared
    // with.
    other.uid = uid() + 1;
    socket().attach(other);
    emitted.clear();
    Logger::instance().clearRecent();
    rt().push(uid(), Json{{"type", "typing.start"}, {"room_id", "U2"}});
    ASSERT_TRUE(
        waitUntil([] { return !logged(QStringLiteral("ChatWsService discarded packet from stale uid=")).isEmpty(); }));
    EXPECT_EQ(logged(QStringLiteral("ChatWsService discarded packet from stale uid=")).first(),
              QStringLiteral("ChatWsService discarded packet from stale uid=") + QString::number(uid()));
    EXPECT_FALSE(socket().isAuthenticated());
    // Sending is refused too: the old connection must not carry messages for the new account.
    EXPECT_FALSE(socket().sendTextMessage(QStringLiteral("2"), QStringLiteral("hi"), std::nullopt, -1));
    EXPECT_TRUE(emitted.isEmpty());
}

// Both halves end with a closed connection. Only the one closed by the server is logged and
// followed by a reconnect; after detach() the service has to stay quiet.
TEST_F(ChatWsConnectTest, ATornDownSocketNeverReportsItsEndButAServerCloseReconnects)
{
    ASSERT_TRUE(connectNow());
    socket().detach();
    ASSERT_TRUE(waitUntil([&] { return rt().openConnections() == 0; }));
    // Gives a late close signal the chance to be handled, so that the empty log below means
    // something.
    processEvents();
    EXPECT_TRUE(logged(QStringLiteral("ChatWsService stream closed")).isEmpty());
    EXPECT_FALSE(socket().reconnectPending());
    EXPECT_EQ(socket().state(), ChatWsState::disconnected);

    ASSERT_TRUE(connectNow());
    rt().closeAll();
    ASSERT_TRUE(waitUntil([] { return socket().reconnectPending(); }));
    EXPECT_EQ(logged(QStringLiteral("ChatWsService stream closed")).size(), 1);
    advance(700);
    ASSERT_TRUE(waitSignedInOnce());
}

// Each packet is compared as text with the exact JSON the server decoded, so field names, order
// and omitted fields all count.
TEST_F(ChatWsConnectTest, OutgoingPacketsArriveAsTheTableSaysAndOnlyWhileSignedIn)
{
    auto &s = socket();
    // Before the sign-in a send returns false and is not queued: neither packet turns up in the
    // count below.
    EXPECT_FALSE(s.sendTextMessage(QStringLiteral("2"), QStringLiteral("early"), QStringLiteral("c0"), -1));
    EXPECT_FALSE(s.sendEncryptedPacket(Json{{"type", "call.invite"}}));
    ASSERT_TRUE(connectNow());
    const int c = newest();
    // Without a client id the field is left out instead of being sent as null.
    EXPECT_TRUE(s.sendTextMessage(QStringLiteral("2"), QStringLiteral("hi"), std::nullopt, -1));
    EXPECT_TRUE(s.sendGroupTextMessage(5, QStringLiteral("yo"), QStringLiteral("c1"), 9));
    EXPECT_TRUE(s.sendFileMessage(QStringLiteral("2"), QStringLiteral("h1"), QStringLiteral("c2"), std::nullopt, -1));
    EXPECT_TRUE(s.sendGroupFileMessage(5, QStringLiteral("h2"), QStringLiteral("c3"), 1200, 4));
    s.sendMessageRead(QStringLiteral("G5"), 88);
    // Progress is limited to 1.0, so 1.7 arrives as 1.0. The stop packet after it carries no
    // progress, even though 0.5 is passed in.
    s.sendTyping(QStringLiteral("U2"), true, QStringLiteral("uploading"), 1.7);
    s.sendTyping(QStringLiteral("U2"), false, QStringLiteral("typing"), 0.5);
    EXPECT_TRUE(s.sendEncryptedPacket(Json{{"type", "call.invite"}, {"to", 2}}));
    // Read after the sends, so the expected texts match only while the test clock stands still in
    // between.
    const QString ts = QString::number(nowMs());
    const QStringList expected{
        R"({"type":"message.plain","content":{"plain":"hi","send_to":"U2","quote":-1}})",
        R"({"type":"message.plain","content":{"plain":"yo","send_to":"G5","quote":9},"client_mid":"c1"})",
        R"({"type":"message.file","content":{"send_to":"U2","quote":-1,"file_hashes":"h1"},"client_mid":"c2"})",
        R"({"type":"message.file","content":{"send_to":"G5","quote":4,"file_hashes":"h2","duration_ms":1200},"client_mid":"c3"})",
        R"({"type":"message.read","room_id":"G5","last_mid":88})",
        QStringLiteral(R"({"type":"typing.start","room_id":"U2","scope":"uploading","ts":%1,"progress":1.0})").arg(ts),
        QStringLiteral(R"({"type":"typing.stop","room_id":"U2","scope":"typing","ts":%1})").arg(ts),
        R"({"type":"call.invite","to":2})",
    };
    // One more than the expected packets, because the sign-in is the first thing the server
    // receives; the loop therefore starts at index 1.
    ASSERT_TRUE(waitUntil([&] { return rt().received(c).size() == expected.size() + 1; }));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(QString::fromStdString(rt().received(c)[i + 1].dump()), expected[i]);
    EXPECT_EQ(rt().protocolErrors(), QStringList{});
}

// First a bare socket shows that the server refuses unnamed clients, then the service connects
// through the override without adding a refusal. That gives the final count its meaning.
TEST_F(ChatWsConnectTest, TheSocketNamesTheClientAndFollowsTheAddressOverride)
{
    // The strict server closes a handshake that does not name the client.
    fake.server->expectRefusal(QStringLiteral("user_agent"));
    QWebSocket bare;
    bare.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(fake.server->tcpPort())));
    ASSERT_TRUE(waitUntil([&] { return !fake.server->refusals().isEmpty(); }));
    EXPECT_EQ(fake.server->refusals().last().path, QStringLiteral("realtime"));
    ASSERT_TRUE(waitUntil([&] { return bare.state() == QAbstractSocket::UnconnectedState; }));
    // The baseline is taken after the bare socket was refused, so only refusals caused by the
    // service would raise it.
    const qsizetype refusals = fake.server->refusals().size();

    // Hosts only the override reaches. The entry's port is the API's; the socket keeps its own.
    const QString port = QString::number(fake.server->tcpPort());
    auto &overrides = IpOverrideStore::instance();
    overrides.saveEntries({{QStringLiteral("127.0.0.1"), int(fake.server->httpPort())}});
    overrides.setDomains({QStringLiteral("pellmar.test"), QStringLiteral("example")});
    overrides.setMode(IpOverrideMode::Mixed);
    struct Row {
        const char *host;
        bool tls; // the test certificate names *.pellmar.test, not chat.example
    };
    // Both hosts are tried over TLS first. The certificate fits chat.pellmar.test, so TLS stays;
    // it does not fit chat.example, so the service logs the mismatch and signs in over plain WS.
    for (const Row row : {Row{"chat.pellmar.test", true}, Row{"chat.example", false}}) {
        SCOPED_TRACE(row.host);
        editEntry([&](ServerEntry &e) {
            e.address = QString::fromLatin1(row.host);
            e.tryWss = true;
            e.autoDetectTcpPort = false;
            e.tcpPort = port;
        });
        socket().attach(session());
        ASSERT_TRUE(waitSignedInOnce());
        EXPECT_EQ(rt().isTls(newest()), row.tls);
        // The logged URL keeps the host name and the entry's port: the override changes where the
        // connection goes, not the name it is made for.
        EXPECT_EQ(logged(QStringLiteral("ChatWsService connecting to ")).first(),
                  QStringLiteral("ChatWsService connecting to wss://%1:%2").arg(QString::fromLatin1(row.host), port));
        EXPECT_EQ(logged(QStringLiteral("ChatWsService: the certificate does not name")).size(), row.tls ? 0 : 1);
        socket().detach();
        Logger::instance().clearRecent();
    }
    EXPECT_EQ(fake.server->refusals().size(), refusals);
}
