// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/instance/SingleInstanceServer.h"

#include "AwaitTask.h"
#include "core/Log.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace pm;
using pm::test::awaitTask;
using pm::test::waitUntil;

namespace {

quint16 freePort()
{
    QTcpServer s;
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    return s.serverPort();
}

int countLog(const QString &prefix, LogLevel level)
{
    int n = 0;
    for (const auto &e : appLogger().recent())
        if (e.level == level && e.message.startsWith(prefix))
            ++n;
    return n;
}

void settle(int ms = 100)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appLogger().clearRecent();
        port = freePort();
        server = std::make_unique<SingleInstanceServer>(port);
        server->setShowAction([this] { ++shown; });
        ASSERT_EQ(awaitTask(server->probeOrListen()), true);
        ASSERT_TRUE(server->isListening());
    }
    // A peer that writes the given chunks one by one, each given time to arrive on its own.
    void send(const QList<QByteArray> &chunks)
    {
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(peer.waitForConnected(2000));
        for (const QByteArray &c : chunks) {
            peer.write(c);
            peer.flush();
            settle(60);
        }
        peer.disconnectFromHost();
        settle(60);
    }
    quint16 port = 0;
    std::unique_ptr<SingleInstanceServer> server;
    int shown = 0;
};

TEST_F(SingleInstanceTest, FirstCopyListensAndLogsItsPort)
{
    EXPECT_EQ(countLog(QStringLiteral("Pellmar single-instance listener started on port %1.").arg(port), LogLevel::Info), 1);
}

TEST_F(SingleInstanceTest, SecondCopyHandsOverAndIsToldToEnd)
{
    SingleInstanceServer second(port);
    EXPECT_EQ(awaitTask(second.probeOrListen()), false);
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(waitUntil([&] { return shown == 1; }, 3000));
    settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(countLog(QStringLiteral("Another Pellmar instance is already running; notifying it to show the window."),
                       LogLevel::Info),
              1);
    EXPECT_EQ(countLog(QStringLiteral("Received show-window signal from a second Pellmar instance"), LogLevel::Info), 1);
}

TEST_F(SingleInstanceTest, WhatCountsAsAHandOver)
{
    struct Case {
        const char *name;
        QList<QByteArray> chunks;
        int shows;
        int ignoredLines;
    };
    const Case cases[] = {
        {"whole", {"show_window"}, 1, 0},
        // Split over two reads it is still one hand-over.
        {"split", {"show_", "window"}, 1, 0},
        {"three parts", {"sh", "ow_wi", "ndow"}, 1, 0},
        {"line feed", {"show_window\n"}, 0, 1},
        {"other bytes", {"GET / HTTP/1.1\r\n\r\n"}, 0, 1},
        {"malformed utf-8", {QByteArray("\xff\xfeshow_window")}, 0, 1},
        {"incomplete", {"show_win"}, 0, 1},
        {"nothing", {}, 0, 0},
    };
    for (const Case &c : cases) {
        appLogger().clearRecent();
        shown = 0;
        send(c.chunks);
        EXPECT_EQ(shown, c.shows) << c.name;
        EXPECT_EQ(countLog(QStringLiteral("Single instance listener ignored"), LogLevel::Warning), c.ignoredLines) << c.name;
    }
    // The listener still serves after all of that.
    EXPECT_TRUE(server->isListening());
}

TEST_F(SingleInstanceTest, RequestBeforeAnActionIsSetIsOnlyLogged)
{
    SingleInstanceServer early(freePort());
    ASSERT_EQ(awaitTask(early.probeOrListen()), true);
    int requests = 0;
    QObject::connect(&early, &SingleInstanceServer::showRequested, [&] { ++requests; });
    SingleInstanceServer second(early.port());
    EXPECT_EQ(awaitTask(second.probeOrListen()), false);
    EXPECT_TRUE(waitUntil([&] { return requests == 1; }, 3000));
    EXPECT_EQ(shown, 0);
}

TEST(SingleInstanceBind, PortHeldByANonListeningSocketDegradesButGoesOn)
{
    appLogger().clearRecent();
    // Bound but not listening: connections are refused and our bind fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    const quint16 port = ntohs(addr.sin_port);

    SingleInstanceServer s(port);
    EXPECT_EQ(awaitTask(s.probeOrListen()), true);
    EXPECT_FALSE(s.isListening());
    EXPECT_EQ(countLog(QStringLiteral("Failed to bind single-instance listener on port %1 (possibly taken by another "
                                      "application, single-instance guarantee is degraded): ")
                           .arg(port),
                       LogLevel::Error),
              1);
    // A refused probe is the normal case and says nothing.
    EXPECT_EQ(countLog(QStringLiteral("Single instance probe failed"), LogLevel::Warning), 0);
    ::close(fd);
}

TEST(SingleInstanceDispose, ClosesThePort)
{
    const quint16 port = freePort();
    SingleInstanceServer s(port);
    ASSERT_EQ(awaitTask(s.probeOrListen()), true);
    ASSERT_TRUE(test::awaitVoid(s.dispose()));
    EXPECT_FALSE(s.isListening());
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port));
}

} // namespace
