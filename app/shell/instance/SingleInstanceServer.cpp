// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstanceServer.h"

#include "core/Log.h"
#include "core/LoopbackLimits.h"
#include "core/Paths.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroIODevice>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageAuthenticationCode>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace pm {

namespace {

// Keeps one running copy of the client per profile. At start probeOrListen() connects to the
// profile's loopback port; a listener that proves it knows the profile's secret is asked to show
// its window, and the new copy gets false. Otherwise the copy takes the profile's lock file and
// listens itself. On that side handleConnection() gathers lines, and handleLine() answers the
// challenge and then emits showRequested(). Both sides sign with tag(), so the secret has to be
// loaded before either one runs.
constexpr int kSecretBytes = 32;
constexpr qsizetype kMaxLine = 200; // the longest line of the hand-over is 77 bytes
constexpr auto kHello = "pellmar_hello ";
constexpr auto kProof = "pellmar_proof ";

// Nobody listening shows up as one of these; anything else is worth a warning.
bool isNobodyListening(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::UnknownSocketError: // QCoro's own time-out leaves no error code
        return true;
    default: return false;
    }
}

// The comparison does not stop at the first difference, so its duration does not show how many
// leading bytes matched. The sizes are compared first because CRYPTO_memcmp reads the same count
// from both.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

// Two digits per byte, so 32 bytes give 64 characters. Empty when the random source fails, which
// callers have to check.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), bytes) != 1)
        return {};
    return raw.toHex();
}

// Accepts lowercase digits only, the form toHex() writes.
bool isHex(const QByteArray &text, qsizetype length)
{
    if (text.size() != length)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Yields nullopt for a missing, unreadable or malformed file alike; loadOrCreateSecret() then
// makes a new one.
std::optional<QByteArray> readSecret(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
        | QFile::ExeOther;
    if (file.permissions() & others) {
        appLogger().warning(QStringLiteral("SingleInstanceServer: the hand-over secret was open to other users; "
                                           "it is owner-only again"));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Two bytes more than the 64 digits leave room for a line end, which trimmed() drops. A file
    // of 70 digits yields 66 here and fails the length check.
    const QByteArray hex = file.read(kSecretBytes * 2 + 2).trimmed();
    if (!isHex(hex, kSecretBytes * 2))
        return std::nullopt;
    return hex;
}

// The profile's secret, made on first use. A copy starting at the same moment either places its
// own complete file first or reads the one that won: the file is linked into place whole.
QByteArray loadOrCreateSecret(const QString &path)
{
    if (auto existing = readSecret(path))
        return *existing;
    const QByteArray secret = randomHex(kSecretBytes);
    // The draft lies beside its target because a hard link cannot cross file systems. Its
    // destructor removes the draft's name only; the linked name keeps the content.
    QTemporaryFile draft(path + QStringLiteral(".XXXXXX")); // created owner-only
    // The flush has to come before the link, or another copy could read the file while its bytes
    // are still buffered and take it for damaged.
    if (secret.isEmpty() || !draft.open() || draft.write(secret) != secret.size() || !draft.flush()) {
        appLogger().error(QStringLiteral("SingleInstanceServer: cannot write the hand-over secret ") + path);
        return {};
    }
    // A damaged file is replaced; a complete one that another copy just placed is kept.
    if (QFile::exists(path) && !readSecret(path))
        QFile::remove(path);
    // link() fails when the name exists instead of replacing it, so a copy that comes second goes
    // on to read the winner's secret.
    if (::link(QFile::encodeName(draft.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        return secret;
    if (auto winner = readSecret(path))
        return *winner;
    // With an empty secret handOver() gives up and handleLine() rejects a hello; probeOrListen()
    // still goes on to the lock.
    appLogger().error(QStringLiteral("SingleInstanceServer: cannot place the hand-over secret ") + path);
    return {};
}

// Ends when `ready` holds after a read, when the socket closes or fails, or after timeoutMs.
// A socket time-out is real time, also under a test clock, as in QCoro's own waits.
QCoro::Task<void> waitForReply(QTcpSocket &socket, QByteArray &received, int timeoutMs)
{
    // The timer is the one event awaited: it starts with the full limit, and a complete line or a
    // lost connection restarts it at 0 ms.
    QTimer done;
    done.setSingleShot(true);
    auto take = [&socket, &received, &done] {
        received += socket.readAll();
        // More than kMaxLine bytes without a line feed cannot become a valid reply, so the wait
        // ends early.
        if (received.contains('\n') || received.size() > kMaxLine)
            done.start(0);
    };
    // `done` is the context of these connections, so they end with this frame and cannot touch
    // `received` later.
    QObject::connect(&socket, &QTcpSocket::readyRead, &done, take);
    QObject::connect(&socket, &QTcpSocket::disconnected, &done, [&done] { done.start(0); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &done, [&done] { done.start(0); });
    done.start(timeoutMs);
    // Bytes that came before the connections were made may cause no further readyRead, so they are
    // taken here.
    take();
    // A socket that is already closed would send no more signals and cost the whole time-out.
    if (socket.state() == QAbstractSocket::ConnectedState)
        co_await done;
    received += socket.readAll();
}

} // namespace

// The environment variable wins when it holds a number from 0 to 65535. Otherwise the port follows
// from the home folder, so copies on one profile meet without any shared record. Two profiles may
// still get the same port; the proof then tells them apart.
quint16 SingleInstanceServer::portForProfile(const QString &homeDir)
{
    bool ok = false;
    const int p = qEnvironmentVariableIntValue("PELLMAR_SINGLE_INSTANCE_PORT", &ok);
    if (ok && p >= 0 && p < 65536)
        return static_cast<quint16>(p);
    if (homeDir.isEmpty())
        return kDefaultPort;
    const QFileInfo info(homeDir);
    // The canonical path resolves symbolic links, so a profile reached by two paths gets one port.
    // A folder that does not exist yet has no canonical path and is only tidied.
    const QString folder = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256);
    // The first four digest bytes as a big-endian number: 00 00 01 02 gives 258, and the port is
    // kProfilePortFirst + 258 % kProfilePortCount. The quint8 step keeps a byte such as F0 from
    // being sign-extended.
    const quint32 h = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16)
        | (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    return static_cast<quint16>(kProfilePortFirst + h % kProfilePortCount);
}

SingleInstanceServer::SingleInstanceServer() : SingleInstanceServer(portForProfile(paths::home())) {}

// The lock file's name is derived from m_secretFile too, so copies given different secret files do
// not exclude each other.
SingleInstanceServer::SingleInstanceServer(quint16 port, QString secretFile, QObject *parent)
    : QObject(parent), m_port(port),
      m_secretFile(secretFile.isEmpty() ? paths::supportFile(QString::fromLatin1(kSecretFileName))
                                        : std::move(secretFile))
{}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::isListening() const { return m_server && m_server->isListening(); }
int SingleInstanceServer::openConnections() const { return m_limits ? m_limits->open() : 0; }
int SingleInstanceServer::refusedConnections() const { return m_limits ? m_limits->refused() : 0; }

// An HMAC-SHA256 over label and nonce, as 64 hex digits. The key is the secret's hex text itself,
// not the 32 bytes it encodes. The label keeps the directions apart: a listener's proof does not
// pass as a show request.
QByteArray SingleInstanceServer::tag(const char *label, const QByteArray &nonce) const
{
    return QMessageAuthenticationCode::hash(QByteArray(label) + nonce, m_secret, QCryptographicHash::Sha256).toHex();
}

// True lets the caller go on starting; false means that the show request was handed over or that
// the profile's lock could not be taken. It is also true when this object was destroyed during the
// hand-over.
QCoro::Task<bool> SingleInstanceServer::probeOrListen()
{
    QPointer self(this);
    m_secret = loadOrCreateSecret(m_secretFile);
    // Port 0 names no listener to look for; listen() then lets the system pick a free port.
    if (m_port != 0) {
        QTcpSocket probe;
        // Ends on connected, on an error (a refusal comes back at once) or after the time-out.
        QTimer done;
        done.setSingleShot(true);
        connect(&probe, &QTcpSocket::connected, &done, [&done] { done.start(0); });
        connect(&probe, &QTcpSocket::errorOccurred, &done, [&done] { done.start(0); });
        done.start(kProbeTimeoutMs);
        probe.connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
        if (probe.state() != QAbstractSocket::ConnectedState && probe.state() != QAbstractSocket::UnconnectedState)
            co_await done;
        done.stop();
        const bool connected = probe.state() == QAbstractSocket::ConnectedState;
        if (connected) {
            const bool handedOver = co_await handOver(probe);
            if (!self)
                co_return true;
            if (handedOver) {
                appLogger().info(
                    QStringLiteral("Another Pellmar instance is already running; notifying it to show the window."));
                std::fputs("Pellmar Client is already running; showing its window.\n", stderr);
                std::fflush(stderr);
                co_return false;
            }
            appLogger().warning(
                QStringLiteral("Single instance probe: the program on port %1 is not a Pellmar Client of "
                               "this user and profile; starting normally.")
                    .arg(m_port));
        } else if (!isNobodyListening(probe.error())) {
            appLogger().warning(QStringLiteral("Single instance probe failed: ") + probe.errorString(),
                                probe.errorString());
        }
        probe.abort();
    }
    if (!self)
        co_return true;
    // Whoever holds the port, one copy runs on a profile's files: the profile's lock decides.
    auto lock = std::make_unique<QLockFile>(m_secretFile + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // only a lock whose process is gone is taken over
    if (!lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString app;
        lock->getLockInfo(&pid, &host, &app);
        appLogger().error(
            QStringLiteral("Another Pellmar Client (process %1) runs on this profile and could not be reached on "
                           "port %2; not starting a second copy.")
                .arg(pid)
                .arg(m_port));
        std::fputs("Pellmar Client is already running on this profile but does not answer; "
                   "close it before starting it again.\n",
                   stderr);
        std::fflush(stderr);
        co_return false;
    }
    // The lock is held as long as this member lives; leaving it in the local variable would
    // release it on return.
    m_profileLock = std::move(lock);
    // A failed bind is only logged and the result stays true: the lock still guards the profile,
    // but this copy cannot be asked to show its window.
    listen();
    co_return true;
}

// The starting copy's side: sends a hello with a fresh nonce, checks the listener's proof, and
// only then sends the show request over the same nonce. True means that the request went out, not
// that a window appeared.
QCoro::Task<bool> SingleInstanceServer::handOver(QTcpSocket &probe)
{
    if (m_secret.isEmpty())
        co_return false;
    const QByteArray nonce = randomHex(kSecretBytes);
    if (nonce.isEmpty())
        co_return false;
    QPointer self(this);
    probe.write(QByteArray(kHello) + nonce + '\n');
    QByteArray reply;
    co_await waitForReply(probe, reply, kProofTimeoutMs);
    // A reply without a line feed was cut short by the time-out, a close or the length limit, and
    // proves nothing.
    if (!self || !reply.contains('\n'))
        co_return false;
    const QByteArray line = reply.left(reply.indexOf('\n'));
    if (!sameBytes(line, QByteArray(kProof) + tag("listener:", nonce)))
        co_return false;
    probe.write(QByteArray(kShowWindow) + ' ' + tag("show_window:", nonce) + '\n');
    probe.flush();
    // The socket ends with the caller's frame, and bytes still in its buffer would be lost with
    // it.
    if (probe.bytesToWrite() > 0)
        co_await qCoro(probe).waitForBytesWritten(std::chrono::milliseconds(kProbeTimeoutMs));
    probe.disconnectFromHost();
    // The disconnect may finish at once, and then there is nothing left to wait for.
    if (probe.state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(probe).waitForDisconnected(std::chrono::milliseconds(kProbeTimeoutMs));
    co_return true;
}

void SingleInstanceServer::listen()
{
    if (isListening())
        return;
    auto *server = new QTcpServer(this);
    connect(server, &QTcpServer::acceptError, this, [server](QAbstractSocket::SocketError) {
        appLogger().warning(QStringLiteral("Single instance listener error: ") + server->errorString(),
                            server->errorString());
    });
    auto *limits = new LoopbackLimits(QStringLiteral("Single instance listener"),
                                      {kMaxConnections, kMaxConnectionsPerPeer, kIdleMs}, server);
    connect(server, &QTcpServer::newConnection, this, [this, server, limits] {
        // One newConnection signal may stand for several waiting sockets, so they are taken until
        // none is left. A socket that admit() turns down gets no handlers here.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            if (limits->admit(socket))
                handleConnection(socket);
        }
    });
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), m_port)) {
        // Copied before the delete, as the server holds the text.
        const QString error = server->errorString();
        delete server;
        appLogger().error(
            QStringLiteral("Failed to bind single-instance listener on port %1 (possibly taken by another "
                           "application, single-instance guarantee is degraded): %2")
                .arg(m_port)
                .arg(error),
            error);
        return;
    }
    // Set only after the bind worked, so isListening() and the counters never see a server that
    // failed.
    m_server = server;
    m_limits = limits;
    // With m_port 0 only serverPort() knows the number the system chose.
    appLogger().info(QStringLiteral("Pellmar single-instance listener started on port %1.").arg(server->serverPort()));
}

void SingleInstanceServer::handleConnection(QTcpSocket *socket)
{
    // Lines may arrive split over several reads: collect each until its line feed.
    struct State {
        QByteArray received;
        QByteArray nonce;
        bool done = false;
    };
    // Shared by the read and disconnect handlers, and freed once the socket's connections are
    // gone.
    auto state = std::make_shared<State>();
    // A peer that trickles its lines holds its place no longer than a whole hand-over may take.
    QTimer::singleShot(kConversationMs, socket, [socket] {
        appLogger().info(QStringLiteral("Single instance listener dropped a connection that took too long"));
        socket->abort();
    });

    connect(socket, &QTcpSocket::readyRead, this, [this, socket, state] {
        // Read even after the conversation is over, so that late bytes are dropped and do not pile
        // up in the socket.
        const QByteArray chunk = socket->readAll();
        if (state->done)
            return;
        state->received += chunk;
        qsizetype end = 0;
        // One read may hold several lines or part of one: whole lines are handled in turn, and the
        // rest waits for the next read.
        while (!state->done && (end = state->received.indexOf('\n')) >= 0) {
            const QByteArray line = state->received.left(end);
            state->received.remove(0, end + 1);
            state->done = !handleLine(socket, line, state->nonce);
            if (state->done)
                socket->disconnectFromHost();
        }
        // Measured after the whole lines were taken out, so this limits an unfinished line; a long
        // but complete one is judged by handleLine().
        if (!state->done && state->received.size() > kMaxLine) {
            state->done = true;
            appLogger().warning(QStringLiteral("Single instance listener ignored unexpected data (%1 bytes)")
                                    .arg(state->received.size()));
            socket->disconnectFromHost();
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [socket](QAbstractSocket::SocketError e) {
        // A peer that closes its end is how a hand-over normally finishes, so it gives no warning.
        if (e != QAbstractSocket::RemoteHostClosedError)
            appLogger().warning(QStringLiteral("Single instance client error: ") + socket->errorString(),
                                socket->errorString());
        socket->abort();
    });
    connect(socket, &QTcpSocket::disconnected, this, [socket, state] {
        if (!state->done && !state->received.isEmpty())
            appLogger().warning(QStringLiteral("Single instance listener ignored an incomplete message (%1 bytes)")
                                    .arg(state->received.size()));
        state->done = true;
        // This runs inside the socket's own signal, so the deletion has to wait for the event
        // loop.
        socket->deleteLater();
    });
}

// True keeps the connection for another line, false ends it. `nonce` marks the step: empty until a
// hello is accepted, then the peer's challenge. A second hello, or a request before any hello,
// falls through to the last warning.
bool SingleInstanceServer::handleLine(QTcpSocket *socket, const QByteArray &line, QByteArray &nonce)
{
    // First the peer's challenge, which this copy answers with its proof; then the show request.
    if (nonce.isEmpty() && line.startsWith(kHello) && isHex(line.mid(qsizetype(strlen(kHello))), kSecretBytes * 2)) {
        if (m_secret.isEmpty())
            return false;
        nonce = line.mid(qsizetype(strlen(kHello)));
        socket->write(QByteArray(kProof) + tag("listener:", nonce) + '\n');
        return true;
    }
    const QByteArray showPrefix = QByteArray(kShowWindow) + ' ';
    if (!nonce.isEmpty() && line.startsWith(showPrefix)) {
        // The tag is computed again from the nonce of this connection's hello, so hello and
        // request have to belong together.
        const bool proven = sameBytes(line.mid(showPrefix.size()), tag("show_window:", nonce));
        if (!proven) {
            appLogger().warning(
                QStringLiteral("Single instance listener refused a show request without a valid proof"));
            return false;
        }
        appLogger().info(QStringLiteral("Received show-window signal from a second Pellmar instance"));
        emit showRequested();
        // False after success too: one request ends the conversation.
        return false;
    }
    // The added byte is the line feed that was cut off the line.
    appLogger().warning(
        QStringLiteral("Single instance listener ignored unexpected data (%1 bytes)").arg(line.size() + 1));
    return false;
}

// Accepted sockets are children of the server and go with it. The profile's lock is not released
// here; it stays with this object.
QCoro::Task<void> SingleInstanceServer::dispose()
{
    if (m_server) {
        m_server->close();
        delete m_server.data();
    }
    co_return;
}

} // namespace pm
