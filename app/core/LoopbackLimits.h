// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QTcpSocket;

namespace pm {

/// The limits of a listener on 127.0.0.1, which every local user can reach: a connection that sends
/// nothing within `idleMs` is dropped, and at most `maxOpen` are open at once, `maxPerPeer` of them
/// from one other peer (a local user other than the program's own, else an address that cannot be
/// told). Refusals are logged, the first
/// and then every hundredth, so a flood cannot fill the log.
class LoopbackLimits : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int maxOpen = 16;
        int maxPerPeer = 8;
        int idleMs = 5000;
    };

    LoopbackLimits(QString listener, Limits limits, QObject *parent = nullptr);

    /// true: serve the socket; it counts until it is destroyed. false: it was aborted and will be deleted.
    bool admit(QTcpSocket *socket);
    /// The socket stops counting now rather than when it is destroyed, so its place is free at
    /// once; a socket not admitted, or released before, is ignored.
    void release(QTcpSocket *socket);
    [[nodiscard]] int open() const { return m_open; }
    [[nodiscard]] int refused() const { return m_refused; }
    [[nodiscard]] const Limits &limits() const { return m_limits; }

    /// The user id that owns the other end of a loopback connection, read from the kernel's socket
    /// tables; none when it cannot be told.
    [[nodiscard]] static std::optional<uint> peerUid(const QTcpSocket &socket);

private:
    void refuse(QTcpSocket *socket, const QString &peer, const char *why);

    QString m_listener;
    Limits m_limits;
    int m_open = 0;
    int m_refused = 0;
    QHash<QString, int> m_perPeer;
    QHash<QTcpSocket *, QString> m_peerOf;
};

} // namespace pm
