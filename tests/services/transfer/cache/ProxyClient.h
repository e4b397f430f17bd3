// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bare HTTP/1.1 client for the media proxy's tests: sends exactly the bytes given and reads
// the reply until the server closes, or drops the connection after a number of body bytes.

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroIODevice>
#include <QCoro/QCoroTask>
#include <QTcpSocket>

#include <optional>

namespace pm::test {

struct RawReply {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool closedEarly = false;

    [[nodiscard]] QByteArray header(QByteArrayView name) const
    {
        for (const auto &[k, v] : headers) {
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        }
        return {};
    }
};

inline RawReply parseRawReply(const QByteArray &raw)
{
    RawReply out;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return out;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    out.status = status.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            out.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    out.body = raw.mid(end + 4);
    return out;
}

/// Sends request to 127.0.0.1:port; stopAfterBody >= 0 closes once that much body has come.
inline QCoro::Task<RawReply> rawRequest(quint16 port, QByteArray request, qint64 stopAfterBody = -1)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool connected = co_await qCoro(socket).waitForConnected(5'000);
    if (!connected)
        co_return RawReply{};
    socket.write(request);
    QByteArray raw;
    bool early = false;
    while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
        if (socket.bytesAvailable() == 0) {
            const bool more = co_await qCoro(socket).waitForReadyRead(10'000);
            if (!more && socket.bytesAvailable() == 0)
                break;
        }
        raw += socket.readAll();
        if (stopAfterBody >= 0) {
            const qsizetype end = raw.indexOf("\r\n\r\n");
            if (end >= 0 && raw.size() - end - 4 >= stopAfterBody) {
                raw.truncate(end + 4 + stopAfterBody);
                early = true;
                socket.abort();
                break;
            }
        }
    }
    RawReply reply = parseRawReply(raw);
    reply.closedEarly = early;
    co_return reply;
}

/// A GET of a proxy address as a player sends it: its path and query exactly as handed out.
inline QByteArray getRequest(const QString &address, const QByteArray &range = {}, const QByteArray &method = "GET")
{
    const QByteArray text = address.toUtf8();
    const qsizetype path = text.indexOf('/', 7);
    QByteArray out = method + ' ' + text.mid(path) + " HTTP/1.1\r\nHost: " + text.mid(7, path - 7) + "\r\n";
    if (!range.isEmpty())
        out += "Range: " + range + "\r\n";
    return out + "\r\n";
}

} // namespace pm::test
