// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackReceiver.h"

#include "core/UrlQuery.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace pm {

namespace loopback {

namespace {
const QString kCallbackPath = QStringLiteral("/auth/callback");

bool isTokenChar(char c)
{
    // RFC 9110 tchar: what a method may consist of.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

QString reasonPhrase(int status)
{
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 400: return QStringLiteral("Bad Request");
    case 404: return QStringLiteral("Not Found");
    case 431: return QStringLiteral("Request Header Fields Too Large");
    default: return QStringLiteral("Error");
    }
}
} // namespace

ParsedHead parseHead(QByteArrayView received)
{
    ParsedHead parsed;
    qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    qsizetype bare = received.indexOf(QByteArrayView("\n\n"));
    if (end < 0 || (bare >= 0 && bare < end))
        end = bare;
    if (end < 0) {
        parsed.status = received.size() > kMaxHeadBytes ? HeadStatus::malformed : HeadStatus::incomplete;
        return parsed;
    }
    if (end > kMaxHeadBytes) {
        parsed.status = HeadStatus::malformed;
        return parsed;
    }
    QByteArrayView line = received.first(end);
    if (const qsizetype nl = line.indexOf('\n'); nl >= 0)
        line = line.first(nl);
    if (line.endsWith('\r'))
        line.chop(1);
    // METHOD SP request-target SP HTTP-version, nothing else.
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    parsed.status = HeadStatus::malformed;
    if (sp1 <= 0 || sp2 <= sp1 + 1 || line.indexOf(' ', sp2 + 1) >= 0)
        return parsed;
    const QByteArrayView method = line.first(sp1);
    const QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
    const QByteArrayView version = line.sliced(sp2 + 1);
    for (char c : method)
        if (!isTokenChar(c))
            return parsed;
    if (!target.startsWith('/') || !version.startsWith("HTTP/"))
        return parsed;
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return parsed;
    parsed.status = HeadStatus::complete;
    parsed.head.method = method.toByteArray();
    parsed.head.target = target.toByteArray();
    return parsed;
}

Answer answerFor(const RequestHead &head, const QString &expectedState)
{
    // Any method is treated alike.
    const QUrl url = QUrl::fromEncoded(head.target, QUrl::StrictMode);
    if (!url.isValid() || url.path() != kCallbackPath || !url.host().isEmpty())
        return {404, QStringLiteral("Not Found"), std::nullopt};
    QString state;
    QString ticket;
    bool hasState = false;
    bool ticketSeen = false;
    for (const auto &[key, value] : queryItemsOf(url)) {
        // The first of repeated keys counts, as in the platform's own redirect.
        if (key == QLatin1String("state") && !hasState) {
            state = value;
            hasState = true;
        } else if (key == QLatin1String("ticket") && !ticketSeen) {
            ticket = value;
            ticketSeen = true;
        }
    }
    if (!hasState || state != expectedState)
        return {200, QStringLiteral("该响应不对应，请回到客户端重试！"), std::nullopt};
    if (!ticket.isEmpty())
        return {200, QStringLiteral("已完成授权，可以关闭本页面并返回 Pellmar Client 客户端"),
                std::optional<QString>(ticket)};
    return {400, QStringLiteral("授权未返回票据，请重新登录！"), std::optional<QString>()};
}

QByteArray resultPage(const QString &message)
{
    // Only the receiver's own fixed texts are ever inserted.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>Pellmar</title>\n<style>\n"
                          "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
                          "background:#0f1115;color:#e8eaed;font-family:system-ui,-apple-system,\"Segoe UI\","
                          "sans-serif;}\n.box{padding:24px;text-align:center;}\n"
                          "p{margin:0;font-size:16px;line-height:1.7;}\n</style>\n</head>\n<body>\n"
                          "<div class=\"box\"><p>%1</p></div>\n</body>\n</html>\n")
        .arg(message)
        .toUtf8();
}

QByteArray htmlResponse(int status, const QString &message)
{
    const QByteArray body = resultPage(message);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status).toLatin1() + "\r\n";
    out += "Content-Type: text/html; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

} // namespace loopback

QList<quint16> LoopbackReceiver::defaultPorts()
{
    QList<quint16> ports;
    for (int i = 0; i < kPortCount; ++i)
        ports.append(static_cast<quint16>(kFirstPort + i));
    return ports;
}

LoopbackReceiver::LoopbackReceiver()
    : m_limits(QStringLiteral("Sign-in receiver"), {kMaxConnections, kMaxConnectionsPerPeer, kFirstByteMs})
{
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &Timer::timeout, this, [this] { endWait(std::nullopt); });
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackReceiver::accept);
}

LoopbackReceiver::~LoopbackReceiver() { close(); }

std::unique_ptr<LoopbackReceiver> LoopbackReceiver::bind(const QList<quint16> &ports)
{
    std::unique_ptr<LoopbackReceiver> receiver(new LoopbackReceiver());
    for (const quint16 port : ports) {
        if (receiver->m_server.listen(QHostAddress(QHostAddress::LocalHost), port)) {
            receiver->m_port = receiver->m_server.serverPort();
            return receiver;
        }
    }
    return nullptr;
}

QString LoopbackReceiver::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + QStringLiteral("/auth/callback");
}

QCoro::Task<std::optional<QString>> LoopbackReceiver::waitForTicket(QString expectedState)
{
    if (!m_server.isListening() || m_waiting || m_result.isDone())
        co_return std::nullopt;
    m_expectedState = std::move(expectedState);
    m_waiting = true;
    m_waitTimer.start(kWaitMs);
    const realtime::OneShot<std::optional<QString>> result = m_result;
    const std::optional<QString> ticket = co_await result.wait();
    co_return ticket;
}

void LoopbackReceiver::close()
{
    m_server.close();
    const QList<QTcpSocket *> open = m_connections.keys();
    for (QTcpSocket *socket : open)
        drop(socket);
    endWait(std::nullopt);
}

void LoopbackReceiver::endWait(std::optional<QString> ticket)
{
    m_waitTimer.stop();
    if (!m_waiting) {
        m_result.complete(std::nullopt); // a wait that never started answers none too
        return;
    }
    m_waiting = false;
    // Nothing is answered once the wait is over: requests still being read are dropped.
    const QList<QTcpSocket *> open = m_connections.keys();
    for (QTcpSocket *socket : open)
        drop(socket);
    m_result.complete(std::move(ticket));
}

void LoopbackReceiver::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (!m_waiting) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        makeRoom();
        if (!m_limits.admit(socket))
            continue;
        auto idle = std::make_shared<Timer>();
        idle->setSingleShot(true);
        connect(idle.get(), &Timer::timeout, this, [this, socket] { drop(socket); });
        idle->start(kIdleMs);
        m_connections.insert(socket, Pending{{}, idle, ++m_accepted});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_connections.remove(socket))
                socket->deleteLater();
        });
    }
}

void LoopbackReceiver::makeRoom()
{
    // Browsers open spare connections that send nothing, and anything local may hang one: when
    // every place is held, the oldest unfinished request gives way, so the callback always gets in.
    if (m_limits.open() < m_limits.limits().maxOpen || m_connections.isEmpty())
        return;
    auto oldest = m_connections.cbegin();
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it)
        if (it->order < oldest->order)
            oldest = it;
    QTcpSocket *socket = oldest.key();
    m_limits.release(socket);
    drop(socket);
}

void LoopbackReceiver::drop(QTcpSocket *socket)
{
    if (!m_connections.remove(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LoopbackReceiver::onData(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->received += socket->readAll();
    const loopback::ParsedHead parsed = loopback::parseHead(it->received);
    if (parsed.status == loopback::HeadStatus::incomplete)
        return;
    // One request per connection: it is answered (or refused) and the connection ends.
    m_connections.remove(socket);
    socket->disconnect(this);
    loopback::Answer answer;
    if (parsed.status == loopback::HeadStatus::malformed)
        answer = {400, QStringLiteral("Bad Request"), std::nullopt};
    else
        answer = loopback::answerFor(parsed.head, m_expectedState);
    socket->write(loopback::htmlResponse(answer.status, answer.message));
    socket->flush();
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    // The answer went out before the wait ends.
    if (answer.outcome)
        endWait(*answer.outcome);
}

} // namespace pm
