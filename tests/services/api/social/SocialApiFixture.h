// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../ApiTestSupport.h"
#include "TestLog.h"
#include "core/Json.h"

#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace pm::test {

/// The fake server selected, two accounts on it (alice signs the requests), and a look at what
/// each request carried inside its envelope.
class SocialApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
        alice = server->state().addAccount(QStringLiteral("alice"), kPassword);
        bob = server->state().addAccount(QStringLiteral("bob"), kPassword);
    }

    [[nodiscard]] QString base() const { return server->httpUrl(); }

    /// The inner body of the last request to path as sent, without the credentials the client
    /// appends (members in their order); "<none>" when nothing was sent there.
    [[nodiscard]] QString sentBody(const QString &path) const
    {
        const auto requests = server->requestsTo(path);
        if (requests.isEmpty())
            return QStringLiteral("<none>");
        QString text = QString::fromUtf8(requests.last().innerText);
        const QString tail =
            QStringLiteral(R"("uid":%1,"password":"%2","detail_error":true})").arg(alice).arg(kPassword);
        if (!text.endsWith(tail))
            return QStringLiteral("<unsigned> ") + text;
        text.chop(tail.size());
        if (text.endsWith(u','))
            text.chop(1);
        return text + u'}';
    }

    /// Answers path with a fixed reply text instead of the fake's own endpoint.
    void answer(const QString &path, const QByteArray &reply)
    {
        server->secretRoute(path, [reply](const fake::SecretCall &) { return fake::SecretReply::plain(reply); });
    }

    /// A loopback HTTP server that keeps each request line as it arrived (the fake server
    /// decodes paths) and answers every request with one fixed reply.
    struct RawHttp {
        QTcpServer listener;
        QList<QByteArray> requestLines;
        QByteArray contentType = "application/json";
        QByteArray body = "[]";
        int status = 200;

        RawHttp()
        {
            listener.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this] {
                QTcpSocket *socket = listener.nextPendingConnection();
                auto *seen = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, seen] {
                    seen->append(socket->readAll());
                    if (!seen->contains("\r\n\r\n"))
                        return;
                    requestLines.append(seen->left(seen->indexOf("\r\n")));
                    seen->clear();
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType
                                  + "\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, seen] {
                    delete seen;
                    socket->deleteLater();
                });
            });
        }
        [[nodiscard]] QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort()); }
    };

    static inline const QString kPassword = QStringLiteral("pw");
    qint64 alice = 0;
    qint64 bob = 0;
};

} // namespace pm::test
