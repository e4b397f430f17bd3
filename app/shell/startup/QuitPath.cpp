// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitPath.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/store/LocalMessageStore.h"
#include "services/transfer/MediaProxy.h"
#include "shell/instance/SingleInstanceServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pm {

namespace {

// Brings termination signals, an ordinary application quit and the end of the desktop session to
// one closing routine, closeForQuit(). A signal travels from the handler through a pipe to the
// event loop, where a notifier reads it and asks the application to quit; aboutToQuit then runs
// the routine. g_pipe links handler and loop, and g_closed lets the routine run once although two
// Qt signals lead to it.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
bool g_closed = false;

// Async-signal-safe: one byte down the pipe; the event loop does the rest.
extern "C" void onQuitSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void quitFromSignal(int signal)
{
    // A second signal while the quit runs ends the program the ordinary way.
    for (const int s : kSignals)
        std::signal(s, SIG_DFL);
    appLogger().info(QStringLiteral("Quit requested by signal %1").arg(signal));
    QCoreApplication::quit();
}

} // namespace

void closeForQuit()
{
    if (g_closed)
        return;
    // The flag is set before the work, so a nested call made while the services close returns at
    // once.
    g_closed = true;
    if (SingleInstanceServer::exists())
        (void)SingleInstanceServer::instance().dispose(); // done when it returns
    if (MediaProxy::exists())
        (void)MediaProxy::instance().shutdown();
    if (LocalMessageStore::exists())
        LocalMessageStore::instance().closeForQuit();
    if (auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences))
        prefs->flush();
    appLogger().info(QStringLiteral("Closed for quit"));
}

void installQuitPath()
{
    auto *app = QCoreApplication::instance();
    if (!app || g_pipe[0] >= 0)
        return;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { closeForQuit(); });
    if (auto *gui = qobject_cast<QGuiApplication *>(app))
        QObject::connect(
            gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager &) { closeForQuit(); },
            Qt::DirectConnection);
    // Without O_NONBLOCK the read loop below would hang once the pipe is empty, and a full pipe
    // would block the signal handler.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        appLogger().warning(QStringLiteral("Quit signals keep their default action: no pipe"),
                            QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        unsigned char byte = 0;
        int last = 0;
        // Draining the pipe merges signals that arrived together: with 15 and then 2 waiting,
        // quitFromSignal() runs once, with 2.
        while (::read(g_pipe[0], &byte, 1) == 1)
            last = byte;
        if (last != 0)
            quitFromSignal(last);
    });
    // The handlers go in last, because onQuitSignal() needs an open pipe and its byte has no
    // effect until the notifier listens.
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        sigaction(s, &action, nullptr);
}

} // namespace pm
