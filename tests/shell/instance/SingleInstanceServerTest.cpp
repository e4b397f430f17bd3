// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/instance/SingleInstanceServer.h"

#include "AwaitTask.h"
#include "core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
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

// Plays the single-instance handshake over real loopback sockets, with second copies, raw peers,
// foreign listeners and another process. A newcomer sends "pellmar_hello" and a nonce, the
// listener answers "pellmar_proof", and only then does the newcomer send "show_window" with a
// proof of its own. Both proofs rest on the secret in the profile's key file. probeOrListen()
// yields true when the copy may go on, even if it could not bind the port, and false when it must
// end. The fixture keeps one listener running; tests read its count of show requests and the log,
// which is cleared before each counted case.
quint16 freePort()
{
    QTcpServer s;
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    return s.serverPort();
}

// Matches the level exactly and the text by its beginning, so callers can leave out a part that
// varies, such as the system's reason for a failure.
int countLog(const QString &prefix, LogLevel level)
{
    int n = 0;
    for (const auto &e : appLogger().recent())
        if (e.level == level && e.message.startsWith(prefix))
            ++n;
    return n;
}

// Runs the event loop for the whole time instead of sleeping, because servers and peers live in
// this thread and need it to make progress. Called before a count is checked again, it gives an
// unwanted second event time to arrive.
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
        // The listener holds both the port and the profile named "profile"; tests that use the
        // same key file act as its second copy.
        server = std::make_unique<SingleInstanceServer>(port, keyFile("profile"));
        QObject::connect(server.get(), &SingleInstanceServer::showRequested, [this] { ++shown; });
        // The awaited value is an optional, so a probe that does not finish fails here just like
        // one that yields false.
        ASSERT_EQ(awaitTask(server->probeOrListen()), true);
        ASSERT_TRUE(server->isListening());
    }
    // The profile's name alone decides the file: two servers given the same name share a secret,
    // two names do not.
    QString keyFile(const QString &profile) const
    {
        return QDir(profiles.path()).filePath(profile + QStringLiteral(".key"));
    }
    // A peer that writes the given chunks one by one, each given time to arrive on its own; what it was answered.
    QByteArray send(const QList<QByteArray> &chunks)
    {
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        // Blocking here is fine although the listener is in the same thread: the system completes
        // the connection on its own, before the listener accepts it.
        EXPECT_TRUE(peer.waitForConnected(2000));
        for (const QByteArray &c : chunks) {
            peer.write(c);
            peer.flush();
            // Lets the listener read this chunk before the next is written; otherwise TCP could
            // join them into one read.
            settle(60);
        }
        // Read before the connection is closed, and empty if the listener said nothing.
        const QByteArray answer = peer.readAll();
        peer.disconnectFromHost();
        settle(60);
        return answer;
    }
    // Declared before the server and so destroyed after it: the key file's folder is there for as
    // long as the server lives.
    QTemporaryDir profiles;
    quint16 port = 0;
    std::unique_ptr<SingleInstanceServer> server;
    int shown = 0;
};

TEST_F(SingleInstanceTest, FirstCopyListensLogsItsPortAndKeepsItsSecretOwnerOnly)
{
    EXPECT_EQ(
        countLog(QStringLiteral("Pellmar single-instance listener started on port %1.").arg(port), LogLevel::Info), 1);
    QFile key(keyFile(QStringLiteral("profile")));
    ASSERT_TRUE(key.exists());
    // Qt reports the current user's rights in separate bits beside the owner's. Those are masked
    // out; what is left must be the owner's read and write and nothing for group or others.
    EXPECT_EQ(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SingleInstanceTest, SecondCopyOfTheSameProfileHandsOverAndIsToldToEnd)
{
    SingleInstanceServer second(port, keyFile(QStringLiteral("profile")));
    EXPECT_EQ(awaitTask(second.probeOrListen()), false);
    EXPECT_FALSE(second.isListening());
    // The newcomer's probe may end before the listener has handled the request, so the count is
    // waited for.
    EXPECT_TRUE(waitUntil([&] { return shown == 1; }, 3000));
    settle();
    // Still one after the pause: a single handover asks for the window once.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(countLog(QStringLiteral("Another Pellmar instance is already running; notifying it to show the window."),
                       LogLevel::Info),
              1);
    EXPECT_EQ(countLog(QStringLiteral("Received show-window signal from a second Pellmar instance"), LogLevel::Info),
              1);
}

TEST_F(SingleInstanceTest, ACopyOfAnotherProfileOnTheSamePortStartsNormally)
{
    // Same port but another key file, so the two cannot prove themselves to each other. The
    // newcomer then finds the port taken, logs that and goes on without listening.
    SingleInstanceServer other(port, keyFile(QStringLiteral("other")));
    EXPECT_EQ(awaitTask(other.probeOrListen(), 10000), true);
    settle();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(
        countLog(QStringLiteral("Single instance probe: the program on port %1 is not a Pellmar Client").arg(port),
                 LogLevel::Warning),
        1);
    EXPECT_EQ(countLog(QStringLiteral("Failed to bind single-instance listener on port %1").arg(port), LogLevel::Error),
              1);
    EXPECT_EQ(countLog(QStringLiteral("Another Pellmar instance"), LogLevel::Info), 0);
}

TEST_F(SingleInstanceTest, OnlyAPeerThatProvesTheSecretIsShown)
{
    // Any 64 characters of the right form will do as a challenge; the listener's answer depends on
    // the secret as well.
    const QByteArray nonce(64, 'a');
    struct Case {
        const char *name;
        QList<QByteArray> chunks;
        // The two counts stand for different warnings. "Ignored" is for input that does not follow
        // the protocol, "refused" for a proper request after a challenge whose proof is wrong.
        int ignored;
        int refused;
    };
    // Each case logs one warning at most, and a peer that sends nothing logs none. The 400 bytes
    // without a line feed show that the listener gives up on a line that never ends.
    const Case cases[] = {
        // The older protocol's bare request: never honoured.
        {"bare request", {"show_window"}, 1, 0},
        {"bare request with line feed", {"show_window\n"}, 1, 0},
        {"request without challenge", {"show_window " + QByteArray(64, '0') + "\n"}, 1, 0},
        {"wrong proof", {"pellmar_hello " + nonce + "\n", "show_window " + QByteArray(64, '0') + "\n"}, 0, 1},
        {"other bytes", {"GET / HTTP/1.1\r\n\r\n"}, 1, 0},
        {"malformed utf-8", {QByteArray("\xff\xfeshow_window\n")}, 1, 0},
        {"endless line", {QByteArray(400, 'x')}, 1, 0},
        {"nothing", {}, 0, 0},
    };
    for (const Case &c : cases) {
        // Without this the warnings of earlier cases would add to the counts below.
        appLogger().clearRecent();
        send(c.chunks);
        EXPECT_EQ(shown, 0) << c.name;
        EXPECT_EQ(countLog(QStringLiteral("Single instance listener ignored"), LogLevel::Warning), c.ignored) << c.name;
        EXPECT_EQ(countLog(QStringLiteral("Single instance listener refused"), LogLevel::Warning), c.refused) << c.name;
    }

    // A challenge split over reads is still answered with a proof, never with the secret.
    const QByteArray proof = send({"pellmar_hel", "lo " + nonce + "\n"});
    EXPECT_TRUE(proof.startsWith("pellmar_proof ")) << proof.toStdString();
    // 14 characters of prefix and 64 of proof make 78 once the line feed is trimmed.
    EXPECT_EQ(proof.trimmed().size(), qsizetype(strlen("pellmar_proof ") + 64));
    QFile key(keyFile(QStringLiteral("profile")));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_FALSE(proof.contains(key.readAll().trimmed()));

    // The listener still serves a copy of its own after all of that.
    SingleInstanceServer second(port, keyFile(QStringLiteral("profile")));
    EXPECT_EQ(awaitTask(second.probeOrListen()), false);
    EXPECT_TRUE(waitUntil([&] { return shown == 1; }, 3000));
}

TEST_F(SingleInstanceTest, AListenerThatDoesNotProveItselfIsNotOurs)
{
    // Foreign programs on the port: each answers the challenge in its own way.
    struct Case {
        const char *name;
        QByteArray answer;
        // Whether the foreign program hangs up after its answer. If not, the probe has to end by
        // itself.
        bool close;
    };
    const Case cases[] = {
        {"silent, like the older protocol", {}, false},
        {"closes at once", {}, true},
        {"wrong proof", "pellmar_proof " + QByteArray(64, 'f') + "\n", false},
        {"other text", "HTTP/1.1 400 Bad Request\r\n\r\n", true},
    };
    for (const Case &c : cases) {
        appLogger().clearRecent();
        QTcpServer foreign;
        ASSERT_TRUE(foreign.listen(QHostAddress::LocalHost, 0));
        // Gathers what both copies of this round send, so the checks at the end cover the two of
        // them.
        QByteArray heard;
        QObject::connect(&foreign, &QTcpServer::newConnection, [&] {
            QTcpSocket *peer = foreign.nextPendingConnection();
            // The socket is also the context object, so the handler goes when the socket does.
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
                heard += peer->readAll();
                if (!c.answer.isEmpty())
                    peer->write(c.answer);
                if (c.close)
                    peer->disconnectFromHost();
            });
        });
        // A copy of another profile starts; one of the running profile, which it cannot reach there, does not.
        SingleInstanceServer copy(foreign.serverPort(), keyFile(QStringLiteral("elsewhere")));
        // True although the foreign program holds the port: a copy that cannot listen still
        // starts.
        EXPECT_EQ(awaitTask(copy.probeOrListen(), 10000), true) << c.name;
        EXPECT_EQ(countLog(QStringLiteral("Single instance probe: the program on port"), LogLevel::Warning), 1)
            << c.name;
        EXPECT_EQ(countLog(QStringLiteral("Another Pellmar instance"), LogLevel::Info), 0) << c.name;
        // The fixture's server holds this profile but listens on another port. The hold on the
        // profile is thus found without reaching its owner, and this copy must not start.
        SingleInstanceServer same(foreign.serverPort(), keyFile(QStringLiteral("profile")));
        EXPECT_EQ(awaitTask(same.probeOrListen(), 10000), false) << c.name;
        // The running copy belongs to this very process, so the logged process number is the
        // test's own.
        EXPECT_EQ(countLog(QStringLiteral("Another Pellmar Client (process %1) runs on this profile and could not be "
                                          "reached on port %2; not starting a second copy.")
                               .arg(QCoreApplication::applicationPid())
                               .arg(foreign.serverPort()),
                           LogLevel::Error),
                  1)
            << c.name;
        EXPECT_FALSE(same.isListening()) << c.name;
        // Only the challenge went out: no show request, no secret.
        EXPECT_TRUE(heard.startsWith("pellmar_hello ")) << c.name;
        EXPECT_FALSE(heard.contains("show_window")) << c.name;
    }
}

TEST_F(SingleInstanceTest, TheSecretIsSharedByTheProfileAndRepairedWhenItIsNotSafe)
{
    const QString path = keyFile(QStringLiteral("profile"));
    QFile key(path);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray secret = key.readAll();
    key.close();
    EXPECT_EQ(secret.size(), 64);

    // Open to others: owner-only again, and still the same secret, so the running copy is reached.
    ASSERT_TRUE(key.setPermissions(key.permissions() | QFile::ReadOther | QFile::ReadGroup));
    SingleInstanceServer second(port, path);
    // False means that the listener was reached and proved itself, which it could not have done
    // had the secret been replaced.
    EXPECT_EQ(awaitTask(second.probeOrListen()), false);
    // A new QFile asks the file system again, so this sees the rights as the second copy left
    // them.
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
    EXPECT_TRUE(waitUntil([&] { return shown == 1; }, 3000));

    // A damaged file is replaced by a new secret.
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 12 characters where a secret has 64.
    key.write("not a secret");
    key.close();
    // Needed before the next probe: while the profile is held, a copy that cannot reach its holder
    // ends instead of making a new secret.
    server.reset(); // the running copy ends, and with it its hold on the profile
    SingleInstanceServer fresh(freePort(), path);
    EXPECT_EQ(awaitTask(fresh.probeOrListen()), true);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray replaced = key.readAll();
    EXPECT_EQ(replaced.size(), 64);
    EXPECT_NE(replaced, secret);
}

// Another process opens many connections and sends nothing: the listener keeps a few, refuses the
// rest and says so, drops the idle ones after a few seconds, and then hands over as before.
TEST_F(SingleInstanceTest, IdleAndManyConnectionsFromAnotherProcessAreCappedAndDropped)
{
    // A process of its own, so its blocking calls do not need this thread's event loop. The script
    // keeps its sockets in a list, because Python would close those no longer referenced, and then
    // sleeps well past the idle limit.
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket, sys, time\n"
                                 "held = []\n"
                                 "for _ in range(60):\n"
                                 "    s = socket.create_connection(('127.0.0.1', %1))\n"
                                 "    held.append(s)\n"
                                 "print('held', flush=True)\n"
                                 "time.sleep(60)\n")
                      .arg(port)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // The printed line tells that all 60 connections were made. Between polls the event loop runs,
    // which lets the listener accept them.
    ASSERT_TRUE(waitUntil([&] { return holder.canReadLine() || holder.waitForReadyRead(10); }, 20000));
    // With 60 connections open at once, at least those above the limit must have been turned away.
    EXPECT_TRUE(
        waitUntil([&] { return server->refusedConnections() >= 60 - SingleInstanceServer::kMaxConnections; }, 10000))
        << server->refusedConnections();
    EXPECT_LE(server->openConnections(), SingleInstanceServer::kMaxConnections);
    EXPECT_GE(countLog(QStringLiteral("Single instance listener refused a connection from "), LogLevel::Warning), 1);
    // Dozens of refusals, yet two lines at most: a flood of connections must not flood the log.
    EXPECT_LE(countLog(QStringLiteral("Single instance listener refused a connection from "), LogLevel::Warning), 2);
    // Idle ones go after a few seconds, while their process still holds them.
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }, SingleInstanceServer::kIdleMs + 5000));
    // The holder still runs, so it was the listener that closed the connections and not the end of
    // their process.
    EXPECT_EQ(holder.state(), QProcess::Running);

    // The idle connections have given up their places, so a real second copy gets through again.
    SingleInstanceServer second(port, keyFile(QStringLiteral("profile")));
    EXPECT_EQ(awaitTask(second.probeOrListen()), false);
    EXPECT_TRUE(waitUntil([&] { return shown == 1; }, 3000));
    holder.kill();
    holder.waitForFinished(5000);
}

TEST(SingleInstancePort, EachProfileHasItsOwnPortAndTheDefaultOneKeeps47832)
{
    // The variable overrides every computed port, so it is taken away for the first half of the
    // test and put back at the end.
    const QByteArray saved = qgetenv("PELLMAR_SINGLE_INSTANCE_PORT");
    qunsetenv("PELLMAR_SINGLE_INSTANCE_PORT");
    QTemporaryDir a;
    QTemporaryDir b;
    EXPECT_EQ(SingleInstanceServer::portForProfile(QString()), 47832);
    const quint16 pa = SingleInstanceServer::portForProfile(a.path());
    EXPECT_GE(pa, SingleInstanceServer::kProfilePortFirst);
    // The upper bound is exclusive: first port plus count is already outside the range.
    EXPECT_LT(pa, SingleInstanceServer::kProfilePortFirst + SingleInstanceServer::kProfilePortCount);
    // The same folder however it is written, and another folder elsewhere.
    EXPECT_EQ(SingleInstanceServer::portForProfile(a.path() + QStringLiteral("/sub/..")), pa);
    // A trailing slash must not matter, or one profile would get two ports and its copies would
    // not find each other.
    EXPECT_EQ(SingleInstanceServer::portForProfile(QStringLiteral("/srv/pellmar/alice")),
              SingleInstanceServer::portForProfile(QStringLiteral("/srv/pellmar/alice/")));
    // Fixed paths on purpose. The range of ports is limited, so two random folders could fall on
    // the same one, while these give the same result in every run.
    EXPECT_NE(SingleInstanceServer::portForProfile(QStringLiteral("/srv/pellmar/alice")),
              SingleInstanceServer::portForProfile(QStringLiteral("/srv/pellmar/bob")));
    qputenv("PELLMAR_SINGLE_INSTANCE_PORT", "5555");
    EXPECT_EQ(SingleInstanceServer::portForProfile(QString()), 5555);
    // The override also wins for a named profile, not just for the default one.
    EXPECT_EQ(SingleInstanceServer::portForProfile(b.path()), 5555);
    qputenv("PELLMAR_SINGLE_INSTANCE_PORT", saved);
}

TEST_F(SingleInstanceTest, RequestBeforeAnActionIsSetIsOnlyLogged)
{
    // Has its own port and profile, apart from the fixture's server, so the two do not meet.
    SingleInstanceServer early(freePort(), keyFile(QStringLiteral("early")));
    ASSERT_EQ(awaitTask(early.probeOrListen()), true);
    int requests = 0;
    // Connected only once the server is listening, which is still in time for the request sent
    // below.
    QObject::connect(&early, &SingleInstanceServer::showRequested, [&] { ++requests; });
    SingleInstanceServer second(early.port(), keyFile(QStringLiteral("early")));
    EXPECT_EQ(awaitTask(second.probeOrListen()), false);
    EXPECT_TRUE(waitUntil([&] { return requests == 1; }, 3000));
    // The request went to the other server alone; the fixture's got nothing.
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
    // Zero lets the system pick a free port; getsockname() below tells which one it was.
    addr.sin_port = 0;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    // The address holds the port in network byte order, so it is converted before use.
    const quint16 port = ntohs(addr.sin_port);

    SingleInstanceServer s(port);
    // Failing to bind does not stop the start; it costs only the guarantee of a single instance.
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
    // The server object is still alive when the port is tried again, so it is dispose() that must
    // have freed it, not the destructor.
    ASSERT_TRUE(test::awaitVoid(s.dispose()));
    EXPECT_FALSE(s.isListening());
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port));
}

} // namespace
