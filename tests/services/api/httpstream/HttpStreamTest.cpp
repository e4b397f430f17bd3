// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client's send progress, streamed responses with back-pressure and an idle limit, and
// the forced close of one request, against a loopback server the test scripts byte by byte.
#include "AwaitTask.h"
#include "TestApp.h"
#include "services/api/PmHttpClient.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace pm;
using namespace pm::test;

namespace {

/// Hands each complete request (head and Content-Length body) to the test's handler, which
/// answers by writing to the socket itself.
class ScriptedServer {
public:
    using Handler = std::function<void(QTcpSocket *socket, const QByteArray &head)>;

    // The handler runs inside the socket's readyRead signal, so anything it captures by reference
    // must outlive the server's connections.
    explicit ScriptedServer(Handler handler) : m_handler(std::move(handler))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QUrl url(const QString &path = QStringLiteral("/x")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    [[nodiscard]] int connections() const { return m_connections; }
    [[nodiscard]] int closedByClient() const { return m_closedByClient; }
    // This covers the latest request only: the count is set anew from the buffer and not added up
    // over requests or connections.
    [[nodiscard]] qint64 bodyBytesReceived() const { return m_bodyBytes; }

private:
    void serve(QTcpSocket *socket)
    {
        ++m_connections;
        auto buffer = std::make_shared<QByteArray>();
        // readyRead may bring any part of a request, so the bytes gather in a buffer of this
        // connection until the head and the declared body are complete.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            // Without a Content-Length the length stays 0, and the handler runs as soon as the
            // head is complete.
            qint64 length = 0;
            // Splitting at the line feed leaves a carriage return at the end of each line, which
            // trimmed() removes. The 15 is the length of "content-length:".
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 is the length of the blank line's "\r\n\r\n". With the head ending at 100 and
            // 154 bytes buffered, 50 belong to the body.
            m_bodyBytes = buffer->size() - end - 4;
            if (m_bodyBytes < length)
                return;
            // Emptied before the handler runs, so the next request on a kept connection starts
            // from nothing. The head was copied out above.
            buffer->clear();
            m_handler(socket, head);
        });
        // A disconnect counts as the client's unless closeFromServer() has marked the socket.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (!socket->property("serverClosed").toBool())
                ++m_closedByClient;
            socket->deleteLater();
        });
    }

    QTcpServer m_server;
    Handler m_handler;
    int m_connections = 0;
    int m_closedByClient = 0;
    qint64 m_bodyBytes = 0;
};

// The mark is set before disconnecting because the disconnected signal may be emitted during that
// very call, and its handler reads the mark.
void closeFromServer(QTcpSocket *socket)
{
    socket->setProperty("serverClosed", true);
    socket->disconnectFromHost();
}

/// Writes `total` bytes of a counting pattern whenever the socket's own buffer runs low, so the
/// server only moves as fast as the client takes; the count written so far is in *written.
void pump(QTcpSocket *socket, qint64 total, std::shared_ptr<qint64> written, bool closeAtEnd)
{
    // The lambda goes on running from bytesWritten after pump() has returned, so it holds copies
    // and shares the counter through its pointer.
    auto more = [socket, total, written, closeAtEnd] {
        // Pieces of 64 KiB are added while less than 256 KiB wait in the socket, so the backlog
        // stays under 320 KiB. When the client stops reading, bytesToWrite() stops falling and
        // *written stands still.
        while (*written < total && socket->bytesToWrite() < 256 * 1024) {
            const qint64 n = std::min<qint64>(64 * 1024, total - *written);
            QByteArray piece(n, Qt::Uninitialized);
            // The pattern repeats every 251 bytes, which does not divide the piece size: the
            // second piece starts at 65536 % 251 = 25. A lost or repeated piece therefore shifts
            // the values and isPattern() notices.
            for (qint64 i = 0; i < n; ++i)
                piece[i] = char((*written + i) % 251);
            socket->write(piece);
            *written += n;
        }
        // The connection closes only once the socket's buffer has drained, on a later bytesWritten
        // if need be.
        if (*written == total && closeAtEnd && socket->bytesToWrite() == 0)
            closeFromServer(socket);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

QByteArray head200(qint64 length, const QByteArray &extra = {})
{
    // Lines in extra must bring their own "\r\n"; the last one here is the blank line that ends
    // the head.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n" + extra + "\r\n";
}

// Runs the task and returns a copy of the expected failure. Another exception is recorded as a
// test failure; a task that ends without throwing gives an empty result, so callers check that
// there is one.
template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task, int deadlineMs = 10'000)
{
    try {
        (void)awaitTask(std::move(task), deadlineMs);
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "another failure: " << e.what();
    }
    return std::nullopt;
}

// An empty piece marks the end of the body. A failure passes through as an exception and takes the
// bytes collected so far with it, so a test that needs those collects them itself. The stream is
// held by reference and must outlive the task.
QCoro::Task<QByteArray> readAll(HttpStream &stream, qint64 pieceBytes = HttpStream::kDefaultPieceBytes)
{
    QByteArray all;
    for (;;) {
        const QByteArray piece = co_await stream.read(pieceBytes);
        if (piece.isEmpty())
            break;
        all += piece;
    }
    co_return all;
}

// The offset is the position of the first byte within the whole body, for checking a part taken
// from its middle.
bool isPattern(const QByteArray &bytes, qint64 offset = 0)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != char((offset + i) % 251))
            return false;
    }
    return true;
}

class HttpStreamTest : public AppTest {
protected:
    // The first limit, 2,000 ms, bounds the wait for the headers, the second, 5,000 ms, a read
    // that waits for bytes. The tests reach both by moving the clock with advance() instead of
    // waiting.
    HttpClient client{std::nullopt, QSslConfiguration::defaultConfiguration(), HttpClient::Timeouts{2'000, 5'000}};
};

} // namespace

TEST_F(HttpStreamTest, HeadersComeFirstAndTheBodyAsItArrives)
{
    // The server deletes its sockets after a disconnect; a QPointer turns null then instead of
    // dangling.
    QPointer<QTcpSocket> held;
    ScriptedServer server([&](QTcpSocket *socket, const QByteArray &) {
        held = socket;
        // Ten bytes are declared but four sent, so the body stays open until the test writes the
        // rest.
        socket->write(head200(10, "ETag: \"v1\"\r\n") + "abcd");
    });
    auto stream = awaitTask(client.openStream("GET", server.url(), {}));
    ASSERT_TRUE(stream && *stream);
    HttpStream &s = **stream;
    EXPECT_EQ(s.status(), 200);
    // The server sent "ETag"; the lookup ignores case, as header names require.
    EXPECT_EQ(s.header("etag"), QByteArray("\"v1\""));
    EXPECT_EQ(awaitTask(s.read()), QByteArray("abcd"));
    EXPECT_EQ(s.bytesRead(), 4);
    EXPECT_FALSE(s.atEnd());

    // The next read waits for the rest.
    std::optional<QByteArray> rest;
    // The lambda needs a name: its captures live in the closure, which a temporary would take away
    // while the coroutine is still suspended.
    auto restFn = [&]() -> QCoro::Task<void> { rest = co_await readAll(s); };
    auto reading = restFn();
    // A condition that never holds makes waitUntil() run events for its whole limit, here 100 ms,
    // which gives a read that ends too early time to show itself.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(rest);
    held->write("efghij");
    ASSERT_TRUE(waitUntil([&] { return rest.has_value(); }));
    EXPECT_EQ(*rest, QByteArray("efghij"));
    EXPECT_TRUE(s.atEnd());
    EXPECT_EQ(s.bytesRead(), 10);
    EXPECT_EQ(awaitTask(s.read()), QByteArray()); // the end stays the end
}

TEST_F(HttpStreamTest, ErrorStatusesAreStreamsWithTheirBody)
{
    ScriptedServer server([](QTcpSocket *socket, const QByteArray &) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    });
    auto stream = awaitTask(client.openStream("GET", server.url(), {}));
    ASSERT_TRUE(stream && *stream);
    // A status such as 404 is no failure of the request: openStream() still hands out a stream,
    // and the body is read as usual.
    EXPECT_EQ((*stream)->status(), 404);
    EXPECT_EQ(awaitTask(readAll(**stream)), QByteArray("not found"));
}

TEST_F(HttpStreamTest, AReaderThatDoesNotPullHoldsTheServerBack)
{
    // The body has to be far larger than all buffers between the two sides, or the server could
    // write it out without anyone reading.
    constexpr qint64 kTotal = 96LL * 1024 * 1024;
    auto written = std::make_shared<qint64>(0);
    ScriptedServer server([&](QTcpSocket *socket, const QByteArray &) {
        socket->write(head200(kTotal));
        pump(socket, kTotal, written, true);
    });
    // The last argument bounds what the client buffers ahead of its reader, here 128 KiB.
    auto stream = awaitTask(client.openStream("GET", server.url(), {}, {}, 128 * 1024));
    ASSERT_TRUE(stream && *stream);
    // Let the server write until it cannot: the kernel's buffers and Qt's bounded one fill up.
    qint64 last = -1;
    // The server counts as stuck after five rounds in a row, each running events for 50 ms,
    // without a new byte; any progress starts the count again.
    for (int stable = 0; stable < 5;) {
        AppTest::processEvents();
        waitUntil([] { return false; }, 50);
        stable = *written == last ? stable + 1 : 0;
        last = *written;
    }
    // A third of the total is 32 MiB, which leaves ample room for kernel buffers of different
    // sizes.
    EXPECT_LT(*written, kTotal / 3) << "the client read on without a reader";
    // Reading makes room again, so the server's pump resumes and the rest arrives. The length and
    // the pattern then show that the pause lost or repeated nothing.
    const auto body = awaitTask(readAll(**stream, 1024 * 1024), 60'000);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), kTotal);
    EXPECT_TRUE(isPattern(*body));
}

TEST_F(HttpStreamTest, OnlyAWaitingReadIsTimedAndItEndsAfterTheIdleLimit)
{
    QPointer<QTcpSocket> held;
    ScriptedServer server([&](QTcpSocket *socket, const QByteArray &) {
        held = socket;
        socket->write(head200(100) + "0123456789");
    });
    auto stream = awaitTask(client.openStream("GET", server.url(), {}));
    ASSERT_TRUE(stream && *stream);
    HttpStream &s = **stream;
    // A reader busy elsewhere for longer than the limit loses nothing.
    advance(60'000);
    EXPECT_EQ(awaitTask(s.read()), QByteArray("0123456789"));

    bool done = false;
    std::optional<NetworkFailure> failure;
    auto waitingFn = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await s.read();
        } catch (const NetworkFailure &e) {
            failure = e;
        }
        done = true;
    };
    auto waiting = waitingFn();
    // The events run first so that the read is really waiting before the clock moves.
    processEvents();
    // One millisecond short of the limit, the read must still be waiting.
    advance(4'999);
    EXPECT_FALSE(done);
    held->write("a");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(failure); // a byte in time

    done = false;
    auto stalledFn = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await s.read();
        } catch (const NetworkFailure &e) {
            failure = e;
        }
        done = true;
    };
    auto stalled = stalledFn();
    processEvents();
    // The limit starts afresh with each waiting read. Were the 4,999 ms of the read before still
    // counted, this step would already end it.
    advance(4'999);
    EXPECT_FALSE(done);
    advance(1);
    // The last millisecond completes 5,000, and the read fails as a timeout instead of returning
    // an empty piece, which would mean the end of the body.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), NetworkFailure::Kind::Timeout);
}

TEST_F(HttpStreamTest, CutsAndShortBodiesFailAfterWhatDidArrive)
{
    struct Case {
        const char *name;
        QByteArray answer;
        QByteArray delivered; // what the reader gets before the failure
    };
    // Both heads declare 100 bytes, while 7 or none follow before the server closes.
    const Case cases[] = {
        {"cut inside a declared length", head200(100) + "partial", "partial"},
        {"cut before the body", head200(100), ""},
    };
    for (const Case &c : cases) {
        ScriptedServer server([&](QTcpSocket *socket, const QByteArray &) {
            socket->write(c.answer);
            socket->flush();
            closeFromServer(socket);
        });
        auto stream = awaitTask(client.openStream("GET", server.url(), {}));
        ASSERT_TRUE(stream && *stream) << c.name;
        QByteArray got;
        std::optional<NetworkFailure> failure;
        // The bytes gather outside the coroutine, so what came before the failure can still be
        // compared after it.
        auto reading = [&]() -> QCoro::Task<void> {
            try {
                for (;;) {
                    const QByteArray piece = co_await (*stream)->read();
                    if (piece.isEmpty())
                        break;
                    got += piece;
                }
            } catch (const NetworkFailure &e) {
                failure = e;
            }
        };
        EXPECT_TRUE(awaitVoid(reading())) << c.name;
        EXPECT_EQ(got, c.delivered) << c.name;
        EXPECT_TRUE(failure) << c.name << ": a short body ended as complete";
        // atEnd() stands for a complete body only, so a caller can tell a cut download from a
        // finished one.
        EXPECT_FALSE((*stream)->atEnd()) << c.name;
    }

    // Without a declared length the close is the end.
    ScriptedServer open([](QTcpSocket *socket, const QByteArray &) {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it");
        socket->flush();
        closeFromServer(socket);
    });
    // With no Content-Length there is nothing to measure the body against, so the close that
    // failed the cases above ends this one normally.
    auto stream = awaitTask(client.openStream("GET", open.url(), {}));
    ASSERT_TRUE(stream && *stream);
    EXPECT_EQ(awaitTask(readAll(**stream)), QByteArray("all of it"));
}

TEST_F(HttpStreamTest, HeadersThatNeverComeTimeOutAndARefusedPortFails)
{
    // The handler takes the request and never writes, so the client connects but gets no head.
    ScriptedServer silent([](QTcpSocket *, const QByteArray &) {});
    bool done = false;
    std::optional<NetworkFailure> failure;
    auto openingFn = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await client.openStream("GET", silent.url(), {});
        } catch (const NetworkFailure &e) {
            failure = e;
        }
        done = true;
    };
    auto opening = openingFn();
    // The clock may move only once the connection is there, or the wait would be measured before
    // the request had reached the server.
    ASSERT_TRUE(waitUntil([&] { return silent.connections() == 1; }));
    // The limit for headers is 2,000 ms: 1,999 must leave the request open, and one more ends it.
    advance(1'999);
    EXPECT_FALSE(done);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), NetworkFailure::Kind::Timeout);

    // Nothing is expected to listen on port 1, so the connection is refused at once. The failure's
    // kind tells this apart from a timeout.
    const auto refused = failureOf<NetworkFailure>(client.openStream("GET", QUrl("http://127.0.0.1:1/x"), {}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), NetworkFailure::Kind::Socket);
}

TEST_F(HttpStreamTest, ClosingAStreamEndsItsConnectionAndAWaitingRead)
{
    ScriptedServer server([](QTcpSocket *socket, const QByteArray &) { socket->write(head200(100) + "x"); });
    auto stream = awaitTask(client.openStream("GET", server.url(), {}));
    ASSERT_TRUE(stream && *stream);
    // Taking the one byte that was sent makes sure that the next read has to wait.
    EXPECT_EQ(awaitTask((*stream)->read()), QByteArray("x"));
    bool done = false;
    bool aborted = false;
    auto waitingFn = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await (*stream)->read();
        } catch (const RequestAborted &) {
            aborted = true;
        }
        done = true;
    };
    auto waiting = waitingFn();
    // The read must be suspended before close() is called; this test is about waking a reader that
    // already waits.
    processEvents();
    EXPECT_FALSE(done);
    (*stream)->close();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(aborted);
    // The server sees the disconnect too, so closing ends the connection itself and not just the
    // reader's wait.
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient() == 1; }));
    // A read begun after the close fails in the same way as the one it interrupted.
    EXPECT_TRUE(failureOf<RequestAborted>((*stream)->read()));

    // Dropping a stream closes it too, and a client closing everything ends its streams.
    auto dropped = awaitTask(client.openStream("GET", server.url(), {}));
    ASSERT_TRUE(dropped && *dropped);
    // Destroying the stream object is enough to close its connection, which raises the server's
    // count from 1 to 2.
    dropped->reset();
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient() == 2; }));
    auto open = awaitTask(client.openStream("GET", server.url(), {}));
    ASSERT_TRUE(open && *open);
    EXPECT_EQ(awaitTask((*open)->read()), QByteArray("x"));
    client.close();
    // A close of the whole client reaches the reader as a NetworkFailure, where closing the single
    // stream gave RequestAborted.
    EXPECT_TRUE(failureOf<NetworkFailure>((*open)->read()));
}

TEST_F(HttpStreamTest, SendProgressGrowsToTheBodyLength)
{
    ScriptedServer server([](QTcpSocket *socket, const QByteArray &) { socket->write(head200(2) + "ok"); });
    const QByteArray body(3 * 1024 * 1024, 'b');
    QList<QPair<qint64, qint64>> reports;
    HttpSendProgress progress = [&](qint64 sent, qint64 total) { reports.append({sent, total}); };
    // The progress callback writes to the local list by reference; the request is awaited here,
    // while that list still exists.
    const auto response = awaitTask(client.send("POST", server.url(), {}, body, 0, nullptr, progress), 20'000);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, QByteArray("ok"));
    // The server calls its handler only after the whole declared body is in, so the "ok" already
    // implies a complete upload. This checks the length too.
    EXPECT_EQ(server.bodyBytesReceived(), body.size());
    ASSERT_FALSE(reports.isEmpty());
    // The last report must have both numbers at 3 * 1024 * 1024 = 3145728, so a progress display
    // ends at its full length.
    EXPECT_EQ(reports.last(), (QPair<qint64, qint64>{body.size(), body.size()}));
    // Neighbouring reports are compared; equal values are allowed, falling ones are not.
    for (qsizetype i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].first, reports[i].first);
}

TEST_F(HttpStreamTest, AbortingOneRequestLeavesTheOthers)
{
    // Requests for /hang are received but never answered, which keeps them open until the client
    // ends them.
    ScriptedServer server([](QTcpSocket *socket, const QByteArray &head) {
        if (head.startsWith("GET /hang"))
            return;
        socket->write(head200(4) + "fine");
    });
    // Before it starts: no connection is made.
    HttpAbort early;
    // The handle is aborted before any request uses it. Both calls must then fail without opening
    // a connection, as the server's count of 0 confirms.
    early.abort();
    EXPECT_TRUE(failureOf<RequestAborted>(client.send("GET", server.url(), {}, {}, 0, nullptr, {}, early)));
    EXPECT_TRUE(failureOf<RequestAborted>(client.openStream("GET", server.url(), {}, {}, 1024, early)));
    EXPECT_EQ(server.connections(), 0);

    HttpAbort abort;
    bool done = false;
    bool aborted = false;
    auto hangingFn = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await client.send("GET", server.url(QStringLiteral("/hang")), {}, {}, 0, nullptr, {}, abort);
        } catch (const RequestAborted &) {
            aborted = true;
        }
        done = true;
    };
    auto hanging = hangingFn();
    // Waiting for the connection makes sure that the abort below hits a request under way and not
    // one that has yet to start.
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 1; }));
    // This request runs to its end while the hanging one stays open, so neither blocks the other.
    const auto other = awaitTask(client.send("GET", server.url(), {}));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, QByteArray("fine"));
    // The second request's success must not have ended the first one; only its own handle does
    // that.
    EXPECT_FALSE(done);
    abort.abort();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(abort.isAborted());

    // A stream waiting for its headers ends the same way.
    HttpAbort headers;
    done = false;
    aborted = false;
    auto openingFn = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await client.openStream("GET", server.url(QStringLiteral("/hang")), {}, {}, 1024, headers);
        } catch (const RequestAborted &) {
            aborted = true;
        }
        done = true;
    };
    auto opening = openingFn();
    ASSERT_TRUE(waitUntil([&] { return server.connections() >= 2; }));
    // No head has arrived, so there is no stream to close yet; the handle is the caller's way to
    // end the wait, without moving the clock to the header limit.
    headers.abort();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(aborted);
}
