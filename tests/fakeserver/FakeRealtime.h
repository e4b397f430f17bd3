// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fake server's realtime socket: WebSocket (ws and wss on one port) with the key exchange,
// the encrypted frames, the sign-in and PING, scripted by tests. Everything on 127.0.0.1, real
// sockets, real time. A relay sits between the client's TCP connection and the WebSocket
// servers, so a test can cut, freeze or half-close the raw link, control frames included.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QWebSocketServer;
class QWebSocket;

namespace pm::fake {

using Json = nlohmann::ordered_json;

class FakeServer;
class RealtimeLink;

/// How AUTH.LOGIN_SUCCEEDED is sent. With `never` the sign-in is still accepted (the
/// connection counts as signed in); only the answer is withheld.
enum class SignInAnswer { encrypted, plain, never };

struct RealtimeFrame { // one WebSocket frame as it crossed the wire
    int connection = 0;
    bool fromClient = false;
    bool binary = false;
    QByteArray payload; // the frame's bytes exactly
};

/// How the fake server relays call signalling (FakeRealtime::enableCallRelay).
struct CallRelayRules {
    std::function<bool(qint64 from, qint64 to)> friends = [](qint64, qint64) { return true; };
    int invitesPerMinute = 30;
    QString forcedAck; // non-empty: every invite is answered with this status and not relayed
};

class FakeRealtime : public QObject {
    Q_OBJECT
public:
    explicit FakeRealtime(FakeServer &server);
    ~FakeRealtime() override;

    // --- Scripting (defaults: a well-behaved server) ------------------------------------------
    void setSignInAnswer(SignInAnswer answer) { m_signInAnswer = answer; }
    /// Default true: {"type":"PING"} is answered with an encrypted {"type":"PONG"}.
    void setAnswerPing(bool on) { m_answerPing = on; }
    // Bad credentials (unknown uid or wrong password, a banned account, an unknown or expired
    // token) are not answered: the server closes that WebSocket with close code 4001.
    /// What the server does with a signed-in client's packets of this type (the message
    /// endpoints answer "message.plain" and "message.file"); every packet is logged either way.
    using ClientPacketHandler = std::function<void(int connection, qint64 uid, const Json &packet)>;
    void onClientPacket(const QString &type, ClientPacketHandler handler);

    /// Call signalling as the server relays it: "call.invite", "call.answer", "call.ice" and
    /// "call.hangup" go to "target_uid" with "from_uid" set to the sender; an invite is answered
    /// with a "call.ack" whose status is "delivered", or the reason it was not relayed.
    using CallRelay = CallRelayRules;
    void enableCallRelay(CallRelay rules = CallRelay());
    [[nodiscard]] int relayedCallPackets() const { return m_relayedCalls; }

    // --- Pushing (encrypted under the connection's session key, fresh IV, key order as given) -
    /// Every connection signed in as uid whose link still carries bytes; returns how many got it.
    int push(qint64 uid, const Json &packet);
    int pushToAll(const Json &packet); // every signed-in connection
    /// Any text frame as it is (bad frames); bytes that are not UTF-8 go as U+FFFD, as a
    /// WebSocket text frame must (pushBinary sends bytes as they are).
    bool pushRawText(int connection, const QByteArray &text);
    bool pushBinary(int connection, const QByteArray &bytes);
    bool pushPlain(int connection, const Json &packet); // unencrypted JSON text frame
    /// Any bytes (not JSON, not UTF-8, a JSON array ...) encrypted as one frame under the key.
    bool pushEncrypted(int connection, const QByteArray &plain);

    // --- Faults ---------------------------------------------------------------------------------
    void dropAll();             // abort every TCP connection at once (reset), no close frame
    void closeAll();            // clean WebSocket close from the server side
    void freezeAll();           // half-open link: TCP stays open, nothing passes either way
    void halfCloseAll();        // the server shuts its write side (FIN) and ignores what still comes
    void close(int connection); // clean WebSocket close of one connection
    /// While on, every new connection is cut as soon as it is taken (the socket stays down).
    void setRefusingConnections(bool on) { m_refusing = on; }

    // --- Observing ------------------------------------------------------------------------------
    [[nodiscard]] int openConnections() const;                             // live client connections now
    [[nodiscard]] int signedInConnections(qint64 uid = -1) const;          // -1: any uid
    [[nodiscard]] QList<int> connections() const;                          // ids of live connections
    [[nodiscard]] std::optional<qint64> signedInUid(int connection) const; // live ones only
    [[nodiscard]] bool isTls(int connection) const;                        // known once the client's first bytes came
    /// The connection's session key once the key exchange opened (for hand-made bad frames).
    [[nodiscard]] std::optional<QByteArray> sessionKey(int connection) const;
    /// Decrypted client packets in order (sign-in and PING included); -1: all connections.
    [[nodiscard]] QList<Json> received(int connection = -1) const;
    [[nodiscard]] const QList<RealtimeFrame> &frames() const { return m_frames; } // both ways
    /// What the server found wrong in the client's handshake or frames, "connection N: why".
    [[nodiscard]] QStringList protocolErrors() const { return m_protocolErrors; }
    [[nodiscard]] int acceptedTotal() const { return m_acceptedTotal; }
    [[nodiscard]] quint16 port() const;
    void clearLog(); // frames, received packets and protocol errors

private:
    void relayCall(int connection, qint64 uid, const Json &packet);
    CallRelay m_callRelay;
    QList<qint64> m_inviteTimes;
    int m_relayedCalls = 0;

public:
signals:
    void connectionOpened(int connection);
    void signedIn(int connection, qint64 uid);
    void packetReceived(int connection, const pm::fake::Json &packet);
    void connectionClosed(int connection);

private:
    friend class FakeServer;
    friend class RealtimeLink;

    bool listen(quint16 port);
    void stopListening();
    bool ensureBackends();
    void accept();
    void adopt(QWebSocket *socket);
    void linkClosed(RealtimeLink *link);

    void onText(RealtimeLink &link, const QByteArray &text);
    void onKeyExchange(RealtimeLink &link, const QByteArray &text);
    void onPacket(RealtimeLink &link, const Json &packet);
    void signIn(RealtimeLink &link, const Json &packet);
    bool sendEncrypted(RealtimeLink &link, const QByteArray &plain);
    bool sendText(RealtimeLink &link, const QByteArray &text);
    void protocolError(const RealtimeLink &link, const QString &why);
    void note(const QString &line);
    [[nodiscard]] RealtimeLink *live(int connection) const;

    FakeServer &m_server;
    QTcpServer *m_listener = nullptr;
    QWebSocketServer *m_plainBackend = nullptr;
    QWebSocketServer *m_tlsBackend = nullptr;
    QHash<int, RealtimeLink *> m_links;      // live connections
    QHash<quint16, RealtimeLink *> m_byPort; // relay's backend-side port -> link
    QSet<int> m_tlsConnections;              // every connection that spoke TLS, closed ones too
    SignInAnswer m_signInAnswer = SignInAnswer::encrypted;
    bool m_answerPing = true;
    bool m_refusing = false;
    int m_nextId = 1;
    int m_acceptedTotal = 0;
    QList<RealtimeFrame> m_frames;
    QList<QPair<int, Json>> m_received;
    QStringList m_protocolErrors;
    std::map<QString, ClientPacketHandler> m_packetHandlers;
};

/// The /friend/presence table: status "online", "offline" or "hidden" (any text is stored as it
/// is); an empty status removes the uid's entry.
void setPresence(FakeServer &server, qint64 uid, const QString &status);

} // namespace pm::fake
