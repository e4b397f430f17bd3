// SPDX-License-Identifier: GPL-3.0-or-later
// The other client of the two-process call tests: the whole program's services, signed in to the
// test's fake server as its own account, with a tone of its own pitch as microphone. It obeys one
// command per line on stdin and tells what happens on stdout:
//   usage: call_peer HOME PORT UID PASSWORD TONE_HZ CA_PEM
//   -> ready                         signed in, socket up
//   -> ringing <uid>                 an invite rings
//   -> state <state> <end reason>    every change of the call (numbers of RtcCallState/EndReason)
//   accept | decline | hangup | call <uid>
//   media      -> media <frames> <hz>  video frames received and the loudest of the two test pitches
//   quit
#include "TestCallMedia.h"
#include "TestPitch.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "models/UserProfile.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "plugins/GeneratedPluginRegistrant.h"
#include "plugins/RtcPeerSession.h"
#include "services/api/PmApiClient.h"
#include "services/api/ServerEntry.h"
#include "services/api/info/SignInCalls.h"
#include "services/api/session/AuthState.h"
#include "services/realtime/CallService.h"
#include "services/realtime/ChatWsService.h"
#include "shell/root/ServiceWiring.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>
#include <iostream>

#include <unistd.h>

using namespace pm;

namespace {

// Runs a signed-in client that is steered by text lines. main prepares the home, the TLS trust,
// the plugins and the server entry, signs in, connects its handlers and then enters the event
// loop. From there call and socket signals become output lines through say, while the stdin
// notifier turns input lines into calls on CallService. The handlers are connected before the
// socket is attached, so that its first state changes are not missed. std::endl flushes each line;
// on a pipe the text could otherwise stay in the buffer while the reader waits.
void say(const QString &line) { std::cout << line.toStdString() << std::endl; }

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // argv[0] counts too, so six arguments make 7. Exit code 2 means wrong usage, 1 a failed
    // sign-in.
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s HOME PORT UID PASSWORD TONE_HZ CA_PEM\n", argv[0]);
        return 2;
    }
    paths::setHome(QString::fromLocal8Bit(argv[1]));
    const QString port = QString::fromLatin1(argv[2]);
    const qint64 uid = QByteArray(argv[3]).toLongLong();
    const QString password = QString::fromUtf8(argv[4]);
    const int tone = QByteArray(argv[5]).toInt();
    // The echo goes to stderr, which leaves stdout to the protocol lines.
    Logger::instance().setEchoToStderr(qEnvironmentVariableIsSet("PM_TEST_LOG"));

    // The test's own authority, for the fake server's TLS.
    QFile ca(QString::fromLocal8Bit(argv[6]));
    if (ca.open(QIODevice::ReadOnly)) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
        // The default configuration applies to sockets created afterwards, so it is replaced
        // before the first connection. If the file can't be opened, the default stays as it was.
        QSslConfiguration::setDefaultConfiguration(config);
    }

    QQuickView window;
    runner::registerGeneratedPlugins(platform::PlatformRegistry::instance(), window);
    root::wireSession();
    pm::test::useTestCallMedia(tone);

    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    ServerEntry entry;
    entry.displayName = QStringLiteral("fake");
    entry.address = QStringLiteral("127.0.0.1");
    entry.apiPort = port;
    // The server list is stored as JSON strings, here with a single entry, and index 0 selects it.
    // The cached state is then cleared so that the API client works from these values.
    prefs->setValue(serverkeys::kServersV2, QStringList{json::dumpString(entry.toJson())});
    prefs->setValue(serverkeys::kSelectedIndex, qint64(0));
    PmApiClient::instance().clearCachedServerState();

    auto &auth = AuthState::instance();
    QCoro::waitFor(auth.init());
    const LoginResult result = QCoro::waitFor(api::login(uid, password, false));
    if (result.error) {
        std::fprintf(stderr, "the sign-in failed\n");
        return 1;
    }
    UserProfile profile;
    profile.uid = QString::number(uid);
    profile.username = QStringLiteral("peer");
    const QString base = QCoro::waitFor(PmApiClient::instance().baseUrl());
    // commitSignIn yields an error when it fails, so a true value here is the failure case.
    if (QCoro::waitFor(auth.commitSignIn(base, result, profile, uid, password))) {
        std::fprintf(stderr, "the sign-in could not be kept\n");
        return 1;
    }

    CallService &calls = CallService::instance();
    calls.attachToSocket();
    calls.setOnIncomingCall([](qint64 from, bool) { say(QStringLiteral("ringing %1").arg(from)); });
    // -1 also stands for no end reason. A change signal that leaves both numbers as they were
    // prints nothing: two signals in a row with state 2 and no reason give one line, "state 2 -1".
    int lastState = -1;
    int lastReason = -1;
    QObject::connect(&calls, &CallService::changed, [&] {
        const int state = calls.stateCode();
        const int reason = calls.endReason() ? int(*calls.endReason()) : -1;
        if (state == lastState && reason == lastReason)
            return;
        lastState = state;
        lastReason = reason;
        say(QStringLiteral("state %1 %2").arg(state).arg(reason));
    });
    ChatWsService &socket = ChatWsService::instance();
    QObject::connect(&socket, &ChatWsService::stateChanged, [&] {
        // Printed once per process; a later reconnect that authenticates again stays silent.
        static bool told = false;
        if (!told && socket.isAuthenticated()) {
            told = true;
            say(QStringLiteral("ready"));
        }
    });
    socket.attach(*auth.sessionContext());

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Holds input until its newline arrives, since a read may end in the middle of a command.
    // Reading "acc" and then "ept\nmed" runs accept and keeps "med" for the next read.
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero is the end of the input, when the other side has closed the pipe; a read error ends
        // the program in the same way.
        if (n <= 0) {
            QCoreApplication::exit(0); // the test went away
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(u' ', Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            if (words.isEmpty())
                continue;
            const QString &cmd = words.front();
            if (cmd == QLatin1String("accept")) {
                calls.accept();
            } else if (cmd == QLatin1String("decline")) {
                calls.declineCall();
            } else if (cmd == QLatin1String("hangup")) {
                calls.hangUp();
            } else if (cmd == QLatin1String("call") && words.size() == 2) {
                calls.startCall(words[1].toLongLong());
            } else if (cmd == QLatin1String("media")) {
                // The cast gives null when there is no session or it is of another type; the reply
                // then reports 0 frames and the pitch found in empty audio.
                auto *session = dynamic_cast<runner::RtcPeerSession *>(calls.session());
                const int frames = session && session->remoteVideo() ? int(session->remoteVideo()->frameCount()) : 0;
                const QVector<qint16> audio = session ? session->remoteAudio() : QVector<qint16>();
                const int hz = test::loudestTestPitch(audio);
                say(QStringLiteral("media %1 %2").arg(frames).arg(hz));
            } else if (cmd == QLatin1String("quit")) {
                QCoreApplication::exit(0);
            }
        }
    });
    const int code = QGuiApplication::exec();
    // The call is ended and its teardown awaited while the socket is still connected. The registry
    // is cleared last, with the window its plugins were registered with still alive.
    calls.endForSignOut();
    QCoro::waitFor(calls.waitForTeardown());
    socket.disconnect();
    platform::PlatformRegistry::instance().clear();
    return code;
}
