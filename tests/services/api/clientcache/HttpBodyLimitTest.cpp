// SPDX-License-Identifier: GPL-3.0-or-later
// Reply bodies past the client's limit end as a clear failure, as soon as the limit is passed.
#include "AwaitTask.h"
#include "TestApp.h"
#include "services/api/PmHttpClient.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace pm;

namespace {

/// Answers every request with a fixed head, then `bodyBytes` bytes, then closes (or stays open when hang).
class RawHttpServer {
public:
    // Port 0 lets the system pick a free port, which url() reads back. The connected lambdas use
    // this object, so it must not move or go away while connections are being served.
    RawHttpServer(QByteArray head, qint64 bodyBytes, bool hang)
        : m_head(std::move(head)), m_body(bodyBytes), m_hang(hang)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort())); }

private:
    void serve(QTcpSocket *socket)
    {
        // Both values belong to one connection. The lambdas connected below share them, and they
        // are freed once those connections go away with the socket.
        auto request = std::make_shared<QByteArray>();
        auto left = std::make_shared<qint64>(m_body);
        auto more = [this, socket, left] {
            // A chunk at a time, so the client sees the body stream in.
            if (*left <= 0 || socket->bytesToWrite() > 0)
                return;
            // The next chunk is queued only after bytesWritten has reported the previous one gone.
            // A body of 4 * 256 KiB thus leaves in 16 chunks of 64 KiB.
            const qint64 n = std::min<qint64>(*left, 64 * 1024);
            *left -= n;
            socket->write(QByteArray(n, 'a'));
            // A hanging server keeps the connection open after its last byte, so the client cannot
            // take a close for the end of the body.
            if (*left == 0 && !m_hang)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        // A request may arrive in several pieces; nothing is answered until the blank line that
        // ends its head is there.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, more] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n") || request->isEmpty())
                return;
            request->clear();
            socket->write(m_head);
            // Without a body more() returns at once and would never close the connection, so that
            // case is closed here.
            if (m_body == 0 && !m_hang)
                socket->disconnectFromHost();
            more();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    QByteArray m_head;
    qint64 m_body;
    bool m_hang;
};

} // namespace

class HttpBodyLimitTest : public test::AppTest {
protected:
    // The limit is tested with bodies that stream over real sockets, under a deadline in real
    // time.
    bool useFakeClock() const override { return false; }
};

TEST_F(HttpBodyLimitTest, BodiesPastTheLimitFailNamingItAndTheRestAreResponses)
{
    EXPECT_EQ(HttpClient().maxBodyBytes(), 32 * 1024 * 1024);
    constexpr qint64 kLimit = 256 * 1024;
    // With refused set, send() must throw BodyTooLarge; otherwise the reply must arrive with
    // bodyBytes bytes, whatever its status.
    struct Case {
        const char *name;
        QByteArray head;
        qint64 bodyBytes;
        bool hang;
        bool refused;
    };
    // The rows pin the boundary: 262144 bytes, exactly 256 * 1024, still pass, and one byte more
    // is refused, even under an error status. The hanging rows end only if the client gives up by
    // itself.
    const Case cases[] = {
        // Refused on the declared length alone: the server never sends a byte of it.
        {"declared too long", "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n", 0, true, true},
        {"streams past the limit", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 4 * kLimit, true, true},
        {"error status too long", "HTTP/1.1 500 Oops\r\nConnection: close\r\n\r\n", kLimit + 1, false, true},
        {"exactly the limit", "HTTP/1.1 200 OK\r\nContent-Length: 262144\r\n\r\n", kLimit, false, false},
        {"undeclared within", "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n", kLimit - 1, false, false},
    };
    for (const Case &c : cases) {
        // The server is declared before the client, so it is destroyed after it and outlives the
        // client's connections.
        RawHttpServer server(c.head, c.bodyBytes, c.hang);
        HttpClient client;
        client.setMaxBodyBytes(kLimit);
        try {
            // An empty result means that the request neither answered nor failed within 20
            // seconds.
            const auto response = test::awaitTask(client.send("GET", server.url(), {}), 20'000);
            ASSERT_TRUE(response) << c.name << ": no answer";
            EXPECT_FALSE(c.refused) << c.name;
            EXPECT_EQ(response->body.size(), c.bodyBytes) << c.name;
        } catch (const BodyTooLarge &e) {
            // A row that should have passed but was refused ends up here and fails; the opposite
            // mistake is caught by the check after send().
            EXPECT_TRUE(c.refused) << c.name;
            EXPECT_EQ(e.limitBytes(), kLimit);
            EXPECT_TRUE(
                QString::fromUtf8(e.what()).startsWith(QStringLiteral("reply body exceeds the limit of 256 KiB")))
                << e.what();
        }
    }
}
