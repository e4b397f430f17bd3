// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatWsService.h"

#include "RealtimeFrames.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/ClientIdentity.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/RsaKeyTrustService.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWebSocket>

#include <algorithm>

namespace pm {

namespace {

// Keeps one signed-in WebSocket to the chat server. connect() shares a single run of
// connectOnce(), which walks the candidate URLs until tryCandidate() has opened a socket, sent the
// session key and got a sign-in answer. Socket callbacks feed receiveFrame(), which emits the
// account's packets, and settle the one-shots the coroutines wait on. teardown() is the common way
// down, and scheduleReconnect() leads back to connect() through a timer. Other code can run during
// a co_await, so the coroutines compare m_alive, m_run and m_channelGeneration before they rely on
// members again.
Logger &log() { return appLogger(); }

QString upperScheme(const QUrl &url) { return url.scheme().toUpper(); }

/// Whether one certificate name (a DNS name, perhaps "*.domain") names host: a wildcard stands
/// for exactly one whole label.
bool nameCoversHost(QString name, const QString &host)
{
    // The caller passes host in lower case already. A fully qualified name may end in a dot, so
    // "chat.example.com." is compared as "chat.example.com".
    name = name.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        return false;
    if (!name.startsWith(QLatin1String("*.")))
        return name == host;
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    // For "*.example.com" and "chat.example.com", dot is 4 and both tails are ".example.com", so
    // they match; "a.chat.example.com" leaves ".chat.example.com" and does not. Asking for two
    // dots in the name keeps "*.com" from covering a whole top-level domain.
    return dot > 0 && name.count(QLatin1Char('.')) >= 2 && host.mid(dot) == name.mid(1);
}

/// Whether the certificate was issued for host, as a TLS client checks it: its DNS names, or its
/// common name when it has none.
bool certificateNamesHost(const QSslCertificate &certificate, QString host)
{
    host = host.toLower();
    const auto names = certificate.subjectAlternativeNames();
    const QStringList dns = names.values(QSsl::DnsEntry);
    // The common name counts only when there are no alternative names of any kind. A certificate
    // that lists just an IP entry gives an empty dns list, so no host matches it.
    const QStringList candidates = names.isEmpty() ? certificate.subjectInfo(QSslCertificate::CommonName) : dns;
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const QString &name) { return nameCoversHost(name, host); });
}

} // namespace

ChatWsService::ChatWsService()
    : m_reconnectTimer(new Timer(this)), m_heartbeatTimer(new Timer(this)), m_jitter(std::random_device{}())
{
    // Single shot, so isActive() tells scheduleReconnect() whether a retry is still pending.
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &Timer::timeout, this, &ChatWsService::onReconnectTimer);
    m_heartbeatTimer->setInterval(realtime::kHeartbeatMs);
    QObject::connect(m_heartbeatTimer, &Timer::timeout, this, &ChatWsService::heartbeatTick);
}

// The flag goes false before teardown(): suspended coroutines share it through their own pointer
// copy, and teardown() then leaves out the state signal.
ChatWsService::~ChatWsService()
{
    *m_alive = false;
    m_stopped = true;
    // Answers every wait of a running connect, which then ends without touching this object.
    teardown();
}

// --- Session ---------------------------------------------------------------------------------

void ChatWsService::attach(const SessionContext &context)
{
    // Set before the run starts, because connectOnce() reads the uid and base URL from it.
    m_session = context;
    runDetached(connect(), QStringLiteral("ChatWsService.connect"));
}

void ChatWsService::detach()
{
    disconnect();
    m_session.reset();
}

std::optional<qint64> ChatWsService::sessionUid() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->uid;
}

bool ChatWsService::isAuthenticated() const
{
    // The state alone is not enough. The socket's uid must be set, as two empty optionals would
    // compare equal, and it must match the session: a socket signed in as uid 7 sends nothing once
    // the session is uid 8.
    return m_state == ChatWsState::authenticated && m_socketUid && m_socketUid == sessionUid();
}

// Collects what one sign-in needs, or nullopt when AuthState holds another uid than the session,
// or when there is neither a JWT nor a non-empty password. With a token the password may be
// missing and is then passed on as an empty string.
std::optional<ChatWsService::SignIn> ChatWsService::currentSignIn() const
{
    const std::optional<qint64> uid = sessionUid();
    const AuthState &auth = AuthState::instance();
    if (!uid || auth.uid() != uid)
        return std::nullopt;
    SignIn in;
    in.uid = *uid;
    const SessionCredentials &credentials = auth.credentials();
    if (credentials.mode == PmAuthMode::jwt && credentials.token)
        in.token = credentials.token;
    const std::optional<QString> password = auth.password();
    if (!in.token && (!password || password->isEmpty()))
        return std::nullopt;
    in.password = password.value_or(QString());
    return in;
}

// --- Connecting ------------------------------------------------------------------------------

QCoro::Task<bool> ChatWsService::connect()
{
    // Copied into the coroutine, since this object may be gone when the wait ends; the copy can
    // still be asked then.
    auto alive = m_alive;
    if (!m_pendingConnect.isSet() || m_pendingConnect.isSettled())
        m_pendingConnect = SharedResult<bool>::start([this] { return connectOnce(); }, false);
    const SharedResult<bool> running = m_pendingConnect;
    const bool ok = co_await running.wait();
    // Empties the slot only if it still holds the run awaited here. A disconnect() may have
    // cleared it meanwhile and a later connect() filled it with a new run.
    if (*alive && m_pendingConnect.sameAs(running))
        m_pendingConnect = {};
    co_return ok;
}

QCoro::Task<bool> ChatWsService::connectOnce()
{
    auto alive = m_alive;
    const std::optional<SignIn> first = currentSignIn();
    if (!first)
        co_return false;
    if (!hasConnectivity()) {
        log().info(QStringLiteral("ChatWsService connect refused: no network connectivity"));
        setState(ChatWsState::disconnected);
        scheduleReconnect();
        co_return false;
    }
    // A socket already signed in as this account is kept; one signed in as another uid falls
    // through to the teardown below.
    if (m_state == ChatWsState::authenticated && m_socketUid == first->uid)
        co_return true;
    if (m_state == ChatWsState::connecting)
        co_return false;
    // The uid is tested too, because onConnectivityChanged() sets the state to disconnected while
    // the old socket and its uid are still in place.
    if (m_state != ChatWsState::disconnected || m_socketUid) {
        m_reconnectTimer->stop();
        teardown();
    }
    // Undoes the mark of an earlier disconnect(); while it is set, scheduleReconnect() does
    // nothing.
    m_stopped = false;
    setState(ChatWsState::connecting);
    // While this is set, onStreamClosed() schedules no reconnect: a failed candidate may be
    // followed by another, and this run schedules the retry itself at its end.
    m_connecting = true;
    // A disconnect ends this run: it then answers false and leaves everything to the next one.
    const quint64 run = ++m_run;
    // Copied before the first co_await, after which a detach() may have reset m_session.
    const QString base = m_session->baseUrl;
    const qint64 uid = first->uid;

    bool signedIn = false;
    try {
        const QList<QUrl> urls = co_await candidateUrls(base);
        // *alive has to be tested first, as m_run is a member of an object that may be gone. A
        // changed m_run means disconnect() came in between, so the members are no longer this
        // run's to change.
        if (!*alive || run != m_run)
            co_return false;
        bool refreshed = false;
        for (const QUrl &url : urls) {
            // The account may have changed while the last candidate was tried; uid is the one this
            // run began for.
            if (m_stopped || sessionUid() != uid)
                break;
            // Read again for each candidate, so a token renewed by the relogin below is the one
            // used.
            const std::optional<SignIn> signIn = currentSignIn();
            if (!signIn)
                break;
            const Candidate result = co_await tryCandidate(url, base, *signIn);
            if (!*alive || run != m_run)
                co_return false;
            if (result == Candidate::authenticated) {
                signedIn = true;
                break;
            }
            // A socket that did not open says nothing about the credentials, so the next URL is
            // tried with the same ones.
            if (result == Candidate::connectionFailed)
                continue;
            // One relogin at most per run, and only for a sign-in that used a token. A refused
            // password ends the loop, since the next URL would be given the same one.
            const bool canRefresh = !refreshed && !m_stopped && signIn->token
                && AuthState::instance().mode() == PmAuthMode::jwt;
            if (!canRefresh)
                break;
            const bool renewed = co_await AuthState::instance().relogin();
            if (!*alive || run != m_run)
                co_return false;
            if (!renewed)
                break;
            refreshed = true;
        }
    } catch (...) {
        if (!*alive || run != m_run)
            co_return false;
        log().error(QStringLiteral("ChatWsService failed to resolve the server endpoint"), currentFailureText());
    }
    m_connecting = false;
    if (signedIn)
        co_return true;
    // Done here as well as in scheduleReconnect(), which returns before its own teardown() when a
    // stop was asked for or a retry is already pending.
    if (m_state != ChatWsState::authenticated)
        teardown();
    scheduleReconnect();
    co_return false;
}

// Uses no member of this object, which is why it resumes after its co_await without an m_alive
// check.
QCoro::Task<QList<QUrl>> ChatWsService::candidateUrls(QString base)
{
    const std::optional<ServerEntry> entry = PmApiClient::instance().selectedServerEntry();
    const QString host = entry && !entry->address.isEmpty() ? entry->address : kDefaultServerHost;
    std::optional<int> port;
    if (!entry || entry->autoDetectTcpPort) {
        const std::optional<ServerInfo> info = co_await api::fetchServerInfo(base);
        if (info)
            port = int(info->port_tcp);
    }
    // Reached without a port when detection is off or brought no answer. The typed text comes
    // next: " 9000 " is trimmed to 9000, while "" or "abc" fail to convert and give the default
    // port.
    if (!port) {
        bool ok = false;
        const int typed = (entry ? entry->tcpPort : QString()).trimmed().toInt(&ok);
        port = ok ? typed : realtime::kDefaultTcpPort;
    }
    QList<QUrl> urls;
    const bool secure = entry && entry->tryWss;
    // The order counts: connectOnce() takes the list from the front and stops at the first
    // sign-in, so wss goes ahead of ws.
    for (const QString &scheme :
         secure ? QStringList{QStringLiteral("wss"), QStringLiteral("ws")} : QStringList{QStringLiteral("ws")}) {
        QUrl url;
        url.setScheme(scheme);
        url.setHost(host);
        url.setPort(*port);
        urls.append(url);
    }
    co_return urls;
}

QCoro::Task<ChatWsService::Candidate> ChatWsService::tryCandidate(QUrl url, QString base, SignIn signIn)
{
    auto alive = m_alive;
    setState(ChatWsState::connecting);
    log().info(QStringLiteral("ChatWsService connecting to ") + url.toString());

    // Has no parent. teardown() frees it through m_channel, so a failed attempt must end in a
    // teardown() before the next socket takes that place.
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
    socket->setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // The socket goes out as the program's other connections do: its User-Agent, and under the
    // address override to the chosen address (its own port kept: the entry's port is the API's).
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", ClientIdentity::userAgent());
    const std::optional<AppHttpOverrides> overrides = AppHttpOverrides::current();
    QString nameToCheck; // the host a redirected secure socket's certificate must name
    if (overrides && !overrides->entry.ip.isEmpty() && overrides->matches(url.host())) {
        if (url.scheme() == QLatin1String("wss"))
            nameToCheck = url.host();
        // Only the dialled host changes. The port stays, and url keeps the entry's own host for
        // the certificate checks and the log.
        QUrl wire = url;
        wire.setHost(overrides->entry.ip);
        request.setUrl(wire);
        // An explicit NoProxy makes the socket dial the chosen address directly, whatever proxy
        // the application has set.
        socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // The socket checks the certificate against the address it dialled; the server still
        // answers for the entry's host, so only a name mismatch is let by, and only when the
        // certificate names that host (every other check stands; the name is checked again
        // once the socket opens, before anything is sent on it).
        QObject::connect(
            socket, &QWebSocket::sslErrors, socket, [socket, host = url.host()](const QList<QSslError> &errors) {
                const bool onlyTheName = std::all_of(errors.begin(), errors.end(), [&](const QSslError &e) {
                    return e.error() == QSslError::HostNameMismatch && certificateNamesHost(e.certificate(), host);
                });
                // all_of() is true for an empty list, hence the isEmpty() test. A single other
                // error, such as an expired certificate, keeps the whole list from being ignored.
                if (!errors.isEmpty() && onlyTheName)
                    socket->ignoreSslErrors(errors);
            });
    }
    m_channel = socket;
    // Marks this socket's turn. teardown() raises the number too, so if this is 5 and a teardown
    // makes it 6, the coroutine below sees that its socket has been put down.
    const quint64 generation = ++m_channelGeneration;
    // Copies of this one-shot go to the handlers, the timeout and m_opened, so an open, an error,
    // a close, a teardown or the time limit can each end the wait below.
    const realtime::OneShot<bool> opened;
    m_opened = opened;
    QObject::connect(socket, &QWebSocket::connected, this, [opened, socket, nameToCheck] {
        // nameToCheck is empty unless an override redirected a wss URL; other sockets pass
        // straight to the true answer.
        if (!nameToCheck.isEmpty()
            && !certificateNamesHost(socket->sslConfiguration().peerCertificate(), nameToCheck)) {
            log().warning(QStringLiteral("ChatWsService: the certificate does not name ") + nameToCheck);
            opened.complete(false);
            return;
        }
        opened.complete(true);
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, &ChatWsService::onStreamClosed);
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) { onStreamError(socket->errorString()); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this](const QString &text) { receiveFrame(text.toUtf8()); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, &ChatWsService::receiveBinary);
    QObject::connect(socket, &QWebSocket::pong, this, &ChatWsService::onControlPong);
    // This timer is not cancelled. It holds only its own one-shot, so firing late it cannot reach
    // the m_opened of a later socket.
    Timer::singleShot(realtime::kOpenTimeoutMs, this, [opened] { opened.complete(false); });
    // Opened last, with the handlers and m_opened in place, so no early signal is missed.
    socket->open(request);

    const bool ready = co_await opened.wait();
    if (!*alive)
        co_return Candidate::connectionFailed;
    // Tested before socket is used again, because teardown() has already handed it to
    // deleteLater().
    if (generation != m_channelGeneration)
        co_return Candidate::connectionFailed; // torn down while it opened
    m_opened.reset();
    if (!ready) {
        log().warning(QStringLiteral("ChatWsService ") + upperScheme(url) + QStringLiteral(" connection failed"),
                      QStringLiteral("the socket did not open: ") + socket->errorString());
        teardown();
        co_return Candidate::connectionFailed;
    }
    setState(ChatWsState::connected);

    const realtime::OneShot<Answer> answer;
    std::exception_ptr failure;
    try {
        const SealingKey sealing = co_await RsaKeyTrustService::instance().ensureCheckedSealingKey(base);
        if (!*alive)
            co_return Candidate::authenticationFailed;
        if (sealing != SealingKey::ready)
            throw CryptoError("no checked key to seal the session key with");
        const RsaPublicKey serverKey = co_await PmApiClient::instance().rsaPublicKey(base);
        if (!*alive)
            co_return Candidate::authenticationFailed;
        // One test serves both waits above, since nothing between them uses the socket or this
        // object's state.
        if (generation != m_channelGeneration)
            co_return Candidate::authenticationFailed;
        // A close during those waits does not change the generation: with m_connecting set,
        // onStreamClosed() schedules no reconnect and so tears nothing down. The socket itself has
        // to be asked.
        if (socket->state() != QAbstractSocket::ConnectedState)
            throw std::runtime_error("the socket closed before the sign-in");
        // From here on a sign-in answer, plain or sealed, is this socket's.
        m_signIn = answer;
        // A new key for each socket. The key exchange must go out before the sign-in packet, which
        // is already encrypted with this key; sendEncrypted() sends nothing while the key is
        // empty.
        m_sessionKey = randomAesKey();
        socket->sendTextMessage(QString::fromLatin1(realtime::keyExchangeText(m_sessionKey, serverKey)));
        sendEncrypted(realtime::signInPacket(signIn.token, signIn.uid, signIn.password));
        Timer::singleShot(realtime::kSignInTimeoutMs, this, [answer] { answer.complete(Answer::timedOut); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log().warning(QStringLiteral("ChatWsService ") + upperScheme(url) + QStringLiteral(" connection failed"),
                      describeFailure(failure));
        // With another generation, m_signIn and m_channel have been cleared or belong to a newer
        // socket, so they are left alone.
        if (generation == m_channelGeneration) {
            m_signIn.reset();
            teardown();
        }
        co_return Candidate::authenticationFailed;
    }

    // Ends on a sign-in answer, plain or sealed, on a close, an error or a teardown, which count
    // as refused, or on the time limit.
    const Answer got = co_await answer.wait();
    if (!*alive)
        co_return Candidate::authenticationFailed;
    if (generation != m_channelGeneration)
        co_return Candidate::authenticationFailed;
    m_signIn.reset();
    if (got != Answer::accepted) {
        if (got == Answer::timedOut)
            log().warning(QStringLiteral("ChatWsService auth timeout for ") + url.toString());
        teardown();
        co_return Candidate::authenticationFailed;
    }
    // The uid and counters are set before the state changes, because listeners of stateChanged may
    // read isAuthenticated(), which needs the uid.
    m_socketUid = signIn.uid;
    m_lastInbound = monotonicNow();
    m_lastControlPong.reset();
    m_controlPongs = 0;
    m_pongCount = 0;
    m_passiveLiveness = false;
    // A sign-in ends the back-off: the next drop opens a new window and counts as attempt 1.
    m_reconnectWindowStart.reset();
    setReconnectAttempts(0);
    setState(ChatWsState::authenticated);
    startHeartbeat();
    watchConnectivity();
    log().info(QStringLiteral("ChatWsService authenticated over ") + upperScheme(url));
    co_return Candidate::authenticated;
}

// --- Inbound ---------------------------------------------------------------------------------

void ChatWsService::receiveBinary(const QByteArray &bytes)
{
    // Binary frames that hold valid UTF-8 take the same path as text ones.
    if (!QByteArrayView(bytes).isValidUtf8()) {
        m_lastInbound = monotonicNow(); // still a sign of life
        return;
    }
    receiveFrame(bytes);
}

void ChatWsService::receiveFrame(QByteArrayView text)
{
    // Taken before anything is decoded, so a frame that cannot be read still counts as a sign of
    // life.
    m_lastInbound = monotonicNow();
    // The sealed form is tried first. A frame that does not open, or opens to something other than
    // a JSON object, falls through to the plain reading, which acts on a sign-in answer or a PONG
    // and drops the rest.
    if (!m_sessionKey.isEmpty()) {
        if (const std::optional<QByteArray> opened = realtime::openFrame(text, m_sessionKey)) {
            std::optional<Json> packet = json::parse(QByteArrayView(*opened));
            if (packet && packet->is_object()) {
                handlePacket(std::move(*packet));
                return;
            }
        }
    }
    switch (realtime::plainRoleOf(text)) {
    case realtime::PacketRole::signInAnswer:
        // Peers may answer the sign-in unencrypted, but only the sign-in this socket awaits.
        completeSignIn(Answer::accepted);
        break;
    case realtime::PacketRole::pong: ++m_pongCount; break;
    default: break;
    }
}

void ChatWsService::handlePacket(Json packet)
{
    switch (realtime::roleOf(packet)) {
    case realtime::PacketRole::untyped: return;
    case realtime::PacketRole::signInAnswer: completeSignIn(Answer::accepted); return;
    case realtime::PacketRole::pong: ++m_pongCount; return;
    case realtime::PacketRole::forStream: break;
    }
    // Tested after the roles above, because m_socketUid is not set until the sign-in answer has
    // been taken. Without a match the packet belongs to an account whose session has ended or
    // changed.
    if (!m_socketUid || m_socketUid != sessionUid()) {
        log().warning(QStringLiteral("ChatWsService discarded packet from stale uid=")
                      + (m_socketUid ? QString::number(*m_socketUid) : QStringLiteral("null")));
        return;
    }
    if (std::optional<ChatWsPacket> out = realtime::streamPacketOf(std::move(packet)))
        emit packetReceived(*out);
}

void ChatWsService::completeSignIn(Answer answer)
{
    // Outside a sign-in wait m_signIn is empty, so a late or repeated answer has no effect.
    if (m_signIn)
        m_signIn->complete(answer);
}

void ChatWsService::onStreamError(const QString &error)
{
    log().error(QStringLiteral("ChatWsService stream error"), error);
    // Only the waits are settled here; scheduling a retry is left to onStreamClosed() or the
    // running connectOnce().
    completeSignIn(Answer::refused);
    if (m_opened)
        m_opened->complete(false);
}

void ChatWsService::onStreamClosed()
{
    log().info(QStringLiteral("ChatWsService stream closed"));
    completeSignIn(Answer::refused);
    if (m_opened)
        m_opened->complete(false);
    if (!m_stopped && !m_connecting)
        scheduleReconnect();
}

void ChatWsService::onControlPong()
{
    // Kept apart from m_lastInbound, which stands for data frames; heartbeatTick() takes the later
    // of the two.
    m_lastControlPong = monotonicNow();
    ++m_controlPongs;
}

void ChatWsService::useReplaySession(const QByteArray &sessionKey, qint64 uid)
{
    // The state is not touched, so on a fresh object the send methods still refuse, while
    // handlePacket() lets packets through because both uids match.
    m_sessionKey = sessionKey;
    m_socketUid = uid;
    SessionContext context;
    context.uid = uid;
    m_session = context;
}

// --- Outgoing --------------------------------------------------------------------------------

bool ChatWsService::sendEncrypted(const Json &packet)
{
    // No key exchange yet, or the socket is down. This does not ask for a finished sign-in, as the
    // sign-in packet itself goes out this way.
    if (m_sessionKey.isEmpty() || !m_channel)
        return false;
    // A new IV for each frame, so that equal packets do not give equal frames under the one
    // session key.
    const QByteArray frame = realtime::sealFrame(json::dump(packet), m_sessionKey, randomIv());
    m_channel->sendTextMessage(QString::fromLatin1(frame));
    return true;
}

// Turns a throw while dumping or sealing into a logged false. True means the frame was handed to
// the socket, not that the server has it.
bool ChatWsService::sendLogged(const Json &packet, const char *what)
{
    try {
        return sendEncrypted(packet);
    } catch (...) {
        log().error(QString::fromLatin1(what), currentFailureText());
        return false;
    }
}

bool ChatWsService::sendTextMessage(const QString &peerUid, const QString &text, const std::optional<QString> &clientId,
                                    qint64 quote)
{
    // The message senders share this shape: the account check first, then a packet for the room
    // key, then sendLogged(). The direct and group forms differ only in how that key is made.
    if (!isAuthenticated())
        return false;
    return sendLogged(realtime::textMessagePacket(realtime::directRoomKey(peerUid), text, clientId, quote),
                      "sendTextMessage error");
}

bool ChatWsService::sendGroupTextMessage(qint64 gid, const QString &text, const std::optional<QString> &clientId,
                                         qint64 quote)
{
    if (!isAuthenticated())
        return false;
    return sendLogged(realtime::textMessagePacket(realtime::groupRoomKey(gid), text, clientId, quote),
                      "sendGroupTextMessage error");
}

bool ChatWsService::sendFileMessage(const QString &peerUid, const QString &fileHash, const QString &clientId,
                                    std::optional<qint64> durationMs, qint64 quote)
{
    if (!isAuthenticated())
        return false;
    return sendLogged(
        realtime::fileMessagePacket(realtime::directRoomKey(peerUid), fileHash, clientId, durationMs, quote),
        "sendFileMessage error");
}

bool ChatWsService::sendGroupFileMessage(qint64 gid, const QString &fileHash, const QString &clientId,
                                         std::optional<qint64> durationMs, qint64 quote)
{
    if (!isAuthenticated())
        return false;
    return sendLogged(realtime::fileMessagePacket(realtime::groupRoomKey(gid), fileHash, clientId, durationMs, quote),
                      "sendGroupFileMessage error");
}

void ChatWsService::sendMessageRead(const QString &roomKey, qint64 lastMid)
{
    // No result is returned and nothing is queued, so a read mark made while signed out is not
    // sent later.
    if (isAuthenticated())
        sendLogged(realtime::readPacket(roomKey, lastMid), "sendMessageRead error");
}

void ChatWsService::sendTyping(const QString &roomKey, bool started, const QString &scope,
                               std::optional<double> progress)
{
    if (isAuthenticated())
        sendLogged(realtime::typingPacket(roomKey, started, scope, progress, nowMs()), "sendTyping error");
}

bool ChatWsService::sendEncryptedPacket(const Json &packet)
{
    // Stricter than sendEncrypted(), which the sign-in and PING packets use directly: packets from
    // outside this class wait for a finished sign-in.
    if (!isAuthenticated())
        return false;
    return sendLogged(packet, "sendEncryptedPacket error");
}

// --- Teardown and state ----------------------------------------------------------------------

void ChatWsService::teardown()
{
    // Raised even without a socket, so a coroutine suspended in tryCandidate() learns that its
    // attempt is over.
    ++m_channelGeneration;
    if (QWebSocket *socket = std::exchange(m_channel, nullptr)) {
        // Unhooked before it closes, so a socket put down here never reports its own end.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        // Deleted later rather than at once, because teardown() can run inside one of this
        // socket's own signals, as when onStreamClosed() schedules a reconnect.
        socket->deleteLater();
    }
    // A connect waiting on this socket gets its answer now.
    if (m_opened)
        std::exchange(m_opened, std::nullopt)->complete(false);
    // The member is emptied before the answer is given, so code resumed by it finds no wait left
    // over.
    if (m_signIn)
        std::exchange(m_signIn, std::nullopt)->complete(Answer::refused);
    // What is cleared from here on belongs to one connection. The reconnect count and its window
    // are kept, since the back-off has to outlast the socket.
    m_sessionKey.clear();
    m_socketUid.reset();
    m_lastInbound.reset();
    m_lastControlPong.reset();
    m_controlPongs = 0;
    m_pongCount = 0;
    m_passiveLiveness = false;
    m_heartbeatTimer->stop();
    // False only when the destructor calls this; no signal is then emitted from an object being
    // destroyed.
    if (*m_alive)
        setState(ChatWsState::disconnected);
}

void ChatWsService::setState(ChatWsState state)
{
    // Repeated calls with the same state emit nothing, so teardown() may be called twice without a
    // second signal.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ChatWsService::setReconnectAttempts(int attempts)
{
    if (m_reconnectAttempts == attempts)
        return;
    m_reconnectAttempts = attempts;
    emit reconnectAttemptsChanged();
}

// The heartbeat and the reconnect window work on differences between these readings, so a changed
// wall clock does not disturb them.
qint64 ChatWsService::monotonicNow() { return Clock::current().elapsedMs(); }

// --- Liveness --------------------------------------------------------------------------------

void ChatWsService::startHeartbeat()
{
    m_heartbeatTimer->stop();
    m_heartbeatTimer->start();
}

void ChatWsService::heartbeatTick()
{
    if (m_state != ChatWsState::authenticated || !m_channel)
        return;
    const qint64 now = monotonicNow();
    // Once the server has answered a control ping, its pongs are signs of life as well.
    qint64 lastSign = m_lastInbound.value_or(now);
    // With the last frame at 100000, a control pong at 130000 and now at 140000, the silence is
    // 10000 ms, not 40000.
    if (m_lastControlPong)
        lastSign = std::max(lastSign, *m_lastControlPong);
    // Either kind of pong on this connection counts; teardown() clears both, so a new socket has
    // to prove itself again.
    const bool answered = m_pongCount > 0 || m_lastControlPong.has_value();
    switch (realtime::pingActionFor(now - lastSign, answered)) {
    case ChatWsPingAction::send: try { sendEncrypted(realtime::pingPacket());
        } catch (...) {
            // The silence rule decides about a PING that could not go out.
        }
        break;
    case ChatWsPingAction::reconnect:
        log().warning(QStringLiteral("ChatWsService: no inbound frame for 110s, reconnecting"));
        // Stopped first, because scheduleReconnect() returns at once while the timer is active.
        m_reconnectTimer->stop();
        teardown();
        scheduleReconnect();
        // Must not go on to the ping below: teardown() has set m_channel to null.
        return;
    case ChatWsPingAction::passive:
        // The flag holds until the next teardown(), so the change is logged once per connection
        // and not at each tick.
        if (!m_passiveLiveness) {
            m_passiveLiveness = true;
            log().info(
                QStringLiteral("ChatWsService: server never answered PING, switching to passive liveness detection"));
        }
        break;
    }
    // A half-open link answers no control ping either; that is how it is told from a quiet one.
    m_channel->ping();
}

void ChatWsService::scheduleReconnect()
{
    // With a retry pending, a second call neither moves it nor counts another attempt. An error, a
    // close and a network change may thus report the same drop.
    if (m_stopped || m_reconnectTimer->isActive())
        return;
    // Also brings the state back to disconnected; a leftover connecting state would make
    // connectOnce() return false at once.
    teardown();
    const qint64 now = monotonicNow();
    if (!m_reconnectWindowStart || now - *m_reconnectWindowStart >= realtime::kReconnectWindowMs) {
        m_reconnectWindowStart = now;
        // Written without the setter, so listeners get one signal with the new count and none for
        // the zero in between.
        m_reconnectAttempts = 0;
    }
    setReconnectAttempts(m_reconnectAttempts + 1);
    // With a limit of 5, attempts 1 to 5 in a window get a back-off delay and the sixth gets the
    // longer pause.
    if (m_reconnectAttempts > realtime::kReconnectsPerWindow) {
        log().warning(QStringLiteral("ChatWsService reconnect limit reached (5/min), retrying in 30s"));
        m_reconnectIsPause = true;
        m_reconnectTimer->start(realtime::kReconnectPauseMs);
        return;
    }
    // A random shift from -100 to 99, both included, keeps clients that lost the server together
    // from returning at the same moment.
    const int jitter = std::uniform_int_distribution<int>(-100, 99)(m_jitter);
    const qint64 delay = realtime::reconnectDelayMs(m_reconnectAttempts, jitter);
    log().info(QStringLiteral("ChatWsService reconnecting in %1ms (attempt %2)").arg(delay).arg(m_reconnectAttempts));
    m_reconnectIsPause = false;
    m_reconnectTimer->start(delay);
}

void ChatWsService::onReconnectTimer()
{
    if (m_stopped)
        return;
    // After a pause the window and count start over, so the next failure is attempt 1 with a
    // back-off delay, not another pause. The exchange clears the mark for the next firing.
    if (std::exchange(m_reconnectIsPause, false)) {
        m_reconnectWindowStart.reset();
        setReconnectAttempts(0);
    }
    runDetached(connect(), QStringLiteral("ChatWsService.reconnect"));
}

void ChatWsService::watchConnectivity()
{
    // Called after each sign-in; a second hook-up would run the slot twice for every change.
    if (m_connectivity)
        return;
    auto *channel = platform::channel<platform::ConnectivityChannel>(platform::names::kConnectivity);
    if (!channel)
        return;
    m_connectivity = QObject::connect(channel, &platform::ConnectivityChannel::changed, this,
                                      &ChatWsService::onConnectivityChanged);
}

void ChatWsService::onConnectivityChanged(const QList<platform::ConnectionKind> &kinds)
{
    // An empty list counts as offline, as any_of() over nothing is false.
    const bool online = std::any_of(kinds.begin(), kinds.end(),
                                    [](platform::ConnectionKind k) { return k != platform::ConnectionKind::None; });
    if (online) {
        if (m_state != ChatWsState::authenticated && !m_stopped) {
            log().info(QStringLiteral("ChatWsService: network restored, reconnecting"));
            scheduleReconnect();
        }
        return;
    }
    log().info(QStringLiteral("ChatWsService: network lost, pausing reconnect"));
    // Only the timer and the state change here. The socket and its uid stay until a later
    // connectOnce() or scheduleReconnect() tears them down.
    m_reconnectTimer->stop();
    setState(ChatWsState::disconnected);
}

bool ChatWsService::hasConnectivity()
{
    auto *channel = platform::channel<platform::ConnectivityChannel>(platform::names::kConnectivity);
    // An absent or unavailable channel, or one with no reading, counts as online: only a definite
    // report of no connection holds a connect back.
    if (!channel || !channel->isAvailable())
        return true;
    const std::optional<QList<platform::ConnectionKind>> kinds = channel->current();
    if (!kinds)
        return true;
    return std::any_of(kinds->begin(), kinds->end(),
                       [](platform::ConnectionKind k) { return k != platform::ConnectionKind::None; });
}

void ChatWsService::disconnect()
{
    // A connect still running is over; the next connect starts afresh instead of joining it.
    ++m_run;
    m_pendingConnect = {};
    m_connecting = false;
    // Set before teardown(), so nothing that its answers set off can schedule a reconnect.
    m_stopped = true;
    m_reconnectTimer->stop();
    QObject::disconnect(m_connectivity);
    // An empty handle lets watchConnectivity() hook up again after the next sign-in.
    m_connectivity = {};
    teardown();
}

} // namespace pm
