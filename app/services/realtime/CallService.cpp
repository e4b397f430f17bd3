// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallService.h"

#include "ChatWsService.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/info/ServerInfo.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"

#include <QCoreApplication>
#include <QJSEngine>

#include <stdexcept>

namespace pm {

// Runs one call at a time as a state machine driven by call.* packets, the user's actions and the
// media session's signals. An outgoing call goes from prepareCall through runCall's offer to
// handleAnswer; an incoming one goes from handleInvite to acceptCall's answer. Both become
// connected in onIceConnectionState and finish in endCall. runCall, acceptCall and applyRemote
// share the state, call id and session with these handlers, so after a wait they check that their
// call is still the current one. Sessions are released in the background, and the next outgoing
// call waits for the last release.
QString formatCallDuration(qint64 elapsedUs)
{
    // A negative time counts as zero, and fractions are dropped: 59,999,999 µs is 59 s.
    const qint64 s = elapsedUs < 0 ? 0 : elapsedUs / 1'000'000;
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    const qint64 r = s % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Hours show only from the first full hour and are not padded: 65 s gives 01:05, 3725 s gives
    // 1:02:05.
    if (h == 0)
        return two(m) + u':' + two(r);
    return QString::number(h) + u':' + two(m) + u':' + two(r);
}

// Works once; a second call finds done set and returns. Copies of a completion share one state, so
// completing the copy held by a background task also wakes those who wait on another copy.
void CallCompletion::complete() const
{
    if (m_state->done)
        return;
    m_state->done = true;
    // The list is emptied before the first resume, so a resumed coroutine cannot change the list
    // being walked.
    for (std::coroutine_handle<> handle : std::exchange(m_state->waiters, {})) {
        // With an application, waiters resume from its event loop and not inside this call, so the
        // completing code is not re-entered. The lambda holds the shared state until its waiter
        // has run.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [handle, keep = m_state] { handle.resume(); }, Qt::QueuedConnection);
        else
            handle.resume();
    }
}

namespace {

platform::WebRtcChannel *webRtc() { return platform::channel<platform::WebRtcChannel>(platform::names::kWebRtc); }

bool isText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// Only a JSON integer counts: a missing member, the text "5" and the fraction 5.0 all give
// nothing.
std::optional<qint64> integerMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

std::optional<QString> textMember(const Json &object, const char *key)
{
    if (!isText(object, key))
        return std::nullopt;
    return QString::fromStdString(object.find(key)->get<std::string>());
}

/// An object whose "sdp" is a text: what an invite or an answer must carry.
bool hasSdp(const Json &packet)
{
    const auto payload = packet.find("payload");
    return payload != packet.end() && payload->is_object() && isText(*payload, "sdp");
}

} // namespace

CallService::CallService()
    : m_noAnswerTimer(new Timer(this)), m_connectTimer(new Timer(this)), m_ringTimer(new Timer(this)),
      m_random(std::random_device{}())
{
    // Each timer fires once per start, and each handler below checks the state again, so a timeout
    // that belongs to a phase already left does nothing.
    for (Timer *timer : {m_noAnswerTimer, m_connectTimer, m_ringTimer})
        timer->setSingleShot(true);
    connect(m_noAnswerTimer, &Timer::timeout, this, [this] {
        if (m_state != State::outgoing)
            return;
        // The packet must go out before endCall, which clears the call id and the peer that
        // sendHangup needs. The same order holds wherever the two are paired.
        sendHangup(QStringLiteral("cancel"));
        endCall(true, EndReason::noAnswer);
    });
    connect(m_connectTimer, &Timer::timeout, this, [this] {
        if (m_state != State::connecting)
            return;
        sendHangup(QStringLiteral("error"));
        endCall(true, EndReason::connectFailed);
    });
    // Ringing that runs out ends the call on this side only; no packet is sent to the caller.
    connect(m_ringTimer, &Timer::timeout, this, [this] {
        if (m_state == State::incoming)
            endCall(false, EndReason::cancelled);
    });
}

CallService::~CallService()
{
    if (m_session) {
        // Signals are cut first, so a session that is closing cannot call into a service under
        // destruction.
        m_session->disconnect(this);
        // The platform session outlives the service only as long as its release takes.
        platform::RtcSession *session = m_session.release();
        // The lambda captures nothing on purpose: arguments are copied into the coroutine's frame,
        // while captures would be gone with the temporary lambda after the first suspension. The
        // other detached lambdas here follow the same rule.
        runDetached(
            [](platform::RtcSession *s) -> QCoro::Task<void> {
                co_await s->dispose();
                s->deleteLater();
            }(session),
            QStringLiteral("CallService.dispose"));
    }
}

CallService *CallService::create(QQmlEngine *, QJSEngine *)
{
    CallService *service = &instance();
    // Without this the QML engine could take ownership of the shared instance and delete it.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

void CallService::settleForTests()
{
    if (m_session) {
        m_session->disconnect(this);
        m_disposals.append(disposeSession(std::move(m_session)));
    }
    cancelTimers();
    m_ringTimer->stop();
    // Let the background disposals finish so nothing resumes into a freed service.
    for (int turn = 0; turn < 1000; ++turn) {
        // The turns are bounded, so a disposal that never completes cannot hang the caller. Events
        // have to be processed meanwhile because the disposals resume through the event loop.
        bool pending = false;
        for (const CallCompletion &d : m_disposals)
            pending = pending || !d.isDone();
        if (!pending)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// No peer becomes an invalid QVariant, which keeps it apart from a uid of 0.
QVariant CallService::peerUidValue() const { return m_peerUid ? QVariant(*m_peerUid) : QVariant(); }

QVariant CallService::connectedAtValue() const { return m_connectedAt ? QVariant(*m_connectedAt) : QVariant(); }

// --- Socket ------------------------------------------------------------------------------------

void CallService::attachToSocket()
{
    // A second connection would handle each packet twice.
    if (m_attached)
        return;
    m_attached = true;
    connect(&ChatWsService::instance(), &ChatWsService::packetReceived, this, &CallService::onSocketPacket);
}

void CallService::onSocketPacket(const ChatWsPacket &packet)
{
    if (packet.type.startsWith(QLatin1String("call.")))
        handlePacket(packet.data);
}

void CallService::handlePacket(const Json &packet)
{
    if (!packet.is_object())
        return;
    // The body's own type selects the handler. A type that matches none of the branches is
    // ignored.
    const std::optional<QString> type = textMember(packet, "type");
    if (!type)
        return;
    if (*type == QLatin1String("call.invite"))
        handleInvite(packet);
    else if (*type == QLatin1String("call.answer"))
        handleAnswer(packet);
    else if (*type == QLatin1String("call.ice"))
        handleIce(packet);
    else if (*type == QLatin1String("call.hangup"))
        handleHangup(packet);
    else if (*type == QLatin1String("call.ack"))
        handleAck(packet);
}

// Both the sender and the call id must match, so a late packet from an earlier call with the same
// peer is ignored. The first two tests matter: without a call, an empty optional on each side
// would compare equal and a packet lacking the fields would pass.
bool CallService::fromCurrentPeer(const Json &packet) const
{
    return m_peerUid && m_callId && integerMember(packet, "from_uid") == m_peerUid
        && textMember(packet, "call_id") == m_callId;
}

void CallService::handleInvite(const Json &packet)
{
    const std::optional<qint64> from = integerMember(packet, "from_uid");
    const std::optional<QString> id = textMember(packet, "call_id");
    if (!from || !id)
        return;
    // An invite without a usable offer could never be answered, so it is turned down at once,
    // whatever the state of the current call.
    if (!hasSdp(packet)) {
        sendPacket(QStringLiteral("call.hangup"), *id, *from, "reason", "cancel");
        return;
    }
    // A finished call is over: the next invite rings instead of getting a silent "busy".
    if (m_state == State::ended || m_state == State::failed)
        resetToIdle();
    // The reply carries the new invite's id and sender, so the call in progress is left untouched.
    if (m_state != State::idle) {
        sendPacket(QStringLiteral("call.hangup"), *id, *from, "reason", "busy");
        return;
    }
    m_state = State::incoming;
    m_peerUid = *from;
    m_lastPeerUid = *from;
    m_callId = *id;
    // The offer is only kept here; the media session is not created until acceptCall. hasSdp has
    // already shown that the payload exists, so the iterator may be dereferenced.
    m_remoteOffer = *packet.find("payload");
    m_endReason.reset();
    m_microphoneEnabled = true;
    m_cameraEnabled = true;
    m_ringTimer->start(kRingMs);
    notify();
    // Runs last, when the state is complete, so the callback can already act on the call.
    if (m_onIncomingCall)
        m_onIncomingCall(*from, true);
}

void CallService::handleAnswer(const Json &packet)
{
    // The first answer moves the state on to connecting, so a repeated one stops here and cannot
    // apply a second description.
    if (m_state != State::outgoing || !fromCurrentPeer(packet))
        return;
    if (!hasSdp(packet)) {
        endCall(true, EndReason::invalidRequest);
        return;
    }
    m_noAnswerTimer->stop();
    m_state = State::connecting;
    notify();
    // From here the connect timer replaces the no-answer timer and runs until the ICE state
    // reports a connection.
    m_connectTimer->start(kConnectMs);
    runDetached(applyRemote(*packet.find("payload")), QStringLiteral("CallService._applyRemote"));
}

// Applies the peer's answer to the session, then the candidates that came too early. The payload
// is taken by value because the coroutine can outlive the packet it came from.
QCoro::Task<void> CallService::applyRemote(Json payload)
{
    if (!m_session)
        co_return;
    QPointer self(this);
    const QString callId = m_callId.value_or(QString());
    platform::RtcSession *session = m_session.get();
    std::exception_ptr failure;
    try {
        co_await session->setRemoteDescription(std::move(payload));
    } catch (...) {
        failure = std::current_exception();
    }
    // The call may have ended during the wait. Comparing both the session and the id keeps the
    // failure of an old session from ending a newer call.
    if (!self || m_session.get() != session || m_callId != callId)
        co_return;
    if (failure) {
        appLogger().error(QStringLiteral("CallService._applyRemote failed"), describeFailure(failure));
        sendHangup(QStringLiteral("error"));
        endCall(true, EndReason::connectFailed);
        co_return;
    }
    // Set only after the description is applied: until then handleIce queues candidates, because a
    // WebRTC session cannot take them earlier.
    m_remoteDescriptionSet = true;
    co_await applyPendingCandidates();
}

QCoro::Task<void> CallService::applyPendingCandidates()
{
    // The loop tests self first, before reading members, because the service can be destroyed
    // while a candidate is being applied.
    QPointer self(this);
    platform::RtcSession *session = m_session.get();
    // Candidates that come while these are applied join the end of the list, so order holds.
    while (self && session && m_session.get() == session && !m_pendingCandidates.isEmpty()) {
        Json candidate = m_pendingCandidates.takeFirst();
        try {
            co_await session->addRemoteCandidate(std::move(candidate));
        } catch (...) {
            // One candidate that does not apply leaves the others.
        }
    }
}

void CallService::handleIce(const Json &packet)
{
    if (!fromCurrentPeer(packet))
        return;
    const auto candidate = packet.find("candidate");
    if (candidate == packet.end() || !candidate->is_object())
        return;
    // A candidate goes straight to the session only when the remote description is set and nothing
    // is queued before it. While an incoming call rings there is no session at all, so its
    // candidates collect here until acceptCall.
    if (!m_session || !m_remoteDescriptionSet || !m_pendingCandidates.isEmpty()) {
        // The cap bounds how much memory one peer can fill before the call is set up.
        if (m_pendingCandidates.size() >= kMaxPendingCandidates) {
            appLogger().warning(QStringLiteral("CallService.handleIce: too many early candidates; one dropped"));
            return;
        }
        m_pendingCandidates.append(*candidate);
        return;
    }
    // A failure here is swallowed, since another candidate may still connect the call. The
    // QPointer covers a session deleted before the task runs.
    runDetached(
        [](QPointer<platform::RtcSession> session, Json c) -> QCoro::Task<void> {
            if (!session)
                co_return;
            try {
                co_await session->addRemoteCandidate(std::move(c));
            } catch (...) {}
        }(QPointer(m_session.get()), *candidate),
        QStringLiteral("CallService.handleIce"));
}

// Turns the peer's reason into an outcome: declined, busy and error end as failed, while cancel
// and any other or missing reason end as ended. Nothing is sent back, as the peer has already
// left.
void CallService::handleHangup(const Json &packet)
{
    if (!fromCurrentPeer(packet) || m_state == State::idle)
        return;
    const QString reason = textMember(packet, "reason").value_or(QString());
    if (reason == QLatin1String("decline"))
        endCall(true, EndReason::declined);
    else if (reason == QLatin1String("busy"))
        endCall(true, EndReason::busy);
    else if (reason == QLatin1String("cancel"))
        endCall(false, EndReason::cancelled);
    else if (reason == QLatin1String("error"))
        endCall(true, EndReason::error);
    else
        endCall(false, EndReason::hangup);
}

// Handles the server's verdict on our own invite. It is matched by call id and by the packet type
// it acknowledges, without looking at a sender. A status not listed below leaves the call waiting
// for an answer or for the no-answer timer.
void CallService::handleAck(const Json &packet)
{
    if (m_state != State::outgoing || !m_callId || textMember(packet, "call_id") != m_callId
        || textMember(packet, "for") != QStringLiteral("call.invite"))
        return;
    const QString status = textMember(packet, "status").value_or(QString());
    if (status == QLatin1String("offline"))
        endCall(true, EndReason::offline);
    else if (status == QLatin1String("not_friends"))
        endCall(true, EndReason::notFriends);
    else if (status == QLatin1String("rate_limited"))
        endCall(true, EndReason::rateLimited);
    else if (status == QLatin1String("invalid_target") || status == QLatin1String("invalid_call_id")
             || status == QLatin1String("invalid_request"))
        endCall(true, EndReason::invalidRequest);
}

// --- Starting and answering ------------------------------------------------------------------

QString CallService::newCallId()
{
    // The id joins the time in milliseconds, the own uid and a random number: time 1000, uid 42
    // and pick 7 give "1000-42-7". Without a uid the middle part is "u".
    const std::optional<qint64> uid = AuthState::exists() ? AuthState::instance().uid() : std::nullopt;
    std::uniform_int_distribution<qint64> pick(0, 2147483646);
    return QString::number(nowMs()) + u'-' + (uid ? QString::number(*uid) : QStringLiteral("u")) + u'-'
        + QString::number(pick(m_random));
}

// Claims the single call slot before any media work starts. A finished call is cleared first; a
// call still in progress makes this return false and change nothing.
bool CallService::prepareCall(qint64 uid)
{
    if (m_state == State::ended || m_state == State::failed)
        resetToIdle();
    if (m_state != State::idle)
        return false;
    clearSession();
    m_state = State::outgoing;
    m_peerUid = uid;
    // Kept apart from m_peerUid because endCall and resetToIdle clear that one, and a retry still
    // has to know whom to call.
    m_lastPeerUid = uid;
    m_callId = newCallId();
    m_microphoneEnabled = true;
    m_cameraEnabled = true;
    m_endReason.reset();
    notify();
    // Also covers the media set-up.
    m_noAnswerTimer->start(kNoAnswerMs);
    return true;
}

// True means that the call has begun, not that the invite was sent; placeCall waits for that. A
// starter, when set, replaces the whole path including the state change.
bool CallService::startCall(qint64 uid)
{
    if (m_starter)
        return m_starter(uid);
    if (!prepareCall(uid))
        return false;
    runDetached(runCall(*m_callId, uid), QStringLiteral("CallService.startCall"));
    return true;
}

QCoro::Task<bool> CallService::placeCall(qint64 uid)
{
    if (!prepareCall(uid))
        co_return false;
    const bool sent = co_await runCall(*m_callId, uid);
    co_return sent;
}

QCoro::Task<void> CallService::waitForTeardown()
{
    if (m_lastTeardown) {
        // A copy is awaited because the member can be replaced or reset during the wait.
        const CallCompletion teardown = *m_lastTeardown;
        co_await teardown.wait();
    }
}

// Sends the invite of a call already claimed by prepareCall, and gives true only once the packet
// was handed over. The id is a copy, so it still names this call after the member has changed.
QCoro::Task<bool> CallService::runCall(QString callId, qint64 uid)
{
    QPointer self(this);
    // The previous session has to finish its release before a new one is created. The no-answer
    // timer is already running, so this wait counts against it.
    if (m_lastTeardown) {
        const CallCompletion teardown = *m_lastTeardown;
        co_await teardown.wait();
        if (!self)
            co_return false;
        // Another teardown may have been stored during the wait; it is kept unless it is done too.
        if (m_lastTeardown && m_lastTeardown->isDone())
            m_lastTeardown.reset();
    }
    // self is tested first so that members of a destroyed service are not read. The id test
    // catches a call that was cancelled and dialled again during a wait, when the state is
    // outgoing once more.
    const auto movedOn = [&] { return !self || m_state != State::outgoing || m_callId != callId; };
    if (movedOn())
        co_return false;
    std::exception_ptr failure;
    try {
        std::unique_ptr<platform::RtcSession> session = co_await createSession();
        if (movedOn()) {
            const CallCompletion released = disposeSession(std::move(session));
            co_await released.wait();
            co_return false;
        }
        attachSession(std::move(session));
        platform::RtcSession *current = m_session.get();
        Json offer = co_await current->createOffer();
        // If the call ended while the offer was being made, its session has been moved away, and
        // no invite may go out for it.
        if (movedOn() || m_session.get() != current)
            co_return false;
        sendPacket(QStringLiteral("call.invite"), callId, uid, "payload", std::move(offer));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        mediaFailed(QStringLiteral("CallService.startCall failed"), callId, failure);
    co_return false;
}

// Answers the ringing call. True means that the answer was sent; the connection itself is reported
// later through onIceConnectionState.
QCoro::Task<bool> CallService::acceptCall()
{
    if (m_state != State::incoming)
        co_return false;
    if (!m_remoteOffer) {
        endCall(true, EndReason::error);
        co_return false;
    }
    QPointer self(this);
    cancelTimers();
    m_ringTimer->stop();
    m_state = State::connecting;
    notify();
    // Started before the session is created, so on this side the limit covers the media set-up as
    // well.
    m_connectTimer->start(kConnectMs);
    const QString callId = *m_callId;
    const auto movedOn = [&] { return !self || m_state != State::connecting || m_callId != callId; };
    std::exception_ptr failure;
    try {
        std::unique_ptr<platform::RtcSession> session = co_await createSession();
        if (movedOn()) {
            const CallCompletion released = disposeSession(std::move(session));
            co_await released.wait();
            co_return false;
        }
        attachSession(std::move(session));
        platform::RtcSession *current = m_session.get();
        // The order is fixed: the caller's offer first, then the candidates gathered while
        // ringing, then the answer, which can only be made from an applied offer.
        co_await current->setRemoteDescription(m_remoteOffer.value_or(Json::object()));
        if (movedOn() || m_session.get() != current)
            co_return false;
        m_remoteDescriptionSet = true;
        co_await applyPendingCandidates();
        if (movedOn() || m_session.get() != current)
            co_return false;
        Json answer = co_await current->createAnswer();
        if (movedOn() || m_session.get() != current)
            co_return false;
        // The peer is present here because it is set and cleared together with the call id, which
        // has just been checked.
        sendPacket(QStringLiteral("call.answer"), callId, *m_peerUid, "payload", std::move(answer));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        mediaFailed(QStringLiteral("CallService.acceptCall failed"), callId, failure);
    co_return false;
}

void CallService::mediaFailed(const QString &what, const QString &callId, const std::exception_ptr &failure)
{
    // Logged before the id check, so the failure is on record even when its call is over.
    appLogger().error(what, describeFailure(failure));
    if (m_callId != callId)
        return; // that call is over already
    sendHangup(QStringLiteral("error"));
    endCall(true, EndReason::mediaFailed);
}

void CallService::accept() { runDetached(acceptCall(), QStringLiteral("CallService.acceptCall")); }

// A missing or unavailable media service is reported by throwing. The exception lands in the catch
// blocks of runCall and acceptCall, which end the call as mediaFailed.
QCoro::Task<std::unique_ptr<platform::RtcSession>> CallService::createSession()
{
    if (m_sessionFactory) {
        QPointer self(this);
        const QList<Json> servers = co_await iceServers();
        if (!self)
            throw std::runtime_error("the call service went away");
        std::unique_ptr<platform::RtcSession> made = co_await m_sessionFactory(true, servers);
        co_return made;
    }
    platform::WebRtcChannel *channel = webRtc();
    if (!channel || !channel->isAvailable())
        throw std::runtime_error(channel ? channel->unavailableReason().toStdString()
                                         : std::string("no camera and microphone service"));
    // The channel can be destroyed while the server list is fetched, so it is held by a guarded
    // pointer and tested again.
    QPointer guard(channel);
    const QList<Json> servers = co_await iceServers();
    if (!guard)
        throw std::runtime_error("the camera and microphone service went away");
    std::unique_ptr<platform::RtcSession> session = co_await guard->createSession(true, servers);
    co_return session;
}

// Gives an empty list when nobody is signed in, when the fetch fails or when the server names
// none, so the call can go on without them.
QCoro::Task<QList<Json>> CallService::iceServers()
{
    const std::optional<SessionContext> context = AuthState::exists() ? AuthState::instance().sessionContext()
                                                                      : std::nullopt;
    if (!context)
        co_return QList<Json>();
    const QString base = context->baseUrl;
    if (const auto cached = m_iceServersCache.constFind(base); cached != m_iceServersCache.cend())
        co_return QList<Json>(*cached);
    QPointer self(this);
    std::optional<ServerInfo> info;
    try {
        info = co_await api::fetchServerInfo(base);
    } catch (...) {
        appLogger().warning(QStringLiteral("Failed to fetch ICE servers; using local defaults"));
        co_return QList<Json>();
    }
    if (!self || !info || info->ice_servers.isEmpty())
        co_return QList<Json>();
    // Only a list with entries is stored, by base URL, so a failed or empty fetch is tried again
    // at the next call.
    m_iceServersCache.insert(base, info->ice_servers);
    co_return QList<Json>(info->ice_servers);
}

void CallService::attachSession(std::unique_ptr<platform::RtcSession> session)
{
    m_session = std::move(session);
    // Candidates that arrive from now on are queued until the description is set. The queue itself
    // must not be cleared here: for an incoming call it already holds those received while
    // ringing.
    m_remoteDescriptionSet = false;
    platform::RtcSession *s = m_session.get();
    // Connected before the caller asks for an offer or an answer, so the local candidates that
    // follow are not missed.
    connect(s, &platform::RtcSession::iceCandidate, this, &CallService::sendLocalCandidate);
    connect(s, &platform::RtcSession::iceStateChanged, this, &CallService::onIceConnectionState);
    connect(s, &platform::RtcSession::remoteStreamAdded, this, &CallService::notify);
    notify();
}

// Other states, such as "disconnected", are ignored, because ICE can recover from them by itself.
void CallService::onIceConnectionState(const QString &state)
{
    if (state == QLatin1String("connected") || state == QLatin1String("completed")) {
        m_connectTimer->stop();
        // "completed" often follows "connected"; the second report finds the call connected
        // already and stops here.
        if (m_state != State::connecting)
            return;
        m_state = State::connected;
        // The start time is set once and survives endCall, so a finished call can still show its
        // duration. resetToIdle and clearSession remove it.
        if (!m_connectedAt)
            m_connectedAt = QDateTime::fromMSecsSinceEpoch(nowMs());
        notify();
    } else if (state == QLatin1String("failed")) {
        if (m_state != State::connecting && m_state != State::connected)
            return;
        sendHangup(QStringLiteral("error"));
        endCall(true, EndReason::connectFailed);
    }
}

// --- Ending ------------------------------------------------------------------------------------

void CallService::hangUp()
{
    // The reason tells the peer what happened: decline for a call that was ringing here, cancel
    // for one not yet answered, hangup once it is connecting or connected.
    switch (m_state) {
    case State::idle:
    case State::ended:
    case State::failed: return;
    case State::incoming: sendHangup(QStringLiteral("decline")); break;
    case State::outgoing: sendHangup(QStringLiteral("cancel")); break;
    default: sendHangup(QStringLiteral("hangup"));
    }
    endCall(false, EndReason::hangup);
}

// Acts only while the call rings, unlike hangUp, so a late press cannot end a call that was
// already accepted.
void CallService::declineCall()
{
    if (m_state != State::incoming)
        return;
    sendHangup(QStringLiteral("decline"));
    endCall(false, EndReason::hangup);
}

void CallService::endForSignOut()
{
    hangUp();
    // The session's release (devices closed, pipeline stopped) runs its blocking part at once.
}

// Moves a call to its final state, failed or ended. A second end is ignored, so the first reason
// stands, for instance when the peer's hang-up crosses our own.
void CallService::endCall(bool failed, EndReason reason)
{
    if (m_state == State::ended || m_state == State::failed)
        return;
    cancelTimers();
    m_ringTimer->stop();
    // Taking the session out of the member is what tells the waiting coroutines that their call is
    // over. Its signals are cut so that closing it does not come back as a new ICE failure.
    std::unique_ptr<platform::RtcSession> session = std::move(m_session);
    if (session)
        session->disconnect(this);
    if (m_peerUid)
        m_lastPeerUid = m_peerUid;
    m_state = failed ? State::failed : State::ended;
    m_endReason = reason;
    m_peerUid.reset();
    m_callId.reset();
    m_remoteOffer.reset();
    m_pendingCandidates.clear();
    m_remoteDescriptionSet = false;
    notify();
    if (session)
        m_lastTeardown = disposeSession(std::move(session));
}

// Leaves only a finished state. During a running call it does nothing, so the session and the
// timers in use are not orphaned.
void CallService::resetToIdle()
{
    if (m_state != State::ended && m_state != State::failed)
        return;
    m_state = State::idle;
    m_peerUid.reset();
    m_callId.reset();
    m_remoteOffer.reset();
    m_pendingCandidates.clear();
    m_remoteDescriptionSet = false;
    m_endReason.reset();
    m_connectedAt.reset();
    notify();
}

QCoro::Task<bool> CallService::retryCall()
{
    if (!m_lastPeerUid)
        co_return false;
    resetToIdle();
    // Gives false when another call is in progress, since resetToIdle leaves such a call alone.
    const bool sent = co_await placeCall(*m_lastPeerUid);
    co_return sent;
}

// The same redial without waiting for the invite; it goes through startCall and so also through a
// starter when one is set.
void CallService::retry()
{
    if (!m_lastPeerUid)
        return;
    resetToIdle();
    startCall(*m_lastPeerUid);
}

// Drops what an earlier call left behind but leaves the state, peer and call id alone; prepareCall
// sets those right after.
void CallService::clearSession()
{
    cancelTimers();
    m_ringTimer->stop();
    m_connectedAt.reset();
    m_remoteOffer.reset();
    m_pendingCandidates.clear();
    m_remoteDescriptionSet = false;
    if (m_session) {
        m_session->disconnect(this);
        m_lastTeardown = disposeSession(std::move(m_session));
    }
}

// The ring timer is not included, so callers that also have to end the ringing stop it themselves.
void CallService::cancelTimers()
{
    m_noAnswerTimer->stop();
    m_connectTimer->stop();
}

// Takes ownership and releases the session in the background. The returned completion is also
// completed when dispose() throws, so a call waiting on it is not blocked by a failed release. A
// null session gives one that is already done.
CallCompletion CallService::disposeSession(std::unique_ptr<platform::RtcSession> session)
{
    CallCompletion done;
    if (!session) {
        done.complete();
        return done;
    }
    session->disconnect(this);
    runDetached(
        [](std::unique_ptr<platform::RtcSession> s, CallCompletion completion) -> QCoro::Task<void> {
            try {
                co_await s->dispose();
            } catch (...) {
                // A disposal never fails outward.
            }
            // deleteLater puts the deletion off to the event loop, because the session's own code
            // may still be on the stack when this coroutine resumes.
            s.release()->deleteLater();
            completion.complete();
        }(std::move(session), done),
        QStringLiteral("CallService.dispose"));
    // Finished entries are removed at each disposal, so the list does not grow from call to call.
    m_disposals.removeIf([](const CallCompletion &d) { return d.isDone(); });
    m_disposals.append(done);
    return done;
}

// --- Sending -----------------------------------------------------------------------------------

void CallService::sendPacket(const QString &type, const QString &callId, qint64 target, const char *key, Json value)
{
    Json packet = Json::object();
    packet["type"] = type.toStdString();
    packet["call_id"] = callId.toStdString();
    packet["target_uid"] = target;
    // The key names the one field that differs between packet types: payload, reason or candidate.
    packet[key] = std::move(value);
    // A sink, when set, receives the packet in place of the socket.
    if (m_packetSink) {
        m_packetSink(packet);
        return;
    }
    // Dropped while the socket is not signed in; an unanswered invite ends by its timer.
    ChatWsService::instance().sendEncryptedPacket(packet);
}

void CallService::sendHangup(const QString &reason)
{
    if (!m_callId || !m_peerUid)
        return;
    sendPacket(QStringLiteral("call.hangup"), *m_callId, *m_peerUid, "reason", reason.toStdString());
}

void CallService::sendLocalCandidate(const QString &candidate, const QString &sdpMid, int sdpMLineIndex)
{
    // The session can still find candidates when the call is over; with no call id and peer there
    // is nobody to send them to.
    if (m_state == State::idle || m_state == State::ended || m_state == State::failed || !m_callId || !m_peerUid)
        return;
    Json c = Json::object();
    c["candidate"] = candidate.toStdString();
    // A null mid and a negative index are sent as JSON null. An index of 0 is a real media line
    // and is sent as a number.
    c["sdpMid"] = sdpMid.isNull() ? Json() : Json(sdpMid.toStdString());
    c["sdpMLineIndex"] = sdpMLineIndex < 0 ? Json() : Json(sdpMLineIndex);
    sendPacket(QStringLiteral("call.ice"), *m_callId, *m_peerUid, "candidate", std::move(c));
}

// --- Media switches ----------------------------------------------------------------------------

void CallService::toggleMute()
{
    // Without a session the flag does not flip, so a call that is still ringing here cannot be
    // muted in advance.
    if (!m_session)
        return;
    m_microphoneEnabled = !m_microphoneEnabled;
    applySwitch(&platform::RtcSession::setMicrophoneEnabled, m_microphoneEnabled,
                QStringLiteral("CallService.toggleMute failed"));
}

void CallService::toggleCamera()
{
    if (!m_session)
        return;
    m_cameraEnabled = !m_cameraEnabled;
    applySwitch(&platform::RtcSession::setCameraEnabled, m_cameraEnabled,
                QStringLiteral("CallService.toggleCamera failed"));
}

// Shared by both switches: set points to the session method to call. The work runs detached, so
// notify below reports the new flag without waiting for the device.
void CallService::applySwitch(QCoro::Task<void> (platform::RtcSession::*set)(bool), bool on, QString failure)
{
    runDetached(
        [](QPointer<platform::RtcSession> s, QCoro::Task<void> (platform::RtcSession::*apply)(bool), bool value,
           QString what) -> QCoro::Task<void> {
            if (!s)
                co_return;
            try {
                co_await ((*s).*apply)(value);
            } catch (...) {
                // The flag stays flipped: the button shows what was asked for.
                appLogger().error(what, currentFailureText());
            }
        }(QPointer(m_session.get()), set, on, std::move(failure)),
        QStringLiteral("CallService.applySwitch"));
    notify();
}

QCoro::Task<void> CallService::switchCamera(QString deviceId)
{
    if (!m_session)
        co_return;
    QPointer<platform::RtcSession> session(m_session.get());
    try {
        co_await session->switchCamera(std::move(deviceId));
    } catch (...) {
        // Unlike the two switches, a failure is passed on after logging, so the caller learns that
        // the camera did not change.
        appLogger().error(QStringLiteral("CallService.switchCamera failed"), currentFailureText());
        throw;
    }
}

QCoro::Task<QList<platform::CameraDevice>> CallService::listCameras()
{
    platform::WebRtcChannel *channel = webRtc();
    // Cameras are listed only during a call with a session; otherwise the list is empty, not an
    // error.
    if (!m_session || !channel || !channel->isAvailable())
        co_return QList<platform::CameraDevice>();
    const QList<platform::CameraDevice> cameras = co_await channel->listVideoInputs();
    co_return cameras;
}

} // namespace pm
