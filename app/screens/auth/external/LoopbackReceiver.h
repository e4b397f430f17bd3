// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/LoopbackLimits.h"
#include "services/realtime/OneShot.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QTcpSocket;

namespace pm {

namespace loopback {

/// The first line of an HTTP request: what the receiver needs of it.
struct RequestHead {
    QByteArray method;
    QByteArray target; // origin form: path and query as sent
};

enum class HeadStatus { incomplete, malformed, complete };
struct ParsedHead {
    HeadStatus status = HeadStatus::incomplete;
    RequestHead head;
};

/// A request head larger than this is refused: a browser's callback is far smaller.
inline constexpr qsizetype kMaxHeadBytes = 8 * 1024;

/// Reads the request line from what a connection sent so far; complete once the head's blank
/// line arrived.
[[nodiscard]] ParsedHead parseHead(QByteArrayView received);

/// What the receiver answers to one request while it waits for expectedState.
struct Answer {
    int status = 200;
    QString message;
    /// Set when the request ends the wait: the ticket, or none for a callback without one.
    std::optional<std::optional<QString>> outcome;
};
[[nodiscard]] Answer answerFor(const RequestHead &head, const QString &expectedState);

/// The whole HTML page shown in the browser for a message.
[[nodiscard]] QByteArray resultPage(const QString &message);
/// A complete HTTP/1.1 response carrying the page of the message; the connection closes after it.
[[nodiscard]] QByteArray htmlResponse(int status, const QString &message);

} // namespace loopback

/// The tiny HTTP server on 127.0.0.1 that the platform redirects the system browser to with the
/// one-time ticket. Lives for one system-browser sign-in; the flow closes it.
class LoopbackReceiver : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kFirstPort = 53683;
    static constexpr int kPortCount = 5;
    static constexpr qint64 kWaitMs = 180'000;
    /// A connection that sends no whole request head within this long is dropped.
    static constexpr qint64 kIdleMs = 10'000;
    /// Other local users reach the ports too: one sign-in needs a connection or two of the browser.
    static constexpr int kMaxConnections = 8;
    static constexpr int kMaxConnectionsPerPeer = 4;
    static constexpr int kFirstByteMs = 5000;

    [[nodiscard]] static QList<quint16> defaultPorts();
    /// Listens on the first of the ports that binds; none when all of them fail.
    [[nodiscard]] static std::unique_ptr<LoopbackReceiver> bind(const QList<quint16> &ports = defaultPorts());
    ~LoopbackReceiver() override;

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] bool isWaiting() const { return m_waiting; }
    /// "http://127.0.0.1:<port>/auth/callback".
    [[nodiscard]] QString redirectUri() const;

    /// The ticket of the first callback with the right state; none after kWaitMs, for a callback
    /// without a ticket, or when the receiver closes first. Requests are answered only meanwhile.
    QCoro::Task<std::optional<QString>> waitForTicket(QString expectedState);
    /// Stops listening and drops every connection; a running wait answers none.
    void close();

private:
    LoopbackReceiver();
    void accept();
    void onData(QTcpSocket *socket);
    void endWait(std::optional<QString> ticket);
    void drop(QTcpSocket *socket);

    QTcpServer m_server;
    LoopbackLimits m_limits;
    quint16 m_port = 0;
    bool m_waiting = false;
    QString m_expectedState;
    realtime::OneShot<std::optional<QString>> m_result;
    Timer m_waitTimer;
    void makeRoom();

    struct Pending {
        QByteArray received;
        std::shared_ptr<Timer> idle;
        quint64 order = 0;
    };
    QHash<QTcpSocket *, Pending> m_connections;
    quint64 m_accepted = 0;
};

} // namespace pm
