// SPDX-License-Identifier: GPL-3.0-or-later
// pellmar_fake_server [--demo] [--info-file PATH] [--http-port N] [--https-port N] [--tcp-port N]
#include "FakeServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop normally, so the certificate folder is removed.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellmar_fake_server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in chat server on 127.0.0.1 for tests and the demo run"));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Seed the account \"demo\" with a random password."));
    const QCommandLineOption infoFile(QStringLiteral("info-file"), QStringLiteral("Write URLs, ports and the demo account here once listening."),
                                      QStringLiteral("path"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("Plain HTTP port (0: any)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption httpsPort(QStringLiteral("https-port"), QStringLiteral("HTTPS port (0: any)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tcpPort(QStringLiteral("tcp-port"), QStringLiteral("Realtime socket port (0: any)."), QStringLiteral("port"), QStringLiteral("0"));
    parser.addOptions({demo, infoFile, httpPort, httpsPort, tcpPort});
    parser.process(app);
    quitOnSignals(app);

    pm::fake::FakeServer server;
    QObject::connect(&server, &pm::fake::FakeServer::logLine, [](const QString &line) {
        std::fprintf(stdout, "fake-server: %s\n", qPrintable(line));
        std::fflush(stdout);
    });
    if (!server.start(quint16(parser.value(httpPort).toUInt()), quint16(parser.value(httpsPort).toUInt()),
                      quint16(parser.value(tcpPort).toUInt()))) {
        std::fprintf(stderr, "fake-server: could not listen on 127.0.0.1\n");
        return 1;
    }

    pm::fake::Json info = pm::fake::Json::object();
    info["http_url"] = server.httpUrl().toStdString();
    info["https_url"] = server.httpsUrl().toStdString();
    info["http_port"] = server.httpPort();
    info["https_port"] = server.httpsPort();
    info["tcp_port"] = server.tcpPort();
    info["ca_cert_path"] = server.caCertificatePath().toStdString();
    if (parser.isSet(demo)) {
        const QString password = QString::fromLatin1(
            pm::fake::secureRandom(12).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const qint64 uid = server.state().addAccount(QStringLiteral("demo"), password);
        info["demo_user"] = "demo";
        info["demo_uid"] = uid;
        info["demo_password"] = password.toStdString();
    }
    if (parser.isSet(infoFile)) {
        // Written whole (and readable by the owner only, it holds the demo password) so a
        // reader never sees half a file.
        QSaveFile out(parser.value(infoFile));
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "fake-server: cannot write %s\n", qPrintable(parser.value(infoFile)));
            return 1;
        }
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(QByteArray::fromStdString(info.dump(2)));
        if (!out.commit()) {
            std::fprintf(stderr, "fake-server: cannot write %s\n", qPrintable(parser.value(infoFile)));
            return 1;
        }
    }
    return app.exec();
}
