// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonType.h"
#include "core/Service.h"
#include "platform/WebRtcChannel.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace pm {

class Timer;
struct ChatWsPacket;

/// The state of the current or last call.
enum class RtcCallState { idle, outgoing, incoming, connecting, connected, ended, failed };
/// Why the last call finished.
enum class RtcCallEndReason {
    hangup,
    declined,
    busy,
    noAnswer,
    offline,
    notFriends,
    rateLimited,
    invalidRequest,
    connectFailed,
    mediaFailed,
    cancelled,
    error
};

/// "mm:ss" under an hour, "h:mm:ss" from one hour on; a negative time reads "00:00".
[[nodiscard]] QString formatCallDuration(qint64 elapsedUs);

/// A completion many may wait for: the disposal of a finished call's session.
class CallCompletion {
    struct State {
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    void complete() const;
    [[nodiscard]] bool isDone() const { return m_state->done; }
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter wait() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

/// The voice and video calls of the signed-in user: one call at a time with one peer, signalled
/// through the realtime socket, its media carried by one platform session per call. It outlives a
/// change of session: the last end reason and the ICE server lists stay.
class CallService : public QObject, public Service<CallService> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int state READ stateCode NOTIFY changed)
    Q_PROPERTY(QVariant peerUid READ peerUidValue NOTIFY changed)
    Q_PROPERTY(QString callId READ callIdText NOTIFY changed)
    Q_PROPERTY(int endReason READ endReasonCode NOTIFY changed)
    Q_PROPERTY(QVariant connectedAt READ connectedAtValue NOTIFY changed)
    Q_PROPERTY(bool microphoneEnabled READ microphoneEnabled NOTIFY changed)
    Q_PROPERTY(bool cameraEnabled READ cameraEnabled NOTIFY changed)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(bool hasRemoteStream READ hasRemoteStream NOTIFY changed)
    Q_PROPERTY(QObject *localVideo READ localVideoView NOTIFY changed)
    Q_PROPERTY(QObject *remoteVideo READ remoteVideoView NOTIFY changed)
    friend class Service<CallService>;
    CallService();

public:
    ~CallService() override;
    static CallService *create(QQmlEngine *, QJSEngine *);

    using State = RtcCallState;
    using EndReason = RtcCallEndReason;
    static constexpr qint64 kNoAnswerMs = 30'000;
    static constexpr qint64 kConnectMs = 20'000;
    /// A lost "cancel" would ring forever.
    static constexpr qint64 kRingMs = 45'000;
    static constexpr int kMaxPendingCandidates = 100;

    /// Once per process: every call packet of the socket goes to handlePacket.
    void attachToSocket();
    /// Called with (caller uid, video) when an invite starts ringing.
    void setOnIncomingCall(std::function<void(qint64, bool)> hook) { m_onIncomingCall = std::move(hook); }

    /// Places an outgoing call: true when the call is under way (the page may open). The invite
    /// itself goes out once the media are ready; a failure there shows as the call's end.
    bool startCall(qint64 uid);
    /// The whole start: true when the invite was sent.
    QCoro::Task<bool> placeCall(qint64 uid);
    QCoro::Task<bool> acceptCall();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void declineCall();
    Q_INVOKABLE void hangUp();
    QCoro::Task<bool> retryCall();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void resetToIdle();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleCamera();
    /// Throws what the session throws.
    QCoro::Task<void> switchCamera(QString deviceId);
    QCoro::Task<QList<platform::CameraDevice>> listCameras();

    /// Sign-out: a running call is hung up and its media released before the socket goes.
    void endForSignOut();

    /// One received packet (the whole packet object).
    void handlePacket(const Json &packet);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int stateCode() const { return int(m_state); }
    [[nodiscard]] std::optional<qint64> peerUid() const { return m_peerUid; }
    [[nodiscard]] std::optional<qint64> lastPeerUid() const { return m_lastPeerUid; }
    [[nodiscard]] std::optional<QString> callId() const { return m_callId; }
    [[nodiscard]] std::optional<EndReason> endReason() const { return m_endReason; }
    [[nodiscard]] std::optional<QDateTime> connectedAt() const { return m_connectedAt; }
    [[nodiscard]] bool microphoneEnabled() const { return m_microphoneEnabled; }
    [[nodiscard]] bool cameraEnabled() const { return m_cameraEnabled; }
    [[nodiscard]] bool hasSession() const { return m_session != nullptr; }
    [[nodiscard]] bool hasRemoteStream() const { return m_session && m_session->hasRemoteStream(); }
    [[nodiscard]] platform::RtcSession *session() const { return m_session.get(); }
    [[nodiscard]] QObject *localVideoView() const { return m_session ? m_session->localVideo() : nullptr; }
    [[nodiscard]] QObject *remoteVideoView() const { return m_session ? m_session->remoteVideo() : nullptr; }
    [[nodiscard]] int pendingCandidateCount() const { return int(m_pendingCandidates.size()); }
    [[nodiscard]] bool teardownPending() const { return m_lastTeardown && !m_lastTeardown->isDone(); }
    /// Waits for the disposal of the last finished call's session, if one runs.
    QCoro::Task<void> waitForTeardown();

    [[nodiscard]] QString newCallId();

    /// Tests: what startCall answers instead of placing a call.
    void setStarterForTests(std::function<bool(qint64)> starter) { m_starter = std::move(starter); }
    void settleForTests();
    /// Tests: where sessions come from instead of the webrtc channel.
    using SessionFactory =
        std::function<QCoro::Task<std::unique_ptr<platform::RtcSession>>(bool video, QList<Json> iceServers)>;
    void setSessionFactoryForTests(SessionFactory factory) { m_sessionFactory = std::move(factory); }
    /// Tests: every packet the service sends, instead of the socket.
    void setPacketSinkForTests(std::function<void(const Json &)> sink) { m_packetSink = std::move(sink); }

signals:
    void changed();

private:
    [[nodiscard]] QVariant peerUidValue() const;
    [[nodiscard]] QString callIdText() const { return m_callId.value_or(QString()); }
    [[nodiscard]] int endReasonCode() const { return m_endReason ? int(*m_endReason) : -1; }
    [[nodiscard]] QVariant connectedAtValue() const;

    void onSocketPacket(const ChatWsPacket &packet);
    void handleInvite(const Json &packet);
    void handleAnswer(const Json &packet);
    void handleIce(const Json &packet);
    void handleHangup(const Json &packet);
    void handleAck(const Json &packet);
    [[nodiscard]] bool fromCurrentPeer(const Json &packet) const;
    QCoro::Task<void> applyRemote(Json payload);
    QCoro::Task<void> applyPendingCandidates();
    void onIceConnectionState(const QString &state);
    void attachSession(std::unique_ptr<platform::RtcSession> session);
    void sendHangup(const QString &reason);
    void sendPacket(const QString &type, const QString &callId, qint64 target, const char *key, Json value);
    void sendLocalCandidate(const QString &candidate, const QString &sdpMid, int sdpMLineIndex);
    void endCall(bool failed, EndReason reason);
    void clearSession();
    void cancelTimers();
    /// Disposes a session in the background; the answer completes when it is released.
    CallCompletion disposeSession(std::unique_ptr<platform::RtcSession> session);
    QCoro::Task<QList<Json>> iceServers();
    QCoro::Task<std::unique_ptr<platform::RtcSession>> createSession();
    /// Steps of a start that happen at once: false when a call runs.
    bool prepareCall(qint64 uid);
    QCoro::Task<bool> runCall(QString callId, qint64 uid);
    void notify() { emit changed(); }
    /// The media of a start or an answer failed: tell the peer and end the call, if it still runs.
    void mediaFailed(const QString &what, const QString &callId, const std::exception_ptr &failure);
    void applySwitch(QCoro::Task<void> (platform::RtcSession::*set)(bool), bool on, QString failure);

    State m_state = State::idle;
    std::optional<qint64> m_peerUid;
    std::optional<qint64> m_lastPeerUid;
    std::optional<QString> m_callId;
    std::optional<Json> m_remoteOffer;
    std::unique_ptr<platform::RtcSession> m_session;
    QList<Json> m_pendingCandidates;
    bool m_remoteDescriptionSet = false;
    bool m_microphoneEnabled = true;
    bool m_cameraEnabled = true;
    std::optional<EndReason> m_endReason;
    std::optional<QDateTime> m_connectedAt;
    Timer *m_noAnswerTimer = nullptr;
    Timer *m_connectTimer = nullptr;
    Timer *m_ringTimer = nullptr;
    std::optional<CallCompletion> m_lastTeardown;
    QMap<QString, QList<Json>> m_iceServersCache; // per server base URL
    std::function<void(qint64, bool)> m_onIncomingCall;
    bool m_attached = false;
    std::mt19937 m_random;
    std::function<bool(qint64)> m_starter;
    SessionFactory m_sessionFactory;
    std::function<void(const Json &)> m_packetSink;
    QList<CallCompletion> m_disposals; // running disposals, settled before the service goes
};

} // namespace pm
