// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstanceServer.h"

#include "core/Log.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroIODevice>
#include <QCoro/QCoroTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace pm {

namespace {

quint16 configuredPort()
{
    bool ok = false;
    const int p = qEnvironmentVariableIntValue("PELLMAR_SINGLE_INSTANCE_PORT", &ok);
    return (ok && p >= 0 && p < 65536) ? static_cast<quint16>(p) : SingleInstanceServer::kDefaultPort;
}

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

} // namespace

SingleInstanceServer::SingleInstanceServer() : m_port(configuredPort()) {}

SingleInstanceServer::SingleInstanceServer(quint16 port, QObject *parent) : QObject(parent), m_port(port) {}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::isListening() const { return m_server && m_server->isListening(); }

QCoro::Task<bool> SingleInstanceServer::probeOrListen()
{
    QPointer self(this);
    if (m_port != 0) {
        QTcpSocket probe;
        // Ends on connected, on an error (a refusal comes back at once) or after the time-out.
        // A socket time-out is real time, also under a test clock, as in QCoro's own waits.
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
            probe.write(kShowWindow);
            probe.flush();
            if (probe.bytesToWrite() > 0)
                co_await qCoro(probe).waitForBytesWritten(std::chrono::milliseconds(kProbeTimeoutMs));
            probe.disconnectFromHost();
            if (probe.state() != QAbstractSocket::UnconnectedState)
                co_await qCoro(probe).waitForDisconnected(std::chrono::milliseconds(kProbeTimeoutMs));
            appLogger().info(QStringLiteral("Another Pellmar instance is already running; notifying it to show the window."));
            co_return false;
        }
        if (!isNobodyListening(probe.error()))
            appLogger().warning(QStringLiteral("Single instance probe failed: ") + probe.errorString(), probe.errorString());
        probe.abort();
    }
    if (self)
        listen();
    co_return true;
}

void SingleInstanceServer::listen()
{
    if (isListening())
        return;
    auto *server = new QTcpServer(this);
    connect(server, &QTcpServer::acceptError, this, [server](QAbstractSocket::SocketError) {
        appLogger().warning(QStringLiteral("Single instance listener error: ") + server->errorString(), server->errorString());
    });
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection())
            handleConnection(socket);
    });
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), m_port)) {
        const QString error = server->errorString();
        delete server;
        appLogger().error(QStringLiteral("Failed to bind single-instance listener on port %1 (possibly taken by another "
                                         "application, single-instance guarantee is degraded): %2")
                              .arg(m_port)
                              .arg(error),
                          error);
        return;
    }
    m_server = server;
    appLogger().info(QStringLiteral("Pellmar single-instance listener started on port %1.").arg(server->serverPort()));
}

void SingleInstanceServer::handleConnection(QTcpSocket *socket)
{
    // The hand-over text may arrive split over several reads: collect it until it is complete,
    // is plainly something else, or the peer closes.
    struct State {
        QByteArray received;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    const QByteArray expected(kShowWindow);

    connect(socket, &QTcpSocket::readyRead, this, [this, socket, state, expected] {
        const QByteArray chunk = socket->readAll();
        if (state->done)
            return;
        state->received += chunk;
        const QString text = QString::fromUtf8(state->received); // malformed bytes become U+FFFD
        if (text == QLatin1String(kShowWindow)) {
            state->done = true;
            appLogger().info(QStringLiteral("Received show-window signal from a second Pellmar instance"));
            emit showRequested();
            if (m_onShow)
                m_onShow();
            return;
        }
        if (!expected.startsWith(state->received)) {
            state->done = true;
            appLogger().warning(QStringLiteral("Single instance listener ignored unexpected data (%1 bytes)")
                                    .arg(state->received.size()));
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [socket](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::RemoteHostClosedError)
            appLogger().warning(QStringLiteral("Single instance client error: ") + socket->errorString(), socket->errorString());
        socket->abort();
    });
    connect(socket, &QTcpSocket::disconnected, this, [socket, state] {
        if (!state->done && !state->received.isEmpty())
            appLogger().warning(QStringLiteral("Single instance listener ignored an incomplete message (%1 bytes)")
                                    .arg(state->received.size()));
        state->done = true;
        socket->deleteLater();
    });
}

QCoro::Task<void> SingleInstanceServer::dispose()
{
    if (m_server) {
        m_server->close();
        delete m_server.data();
    }
    co_return;
}

} // namespace pm
