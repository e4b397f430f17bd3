// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeRealtime.h"

#include "FakeServer.h"

#include <QDateTime>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/socket.h>

namespace pm::fake {

namespace {
// Codes 4000 to 4999 are the WebSocket range left to applications, so this one cannot be mistaken
// for a standard close reason. signIn closes with it when no uid could be established.
constexpr auto kBadCredentials = QWebSocketProtocol::CloseCode(4001);
constexpr char kTlsHandshakeRecord = 0x16; // first byte of a TLS ClientHello
} // namespace

// One client connection. The client's TCP bytes are relayed to a WebSocket server behind it
// (the TLS one or the plain one, chosen by the first byte), so the link itself can be cut,
// frozen or half-closed while the WebSocket code on both sides stays the real thing.
class RealtimeLink : public QObject {
public:
    // Both relay directions test for open before passing bytes on. In the other two states bytes
    // are still read from the sockets but thrown away, so the peer's TCP writes keep succeeding
    // while nothing gets through.
    enum class Flow { open, frozen, halfClosed };

    // The link takes ownership of the accepted socket. No backend exists yet: it is opened by the
    // first bytes, because they decide between TLS and plain. The client's disconnect is handled
    // whatever the flow, so a frozen link still ends when the client goes away.
    RealtimeLink(FakeRealtime &owner, int id, QTcpSocket *client) : id(id), client(client), m_owner(owner)
    {
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, &RealtimeLink::fromClient);
        connect(client, &QTcpSocket::disconnected, this, [this] { m_owner.linkClosed(this); });
    }

    // Cuts the link without a close frame. Aborting the client can emit disconnected at once and
    // so run linkClosed before the last line here; the closed flag makes the second call a no-op,
    // and deleteLater keeps this object alive until the method has returned.
    void abort()
    {
        // Linger 0: the close is a reset, as when a link or a server dies.
        const linger hard{1, 0};
        // The option must be set while the descriptor still exists, so it comes before
        // client->abort(). A negative descriptor means the socket is already closed and there is
        // nothing to set.
        if (client->socketDescriptor() >= 0)
            ::setsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        client->abort();
        if (backend)
            backend->abort();
        m_owner.linkClosed(this);
    }

    // Sends a FIN to the client while its own sending direction stays open. Qt's buffered bytes
    // are flushed first, since nothing can be written after the shutdown. From then on fromClient
    // discards what arrives and backend output is dropped.
    void halfClose()
    {
        client->flush();
        if (client->socketDescriptor() >= 0)
            ::shutdown(int(client->socketDescriptor()), SHUT_WR);
        flow = Flow::halfClosed;
    }

    // Key of this link in m_links and the connection number in signals, logs and test calls. Ids
    // count up from 1 and are not reused, so log entries of closed links stay unambiguous.
    const int id;
    QTcpSocket *client;
    QTcpSocket *backend = nullptr;
    // Kept apart from the socket because linkClosed needs it to clean m_byPort even when the
    // backend has already closed and lost its local port. Zero means no backend was bound.
    quint16 backendPort = 0;
    // Empty until adopt has matched the finished WebSocket handshake to this link, and again once
    // the socket is destroyed, so users test it before each use.
    QPointer<QWebSocket> ws; // the server's end of the WebSocket
    // Set once by linkClosed. The object outlives it until the event loop deletes it, so code that
    // emitted a signal checks this flag before going on with the link.
    bool closed = false;
    Flow flow = Flow::open;
    // Empty until the first valid key exchange. Its presence decides how onText reads a frame, and
    // without it sendEncrypted refuses to send.
    std::optional<QByteArray> key;
    // Set by a successful sign-in and cleared by a refused one. Pushes and packet handlers leave
    // out links without it.
    std::optional<qint64> uid;
    // IVs seen from this client under its session key, kept for the life of the link so a repeat
    // is noticed however far apart the two frames are.
    QSet<QByteArray> clientIvs;

private:
    // Relays client bytes to the backend. The data is read before the flow test, so a frozen link
    // drains its socket and drops the bytes instead of keeping them for later.
    void fromClient()
    {
        const QByteArray bytes = client->readAll();
        if (flow != Flow::open || bytes.isEmpty())
            return;
        // Only the first chunk is inspected, as backend is null just once. When opening fails, the
        // link has already been aborted and the bytes are of no more use.
        if (!backend && !openBackend(bytes.front() == kTlsHandshakeRecord))
            return;
        // The loopback connect is asynchronous, so the first bytes usually arrive before it
        // completes. They wait in m_pending in arrival order; writing them later or out of order
        // would break the TLS or HTTP handshake.
        if (backend->state() == QAbstractSocket::ConnectedState)
            backend->write(bytes);
        else
            m_pending += bytes;
    }

    // Chooses the WebSocket server, binds a local port, registers it and starts connecting.
    // Returns false after aborting the link if no port could be bound.
    bool openBackend(bool secure)
    {
        if (secure)
            m_owner.m_tlsConnections.insert(id);
        QWebSocketServer *target = secure ? m_owner.m_tlsBackend : m_owner.m_plainBackend;
        backend = new QTcpSocket(this);
        // Bound first, so the WebSocket server's new connection can be matched by its peer port.
        if (!backend->bind(QHostAddress::LocalHost, 0)) {
            abort();
            return false;
        }
        backendPort = backend->localPort();
        // Registered before connectToHost, so adopt can find the link however soon the server
        // reports the connection. If the relay socket is bound to port 50123, the server's end has
        // peer port 50123 and m_byPort leads back here.
        m_owner.m_byPort.insert(backendPort, this);
        // Hands over what came in while connecting, then empties the buffer. From here on
        // fromClient sees ConnectedState and writes directly, which keeps the byte order.
        connect(backend, &QTcpSocket::connected, this, [this] {
            backend->write(m_pending);
            m_pending.clear();
        });
        connect(backend, &QTcpSocket::readyRead, this, [this] {
            const QByteArray bytes = backend->readAll();
            if (flow == Flow::open)
                client->write(bytes);
        });
        // The server side closed the WebSocket (or could not be reached): the link closes behind
        // its last bytes. A frozen or half-closed link stays as the fault left it.
        const auto backendGone = [this] {
            if (flow == Flow::open)
                client->disconnectFromHost();
        };
        connect(backend, &QTcpSocket::disconnected, this, backendGone);
        connect(backend, &QTcpSocket::errorOccurred, this, backendGone);
        backend->connectToHost(QHostAddress::LocalHost, target->serverPort());
        return true;
    }

    FakeRealtime &m_owner;
    // Client bytes received before the backend connected; empty once the connected handler has
    // run.
    QByteArray m_pending;
};

FakeRealtime::FakeRealtime(FakeServer &server) : m_server(server) {}

// Deletes the live links while the members they refer to still exist. As QObject children they
// would otherwise be deleted by the base destructor, which runs after the members are gone.
FakeRealtime::~FakeRealtime()
{
    const QList<RealtimeLink *> links = m_links.values();
    m_links.clear();
    qDeleteAll(links);
}

// Creates the two inner WebSocket servers once; a later listen reuses them, so restarting the
// public port leaves them running. The members are assigned only after both listen, so a failed
// attempt leaves nothing behind and the next call starts afresh.
bool FakeRealtime::ensureBackends()
{
    if (m_plainBackend)
        return true;
    auto *plain = new QWebSocketServer(QStringLiteral("pellmar-fake"), QWebSocketServer::NonSecureMode, this);
    auto *tls = new QWebSocketServer(QStringLiteral("pellmar-fake"), QWebSocketServer::SecureMode, this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(m_server.m_pki.serverCertificate);
    config.setPrivateKey(m_server.m_pki.serverKey);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // The client is not asked for a certificate; only the server proves itself with the test
    // certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(config);
    for (QWebSocketServer *backend : {plain, tls}) {
        // Port 0 lets the system choose a free loopback port. Clients do not see it: openBackend
        // asks the server for the number.
        if (!backend->listen(QHostAddress::LocalHost, 0)) {
            delete plain;
            delete tls;
            return false;
        }
        // One signal may stand for several finished handshakes, so the queue is emptied each time.
        connect(backend, &QWebSocketServer::newConnection, this, [this, backend] {
            while (QWebSocket *socket = backend->nextPendingConnection())
                adopt(socket);
        });
    }
    m_plainBackend = plain;
    m_tlsBackend = tls;
    return true;
}

// Opens the public port, replacing an earlier listener. With port 0 the system picks one, which
// port() then reports. On failure the unused listener stays until the next listen or stopListening
// removes it.
bool FakeRealtime::listen(quint16 port)
{
    if (!ensureBackends())
        return false;
    delete m_listener;
    m_listener = new QTcpServer(this);
    if (!m_listener->listen(QHostAddress::LocalHost, port))
        return false;
    connect(m_listener, &QTcpServer::newConnection, this, &FakeRealtime::accept);
    return true;
}

// May be called from a slot of connectionOpened, that is, from inside the listener's own signal,
// so the listener is deleted later instead of at once. Clearing m_listener is what tells a running
// accept loop to stop.
void FakeRealtime::stopListening()
{
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    dropAll();
}

quint16 FakeRealtime::port() const { return m_listener ? m_listener->serverPort() : 0; }

void FakeRealtime::accept()
{
    // A close that reached the server before this connection is taken in first, so a client that
    // let go of its old socket before opening a new one is never seen with two.
    for (RealtimeLink *link : m_links.values()) {
        // A zero timeout handles whatever has already arrived without waiting. Each pass may relay
        // data or notice a disconnect, which closes the link and ends its loop. Closed links are
        // deleted later, so the pointers in the copied list stay valid.
        while (!link->closed && link->client->waitForReadyRead(0)) {}
    }
    // A test may restart the server from connectionOpened; the old listener's queue then ends.
    QTcpServer *const listener = m_listener;
    // The pointer comparison comes first: after a restart in the slot, listener is no longer
    // current and its queue must not be read.
    while (listener == m_listener && listener->hasPendingConnections()) {
        QTcpSocket *socket = listener->nextPendingConnection();
        if (m_refusing) {
            // As a server that is down behind a proxy that still takes the TCP connection.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Refused connections get no id and do not count in m_acceptedTotal, because the refusal
        // branch comes before this line.
        const int id = m_nextId++;
        ++m_acceptedTotal;
        auto *link = new RealtimeLink(*this, id, socket);
        link->setParent(this);
        // The link is entered before connectionOpened is emitted, so a slot can already look it up
        // or drop it by id.
        m_links.insert(id, link);
        note(QStringLiteral("realtime: connection %1 opened").arg(id));
        emit connectionOpened(id);
    }
}

// Joins a finished WebSocket to the link whose relay socket it came through. A socket without a
// live link is aborted, which covers a client that was cut while its handshake was still running.
void FakeRealtime::adopt(QWebSocket *socket)
{
    RealtimeLink *link = m_byPort.value(socket->peerPort());
    if (!link || link->closed) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The link owns the WebSocket from here on, so both are destroyed together.
    socket->setParent(link);
    link->ws = socket;
    // The handshake names its client as every request to the server does.
    if (m_server.refusesRealtimeAgent(socket->request().rawHeader("User-Agent"))) {
        // The handshake has completed by now, so the refusal is a close frame and not an HTTP
        // error. Returning before the handlers are connected means no frame from this client is
        // logged or answered.
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("user_agent"));
        return;
    }
    connect(socket, &QWebSocket::textMessageReceived, link,
            [this, link](const QString &text) { onText(*link, text.toUtf8()); });
    // Binary frames are logged and reported but not interpreted, and the connection stays open.
    connect(socket, &QWebSocket::binaryMessageReceived, link, [this, link](const QByteArray &bytes) {
        m_frames.append({link->id, true, true, bytes});
        protocolError(*link, QStringLiteral("binary frame from the client"));
    });
}

// The single exit for a link, reached from abort, the client's disconnect or both. It takes the
// link out of the lookups, cuts what is still open and schedules deletion.
void FakeRealtime::linkClosed(RealtimeLink *link)
{
    if (link->closed)
        return;
    // Set before the aborts below, because they can emit signals that lead back into this method.
    link->closed = true;
    m_links.remove(link->id);
    if (link->backendPort)
        m_byPort.remove(link->backendPort);
    if (link->ws)
        link->ws->abort();
    if (link->backend)
        link->backend->abort();
    // Callers may be running inside one of the link's own signals, and the lines below still read
    // its id, so deletion waits for the event loop.
    link->deleteLater();
    note(QStringLiteral("realtime: connection %1 closed").arg(link->id));
    emit connectionClosed(link->id);
}

// Returns null for an unknown or closed connection, which is how the push methods come to report
// false.
RealtimeLink *FakeRealtime::live(int connection) const { return m_links.value(connection); }

// --- Inbound -----------------------------------------------------------------------------------

void FakeRealtime::onText(RealtimeLink &link, const QByteArray &text)
{
    // Logged before any check, so frames() also shows frames that are rejected below.
    m_frames.append({link.id, true, false, text});
    if (!link.key) {
        try {
            // The first text frame has to carry the session key. If opening it throws, the key
            // stays empty and the next frame is tried as a key exchange again. No answer is sent
            // in either case.
            link.key = openKeyExchange(text, m_server.keyPair());
        } catch (const EnvelopeError &e) {
            protocolError(link,
                          QStringLiteral("first frame is not the plain key exchange: ") + QString::fromUtf8(e.what()));
        }
        return;
    }
    OpenedFrame frame;
    try {
        frame = openFrame(text, *link.key);
    } catch (const EnvelopeError &e) {
        protocolError(link, QString::fromUtf8(e.what()));
        return;
    }
    // A repeated IV is recorded as a protocol error, but the packet is still processed.
    if (link.clientIvs.contains(frame.iv))
        protocolError(link, QStringLiteral("IV used twice on this connection"));
    link.clientIvs.insert(frame.iv);
    if (!isStrictUtf8(frame.plain)) {
        protocolError(link, QStringLiteral("frame content is not UTF-8"));
        return;
    }
    const auto keys = objectKeys(frame.plain);
    // This test comes before Json::parse below, which has no handler around it for malformed text.
    if (!keys) {
        protocolError(link, QStringLiteral("frame content is not a JSON object"));
        return;
    }
    // Order matters here: {"uid":7,"type":"PING"} gives a protocol error although it is still
    // dispatched as a PING.
    if (keys->value(0) != "type")
        protocolError(link, QStringLiteral("packet does not start with \"type\""));
    onPacket(link, Json::parse(frame.plain.constData(), frame.plain.constData() + frame.plain.size()));
}

// Logs and announces a decrypted packet, then dispatches it. Sign-in and PING work without a
// signed-in uid; the registered handlers do not run until there is one.
void FakeRealtime::onPacket(RealtimeLink &link, const Json &packet)
{
    m_received.append(qMakePair(link.id, packet));
    emit packetReceived(link.id, packet);
    // A slot of packetReceived may have dropped this connection, and then no answer should be
    // attempted.
    if (link.closed)
        return;
    const auto type = packet.find("type");
    if (type == packet.end() || !type->is_string())
        return;
    if (*type == "AUTH.LOGIN") {
        signIn(link, packet);
    } else if (*type == "PING") {
        if (m_answerPing)
            sendEncrypted(link, R"({"type":"PONG"})");
    } else if (link.uid) {
        const auto handler = m_packetHandlers.find(QString::fromStdString(type->get<std::string>()));
        if (handler != m_packetHandlers.end())
            handler->second(link.id, *link.uid, packet);
    }
}

// One handler per type: a later registration replaces the earlier one, including those set by
// enableCallRelay.
void FakeRealtime::onClientPacket(const QString &type, ClientPacketHandler handler)
{
    m_packetHandlers[type] = std::move(handler);
}

// Checks the form of the packet and then the credentials. A wrong member list is only recorded;
// the lookup goes by name, so ["token","type"] is a protocol error and can still sign in.
void FakeRealtime::signIn(RealtimeLink &link, const Json &packet)
{
    QList<QByteArray> keys;
    // The JSON type keeps members in the order they were sent, so this list shows the client's
    // real order.
    for (auto it = packet.begin(); it != packet.end(); ++it)
        keys.append(QByteArray::fromStdString(it.key()));
    const bool tokenForm = keys == QList<QByteArray>{"type", "token"};
    if (!tokenForm && keys != QList<QByteArray>{"type", "uid", "password"})
        protocolError(link,
                      QStringLiteral("sign-in members are [%1], not [type,token] or [type,uid,password]")
                          .arg(QString::fromUtf8(keys.join(','))));
    std::optional<qint64> uid;
    const auto token = packet.find("token");
    const auto uidIt = packet.find("uid");
    const auto password = packet.find("password");
    if (token != packet.end() && token->is_string()) {
        // Filled in by tokenState when the token is known. An unknown token leaves it 0 and valid
        // false.
        qint64 owner = 0;
        const bool valid = m_server.state().tokenState(QString::fromStdString(token->get<std::string>()), &owner)
            == FakeState::TokenState::Valid;
        const Account *account = m_server.state().account(owner);
        if (valid && !(account && account->banned))
            uid = owner;
    } else if (uidIt != packet.end() && uidIt->is_number_integer() && password != packet.end()
               && password->is_string()) {
        const Account *account = m_server.state().account(uidIt->get<qint64>());
        if (account && !account->banned && account->password == QString::fromStdString(password->get<std::string>()))
            uid = account->uid;
    }
    if (!uid) {
        // A refused sign-in on a link that was signed in before also ends the earlier one, so
        // pushes stop reaching it.
        link.uid.reset();
        note(QStringLiteral("realtime: connection %1 sign-in refused").arg(link.id));
        if (link.ws)
            link.ws->close(kBadCredentials, QStringLiteral("sign-in refused"));
        return;
    }
    link.uid = uid;
    note(QStringLiteral("realtime: connection %1 signed in as %2").arg(link.id).arg(*uid));
    emit signedIn(link.id, *uid);
    // A slot of signedIn may have closed the link, and then the answer is skipped.
    if (link.closed)
        return;
    static const QByteArray answer = R"({"type":"AUTH.LOGIN_SUCCEEDED"})";
    switch (m_signInAnswer) {
    case SignInAnswer::encrypted: sendEncrypted(link, answer); break;
    case SignInAnswer::plain: sendText(link, answer); break;
    case SignInAnswer::never: break;
    }
}

void FakeRealtime::protocolError(const RealtimeLink &link, const QString &why)
{
    const QString line = QStringLiteral("connection %1: %2").arg(link.id).arg(why);
    m_protocolErrors.append(line);
    note(QStringLiteral("realtime: protocol error on ") + line);
}

void FakeRealtime::note(const QString &line) { m_server.note(line); }

// --- Outbound ----------------------------------------------------------------------------------

bool FakeRealtime::sendText(RealtimeLink &link, const QByteArray &text)
{
    // The common gate for text frames: false means nothing was logged or sent. A frozen link
    // therefore does not count as a receiver in push.
    if (link.closed || !link.ws || link.flow != RealtimeLink::Flow::open)
        return false;
    // A text frame carries UTF-8: bytes that are not become U+FFFD, and the log shows what went.
    const QString message = QString::fromUtf8(text);
    m_frames.append({link.id, false, false, isStrictUtf8(text) ? text : message.toUtf8()});
    link.ws->sendTextMessage(message);
    return true;
}

bool FakeRealtime::sendEncrypted(RealtimeLink &link, const QByteArray &plain)
{
    if (!link.key)
        return false;
    return sendText(link, sealFrame(plain, *link.key));
}

// Returns the number of links written to, not accounts. With two connections signed in as 7 and
// one of them frozen, push(7, ...) returns 1. A negative uid matches every signed-in link.
int FakeRealtime::push(qint64 uid, const Json &packet)
{
    const QByteArray text = QByteArray::fromStdString(packet.dump());
    int sent = 0;
    for (RealtimeLink *link : m_links.values()) {
        if (link->uid && (uid < 0 || *link->uid == uid) && sendEncrypted(*link, text))
            ++sent;
    }
    return sent;
}

int FakeRealtime::pushToAll(const Json &packet) { return push(-1, packet); }

bool FakeRealtime::pushRawText(int connection, const QByteArray &text)
{
    RealtimeLink *link = live(connection);
    return link && sendText(*link, text);
}

bool FakeRealtime::pushBinary(int connection, const QByteArray &bytes)
{
    RealtimeLink *link = live(connection);
    // Binary frames bypass sendText and its UTF-8 conversion, so the same conditions are tested
    // again here.
    if (!link || !link->ws || link->flow != RealtimeLink::Flow::open)
        return false;
    m_frames.append({link->id, false, true, bytes});
    link->ws->sendBinaryMessage(bytes);
    return true;
}

bool FakeRealtime::pushPlain(int connection, const Json &packet)
{
    return pushRawText(connection, QByteArray::fromStdString(packet.dump()));
}

bool FakeRealtime::pushEncrypted(int connection, const QByteArray &plain)
{
    RealtimeLink *link = live(connection);
    return link && sendEncrypted(*link, plain);
}

// --- Faults ------------------------------------------------------------------------------------

void FakeRealtime::dropAll()
{
    // Iterates over a copy, since each abort removes its link from m_links.
    for (RealtimeLink *link : m_links.values())
        link->abort();
}

void FakeRealtime::closeAll()
{
    for (const int connection : m_links.keys())
        close(connection);
}

void FakeRealtime::close(int connection)
{
    RealtimeLink *link = live(connection);
    // A close frame could not get through a frozen or half-closed link, so those are left alone.
    if (!link || link->flow != RealtimeLink::Flow::open)
        return;
    // Before the WebSocket handshake has finished there is nothing to send a close frame on, and
    // the TCP connection is closed instead.
    if (link->ws)
        link->ws->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("server closing"));
    else
        link->client->disconnectFromHost();
}

// Applies to half-closed links too, which become frozen. The state is not undone elsewhere; such a
// link ends when it is dropped or the client leaves.
void FakeRealtime::freezeAll()
{
    for (RealtimeLink *link : m_links.values())
        link->flow = RealtimeLink::Flow::frozen;
}

void FakeRealtime::halfCloseAll()
{
    for (RealtimeLink *link : m_links.values()) {
        if (link->flow == RealtimeLink::Flow::open)
            link->halfClose();
    }
}

// --- Observing ---------------------------------------------------------------------------------

int FakeRealtime::openConnections() const { return int(m_links.size()); }

int FakeRealtime::signedInConnections(qint64 uid) const
{
    return int(std::count_if(m_links.cbegin(), m_links.cend(),
                             [uid](const RealtimeLink *link) { return link->uid && (uid < 0 || *link->uid == uid); }));
}

QList<int> FakeRealtime::connections() const
{
    QList<int> ids = m_links.keys();
    // The hash gives its keys in no fixed order; sorting ids gives the order of acceptance.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<qint64> FakeRealtime::signedInUid(int connection) const
{
    const RealtimeLink *link = live(connection);
    return link ? link->uid : std::nullopt;
}

// Answers for closed connections too, since their ids stay in the set. False can also mean that no
// bytes have arrived yet.
bool FakeRealtime::isTls(int connection) const { return m_tlsConnections.contains(connection); }

std::optional<QByteArray> FakeRealtime::sessionKey(int connection) const
{
    const RealtimeLink *link = live(connection);
    return link ? link->key : std::nullopt;
}

QList<Json> FakeRealtime::received(int connection) const
{
    QList<Json> out;
    for (const auto &[id, packet] : m_received) {
        if (connection < 0 || id == connection)
            out.append(packet);
    }
    return out;
}

// Leaves acceptedTotal, the relayed call count and the record of TLS connections as they are.
void FakeRealtime::clearLog()
{
    m_frames.clear();
    m_received.clear();
    m_protocolErrors.clear();
}

// --- Call relay ------------------------------------------------------------------------------

void FakeRealtime::enableCallRelay(CallRelay rules)
{
    // The handlers read the rules through this object, so another call changes them for running
    // connections. friends must hold a callable, as relayCall invokes it without a test. Earlier
    // invite times still count.
    m_callRelay = std::move(rules);
    for (const char *type : {"call.invite", "call.answer", "call.ice", "call.hangup"})
        onClientPacket(QString::fromLatin1(type),
                       [this](int connection, qint64 uid, const Json &packet) { relayCall(connection, uid, packet); });
}

// Checks a call packet and pushes it to every connection of the target. Each failed check ends the
// relay; only an invite is told why, while the other three types are dropped silently.
void FakeRealtime::relayCall(int connection, qint64 uid, const Json &packet)
{
    const std::string type = packet.value("type", std::string());
    const bool invite = type == "call.invite";
    const auto target = packet.find("target_uid");
    const auto callId = packet.find("call_id");
    const auto ack = [&](const char *status) {
        if (!invite)
            return;
        Json reply = Json::object();
        reply["type"] = "call.ack";
        // An invite without a call_id is answered with null in its place.
        reply["call_id"] = callId != packet.end() ? *callId : Json();
        reply["for"] = type;
        reply["status"] = status;
        if (RealtimeLink *link = m_links.value(connection))
            sendEncrypted(*link, QByteArray::fromStdString(reply.dump()));
    };
    if (callId == packet.end() || !callId->is_string() || callId->get<std::string>().empty())
        return ack("invalid_call_id");
    if (target == packet.end() || !target->is_number_integer() || target->get<qint64>() == uid)
        return ack("invalid_target");
    const qint64 to = target->get<qint64>();
    if (invite) {
        // Comes after the call_id and target checks, so a malformed invite still gets its own
        // error instead of the forced status.
        if (!m_callRelay.forcedAck.isEmpty())
            return ack(m_callRelay.forcedAck.toUtf8().constData());
        const auto payload = packet.find("payload");
        if (payload == packet.end() || !payload->is_object())
            return ack("invalid_request");
        if (!m_callRelay.friends(uid, to))
            return ack("not_friends");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A sliding window of 60 seconds shared by all senders. With a limit of 30, the 31st
        // invite inside the window is rate_limited, and a slot frees once the oldest is more than
        // 60,000 ms old.
        m_inviteTimes.removeIf([now](qint64 t) { return now - t > 60'000; });
        if (m_inviteTimes.size() >= m_callRelay.invitesPerMinute)
            return ack("rate_limited");
        // Counted before the offline test, so invites to an absent target use up the limit. Those
        // rejected earlier do not.
        m_inviteTimes.append(now);
        if (signedInConnections(to) == 0)
            return ack("offline");
    }
    // The server names the sender itself: a client cannot speak for another account.
    Json relayed = packet;
    // The members keep their order: a from_uid sent by the client is overwritten where it stands,
    // otherwise the new one goes last.
    relayed["from_uid"] = uid;
    // Counts the packet once, however many connections of the target received it.
    if (push(to, relayed) > 0)
        ++m_relayedCalls;
    ack("delivered");
}

} // namespace pm::fake
