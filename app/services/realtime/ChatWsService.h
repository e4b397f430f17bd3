// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatWsPacket.h"
#include "OneShot.h"
#include "core/Clock.h"
#include "core/JsonFwd.h"
#include "core/Service.h"
#include "models/ChatEnums.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/session/SessionScoped.h"
#include "services/api/session/SingleFlight.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <random>

class QWebSocket;

namespace pm {

/// The one realtime connection to the chat server: a WebSocket on the server's TCP port that
/// carries encrypted JSON packets both ways. Signs in, keeps the link alive, reconnects with
/// back-off, and hands every inbound packet of the signed-in account to packetReceived.
class ChatWsService : public QObject, public Service<ChatWsService>, public SessionScoped {
    Q_OBJECT
    Q_PROPERTY(int state READ stateCode NOTIFY stateChanged)
    Q_PROPERTY(bool authenticated READ isAuthenticated NOTIFY stateChanged)
    Q_PROPERTY(int reconnectAttempts READ reconnectAttempts NOTIFY reconnectAttemptsChanged)
    friend class Service<ChatWsService>;
    ChatWsService();

public:
    ~ChatWsService() override;

    enum class Candidate { authenticated, authenticationFailed, connectionFailed };

    // SessionScoped: a session connects the socket, its end disconnects it.
    [[nodiscard]] QString name() const override { return QStringLiteral("ChatWsService"); }
    void attach(const SessionContext &context) override;
    void detach() override;

    /// Single flight: a connect while one runs waits for the same answer. True when signed in.
    QCoro::Task<bool> connect();
    /// Manual stop: no automatic reconnect until the next connect.
    void disconnect();

    // Outgoing packets; each is dropped (false) while the socket is not signed in.
    bool sendTextMessage(const QString &peerUid, const QString &text, const std::optional<QString> &clientId,
                         qint64 quote);
    bool sendGroupTextMessage(qint64 gid, const QString &text, const std::optional<QString> &clientId, qint64 quote);
    bool sendFileMessage(const QString &peerUid, const QString &fileHash, const QString &clientId,
                         std::optional<qint64> durationMs, qint64 quote);
    bool sendGroupFileMessage(qint64 gid, const QString &fileHash, const QString &clientId,
                              std::optional<qint64> durationMs, qint64 quote);
    void sendMessageRead(const QString &roomKey, qint64 lastMid);
    void sendTyping(const QString &roomKey, bool started, const QString &scope = QStringLiteral("typing"),
                    std::optional<double> progress = std::nullopt);
    bool sendEncryptedPacket(const Json &packet);

    [[nodiscard]] ChatWsState state() const { return m_state; }
    [[nodiscard]] int stateCode() const { return static_cast<int>(m_state); }
    /// Signed in, and as the account of the session that stands now.
    [[nodiscard]] bool isAuthenticated() const;
    /// Reconnects scheduled in the current 60 s window (the banner shows it out of 5).
    [[nodiscard]] int reconnectAttempts() const { return m_reconnectAttempts; }
    [[nodiscard]] std::optional<qint64> socketUid() const { return m_socketUid; }
    [[nodiscard]] bool reconnectPending() const { return m_reconnectTimer->isActive(); }
    /// PONG packets and WebSocket control pongs on this connection.
    [[nodiscard]] int pongCount() const { return m_pongCount; }
    [[nodiscard]] int controlPongCount() const { return m_controlPongs; }
    /// When the last inbound frame came (monotonic clock), whatever it held.
    [[nodiscard]] std::optional<qint64> lastInboundAt() const { return m_lastInbound; }

    /// One inbound frame's text as it came off the socket (also what the fuzzer and the
    /// benchmark drive): decrypted, read and handed on.
    void receiveFrame(QByteArrayView text);
    /// For replaying frames without a socket: the key and uid a signed-in socket would hold.
    void useReplaySession(const QByteArray &sessionKey, qint64 uid);

signals:
    /// An inbound packet of the signed-in account.
    void packetReceived(const pm::ChatWsPacket &packet);
    void stateChanged();
    void reconnectAttemptsChanged();

private:
    struct SignIn {
        qint64 uid = 0;
        QString password;
        std::optional<QString> token;
    };
    enum class Answer { accepted, refused, timedOut };

    QCoro::Task<bool> connectOnce();
    QCoro::Task<Candidate> tryCandidate(QUrl url, QString base, SignIn signIn);
    QCoro::Task<QList<QUrl>> candidateUrls(QString base);
    [[nodiscard]] std::optional<SignIn> currentSignIn() const;
    [[nodiscard]] std::optional<qint64> sessionUid() const;

    void receiveBinary(const QByteArray &bytes);
    void handlePacket(Json packet);
    void completeSignIn(Answer answer);
    void onStreamError(const QString &error);
    void onStreamClosed();
    void onControlPong();

    bool sendEncrypted(const Json &packet);
    bool sendLogged(const Json &packet, const char *what);
    void teardown();
    void setState(ChatWsState state);
    void setReconnectAttempts(int attempts);

    void startHeartbeat();
    void heartbeatTick();
    void scheduleReconnect();
    void onReconnectTimer();
    void watchConnectivity();
    void onConnectivityChanged(const QList<platform::ConnectionKind> &kinds);
    [[nodiscard]] static bool hasConnectivity();
    [[nodiscard]] static qint64 monotonicNow();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<SessionContext> m_session;
    ChatWsState m_state = ChatWsState::disconnected;
    std::optional<qint64> m_socketUid;
    QWebSocket *m_channel = nullptr;
    quint64 m_channelGeneration = 0;
    QByteArray m_sessionKey;
    Timer *m_reconnectTimer;
    Timer *m_heartbeatTimer;
    bool m_reconnectIsPause = false;
    QMetaObject::Connection m_connectivity;
    bool m_stopped = false;
    bool m_connecting = false;
    quint64 m_run = 0; // the running connect's number
    int m_reconnectAttempts = 0;
    std::optional<qint64> m_reconnectWindowStart;
    std::optional<qint64> m_lastInbound;
    std::optional<qint64> m_lastControlPong;
    int m_controlPongs = 0;
    int m_pongCount = 0;
    bool m_passiveLiveness = false;
    std::optional<realtime::OneShot<bool>> m_opened;
    std::optional<realtime::OneShot<Answer>> m_signIn;
    SharedResult<bool> m_pendingConnect;
    std::minstd_rand m_jitter;
};

} // namespace pm
