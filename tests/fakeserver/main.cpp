// SPDX-License-Identifier: GPL-3.0-or-later
// pellmar_fake_server [--demo] [--info-file PATH] [--state-file PATH] [--http-port N] [--https-port N] [--tcp-port N]
#include "FakeServer.h"
#include "demo/DemoWorld.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs the fake server as a process: it restores a saved state if there is one, listens, seeds the
// demo world on request, writes an info file and stays in the event loop until a signal. The key
// pair and state go in before start(), while the info and the saved ports are read after it, when
// the real port numbers are known. State is saved before the loop, shortly after log lines, and
// once more after the loop. This socket pair carries a signal from the handler into the loop.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. Calling
// quit() from here could deadlock or corrupt Qt's state, so one byte wakes the notifier instead.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop normally, so the certificate folder is removed.
void quitOnSignals(QCoreApplication &app)
{
    // If no pair can be made, no handler is installed and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    // Installed after the pair exists, so onSignal has a real descriptor to write to instead of
    // -1.
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal); // a closed terminal: still save the state
}

// Written whole and readable by the owner only: it holds the private key, passwords and tokens.
bool writePrivateFile(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // leaves the earlier file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Set before the data is written, so the content is not first stored under wider permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(data);
    // commit() also returns false if the write above failed, which is why that result is not
    // looked at separately.
    return out.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellmar_fake_server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in chat server on 127.0.0.1 for tests and the demo run"));
    parser.addHelpOption();
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Be the demo server: seed the demo world (accounts \"demo\", \"alice\" ... with random "
                       "passwords, chats, groups, forums) on first start."));
    const QCommandLineOption infoFile(QStringLiteral("info-file"),
                                      QStringLiteral("Write URLs, ports and the demo account here once listening."),
                                      QStringLiteral("path"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("Plain HTTP port (0: any)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption httpsPort(QStringLiteral("https-port"), QStringLiteral("HTTPS port (0: any)."),
                                       QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tcpPort(QStringLiteral("tcp-port"), QStringLiteral("Realtime socket port (0: any)."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption stateFile(
        QStringLiteral("state-file"), QStringLiteral("Keep the key pair, accounts, tokens and ports here across runs."),
        QStringLiteral("path"));
    parser.addOptions({demo, infoFile, stateFile, httpPort, httpsPort, tcpPort});
    parser.process(app);
    quitOnSignals(app);

    pm::fake::FakeServer server;
    quint16 ports[3] = {quint16(parser.value(httpPort).toUInt()), quint16(parser.value(httpsPort).toUInt()),
                        quint16(parser.value(tcpPort).toUInt())};
    // ports keeps what the command line asked for and savedPorts what is tried first. Both are
    // needed for the second attempt below.
    quint16 savedPorts[3] = {ports[0], ports[1], ports[2]};
    const QString statePath = parser.value(stateFile);
    if (!statePath.isEmpty() && QFile::exists(statePath)) {
        QFile in(statePath);
        // With exceptions off, broken JSON gives a discarded value, and a file that cannot be
        // opened gives null. Neither is an object, so both end in the "starting afresh" branch.
        const pm::fake::Json saved = in.open(QIODevice::ReadOnly)
            ? pm::fake::Json::parse(in.readAll().toStdString(), nullptr, false)
            : pm::fake::Json();
        const auto key = saved.is_object() ? pm::fake::ServerKeyPair::fromPrivateKeyPem(
                             QByteArray::fromStdString(saved.value("private_key", std::string())))
                                           : std::nullopt;
        // restore() runs only when the key could be read, and the key pair is set only when both
        // worked.
        if (!key || !server.state().restore(saved.value("state", pm::fake::Json()))) {
            std::fprintf(stderr, "fake-server: %s is not a saved state; starting afresh\n", qPrintable(statePath));
        } else {
            server.setKeyPair(*key);
            // The same ports as last time, where none were asked for, so clients find the same server.
            const char *names[3] = {"http_port", "https_port", "tcp_port"};
            // A port asked for wins over the saved one: with --http-port 8080 and a saved 9000,
            // 8080 stays; with 0, 9000 is taken.
            for (int i = 0; i < 3; ++i)
                if (ports[i] == 0)
                    savedPorts[i] = quint16(saved.value(names[i], 0));
        }
    }
    // Connected before start(), so lines logged while starting are printed too.
    QObject::connect(&server, &pm::fake::FakeServer::logLine, [](const QString &line) {
        std::fprintf(stdout, "fake-server: %s\n", qPrintable(line));
        // Stdout is usually block-buffered when it is a pipe or a file; the flush lets a reading
        // process see each line at once.
        std::fflush(stdout);
    });
    bool listening = server.start(savedPorts[0], savedPorts[1], savedPorts[2]);
    // Worth a second attempt only if a saved port was filled in; otherwise the same three numbers
    // would be tried again.
    if (!listening && (savedPorts[0] != ports[0] || savedPorts[1] != ports[1] || savedPorts[2] != ports[2])) {
        std::fprintf(stderr, "fake-server: the saved ports are taken; listening on new ones\n");
        listening = server.start(ports[0], ports[1], ports[2]);
    }
    if (!listening) {
        std::fprintf(stderr, "fake-server: could not listen on 127.0.0.1\n");
        return 1;
    }
    const bool demoWorld = parser.isSet(demo);
    auto saveState = [&server, statePath, demoWorld] {
        if (statePath.isEmpty())
            return;
        // Comes before state().save() below, so whatever it puts into the server's state is part
        // of this snapshot.
        if (demoWorld)
            pm::fake::demo::store(server);
        // The ports are the ones in use, so a requested 0 is saved as the number actually given.
        const pm::fake::Json state = {{"private_key", server.keyPair().privateKeyPem().toStdString()},
                                      {"state", server.state().save()},
                                      {"http_port", server.httpPort()},
                                      {"https_port", server.httpsPort()},
                                      {"tcp_port", server.tcpPort()}};
        if (!writePrivateFile(statePath, QByteArray::fromStdString(state.dump(2))))
            std::fprintf(stderr, "fake-server: cannot write %s\n", qPrintable(statePath));
    };
    // Saved after the requests that may have issued or rotated tokens, a moment later, and at the end.
    QTimer saveSoon;
    saveSoon.setSingleShot(true);
    saveSoon.setInterval(200);
    QObject::connect(&saveSoon, &QTimer::timeout, saveState);
    // Each line restarts the single-shot timer, so a burst gives one save: lines at 0, 100 and 150
    // ms lead to a save at about 350 ms.
    QObject::connect(&server, &pm::fake::FakeServer::logLine, &saveSoon, [&saveSoon] { saveSoon.start(); });

    pm::fake::Json info = pm::fake::Json::object();
    info["http_url"] = server.httpUrl().toStdString();
    info["https_url"] = server.httpsUrl().toStdString();
    info["http_port"] = server.httpPort();
    info["https_port"] = server.httpsPort();
    info["tcp_port"] = server.tcpPort();
    info["ca_cert_path"] = server.caCertificatePath().toStdString();
    if (parser.isSet(demo)) {
        // Uploads are kept beside the state, so a restarted demo server still has them.
        const QString files = statePath.isEmpty()
            ? QString()
            : QFileInfo(statePath).absoluteDir().filePath(QStringLiteral("files"));
        pm::fake::demo::reload(server);
        pm::fake::demo::install(server, files);
        const QList<pm::fake::demo::DemoAccount> accounts = pm::fake::demo::seed(server);
        pm::fake::Json listed = pm::fake::Json::array();
        for (const auto &a : accounts)
            listed.push_back({{"user", a.user.toStdString()},
                              {"uid", a.uid},
                              {"password", a.password.toStdString()},
                              {"role", a.role.toStdString()}});
        info["demo_accounts"] = listed;
        // front() needs seed() to return at least one account.
        info["demo_user"] = accounts.front().user.toStdString();
        info["demo_uid"] = accounts.front().uid;
        info["demo_password"] = accounts.front().password.toStdString();
    }
    // Saved once before the info file is written, so seeded accounts are in the state file by the
    // time a reader finds their passwords there.
    saveState();
    if (parser.isSet(infoFile)) {
        // Written whole (and readable by the owner only, it holds the demo password) so a
        // reader never sees half a file.
        if (!writePrivateFile(parser.value(infoFile), QByteArray::fromStdString(info.dump(2)))) {
            std::fprintf(stderr, "fake-server: cannot write %s\n", qPrintable(parser.value(infoFile)));
            return 1;
        }
    }
    const int rc = app.exec();
    // Catches changes whose delayed save was still pending when the loop ended.
    saveState();
    return rc;
}
