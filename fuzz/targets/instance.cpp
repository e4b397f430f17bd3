// SPDX-License-Identifier: GPL-3.0-or-later
// What a local process that does not hold the profile's secret sends to the single-instance
// listener over its loopback port. The first input byte sets the size of the pieces the peer writes (0: all at
// once), the rest is what it writes; then it hangs up.
#include "AwaitTask.h"
#include "FuzzSupport.h"

#include "shell/instance/SingleInstanceServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace pm;

namespace {

SingleInstanceServer *s_server = nullptr;
quint16 s_port = 0; // the free port it listens on
int s_shown = 0;

void spin() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// Runs the event loop until every connection the listener accepted is gone.
void drain()
{
    const QDeadlineTimer deadline(5000);
    for (;;) {
        spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (s_server->findChildren<QTcpSocket *>().isEmpty())
            return;
        if (deadline.hasExpired())
            fuzz::fail("the listener kept a connection after the peer hung up");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    s_server = new SingleInstanceServer(0);
    QObject::connect(s_server, &SingleInstanceServer::showRequested, [] { ++s_shown; });
    const auto started = test::awaitTask(s_server->probeOrListen(), fuzz::kTaskDeadlineMs);
    if (!started || !*started || !s_server->isListening())
        fuzz::fail("the single-instance listener did not start");
    s_port = s_server->findChild<QTcpServer *>()->serverPort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = data[0] == 0 ? qsizetype(size) : data[0];
    const QByteArrayView message = fuzz::bytes(data + 1, size - 1);
    const int shownBefore = s_shown;

    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QHostAddress::LocalHost), s_port);
    if (!peer.waitForConnected(2000))
        fuzz::fail("cannot reach the listener");
    for (qsizetype at = 0; at < message.size(); at += piece) {
        peer.write(message.data() + at, std::min(piece, message.size() - at));
        peer.flush();
        spin();
    }
    peer.disconnectFromHost();
    if (peer.state() != QAbstractSocket::UnconnectedState)
        peer.waitForDisconnected(2000);
    drain();

    // The peer here never learns the profile's secret, so nothing it sends may show the window:
    // not a bare "show_window" of the older protocol, nor a proof it made up.
    if (s_shown != shownBefore)
        fuzz::fail("a show request was accepted without the secret's proof", message.toByteArray());
    return 0;
}
