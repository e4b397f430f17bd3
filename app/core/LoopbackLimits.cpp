// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackLimits.h"

#include "Log.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace pm {

namespace {

// "0100007F:D0F8" -> the port; the address is loopback on both ends anyway.
std::optional<quint16> portOf(const QByteArray &field)
{
    const qsizetype colon = field.lastIndexOf(':');
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const uint port = field.mid(colon + 1).toUInt(&ok, 16);
    return ok && port <= 0xFFFF ? std::optional(quint16(port)) : std::nullopt;
}

// A line of /proc/net/tcp: "sl local rem st queues tr tm retrnsmt uid ...".
std::optional<uint> uidIn(const QString &table, quint16 local, quint16 remote)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    file.readLine(); // the header
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 8)
            continue;
        if (portOf(fields.at(1)) != local || portOf(fields.at(2)) != remote)
            continue;
        bool ok = false;
        const uint uid = fields.at(7).toUInt(&ok);
        if (ok)
            return uid;
    }
    return std::nullopt;
}

} // namespace

LoopbackLimits::LoopbackLimits(QString listener, Limits limits, QObject *parent)
    : QObject(parent), m_listener(std::move(listener)), m_limits(limits)
{}

std::optional<uint> LoopbackLimits::peerUid(const QTcpSocket &socket)
{
    // The peer's own socket is the row whose local end is our remote end.
    const quint16 theirs = socket.peerPort();
    const quint16 ours = socket.localPort();
    if (auto uid = uidIn(QStringLiteral("/proc/net/tcp"), theirs, ours))
        return uid;
    return uidIn(QStringLiteral("/proc/net/tcp6"), theirs, ours);
}

void LoopbackLimits::refuse(QTcpSocket *socket, const QString &peer, const char *why)
{
    ++m_refused;
    if (m_refused == 1 || m_refused % 100 == 0)
        appLogger().warning(QStringLiteral("%1 refused a connection from %2: %3 (%4 refused so far)")
                                .arg(m_listener, peer, QLatin1String(why))
                                .arg(m_refused));
    socket->abort();
    socket->deleteLater();
}

void LoopbackLimits::release(QTcpSocket *socket)
{
    const auto it = m_peerOf.constFind(socket);
    if (it == m_peerOf.cend())
        return;
    const QString peer = it.value();
    m_peerOf.erase(it);
    --m_open;
    if (--m_perPeer[peer] <= 0)
        m_perPeer.remove(peer);
}

bool LoopbackLimits::admit(QTcpSocket *socket)
{
    if (m_open >= m_limits.maxOpen) {
        refuse(socket, socket->peerAddress().toString(), "too many open connections");
        return false;
    }
    const std::optional<uint> uid = peerUid(*socket);
    const QString peer = uid ? QStringLiteral("user %1").arg(*uid) : socket->peerAddress().toString();
    int &mine = m_perPeer[peer];
    // The program's own user (its views, players, browser, a later copy) counts against the total only.
    const bool ownUser = uid && *uid == uint(::getuid());
    if (!ownUser && mine >= m_limits.maxPerPeer) {
        refuse(socket, peer, "too many connections of that peer");
        return false;
    }
    ++mine;
    ++m_open;
    m_peerOf.insert(socket, peer);
    connect(socket, &QObject::destroyed, this, [this, socket] { release(socket); });
    // Nothing sent in time: the connection only holds a place.
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(socket, &QTcpSocket::readyRead, idle, &QTimer::stop);
    connect(idle, &QTimer::timeout, socket, [this, socket, peer] {
        if (socket->bytesAvailable() > 0)
            return;
        appLogger().info(QStringLiteral("%1 dropped an idle connection from %2").arg(m_listener, peer));
        socket->abort();
    });
    idle->start(m_limits.idleMs);
    return true;
}

} // namespace pm
