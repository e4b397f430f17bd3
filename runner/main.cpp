// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"
#include "MainAppWindow.h"
#include "RunnerEnvironment.h"
#include "core/Allocator.h"
#include "core/Log.h"
#include "platform/PlatformRegistry.h"
#include "plugins/HostChannels.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    pm::keepFreedHeapNearby();
    const QStringList arguments = pm::CommandLine::fromArgv(argc, argv);
    pm::runner::nameApplication();
    // Answered before any window or display is needed, so they work on a plain terminal.
    if (const auto options = pm::CommandLine::parse(arguments); options.help || options.version) {
        const QCoreApplication info(argc, argv); // the help's usage line names the program
        std::fputs(pm::runner::requestedInformation(options).toLocal8Bit().constData(), stdout);
        return 0;
    }
    pm::runner::prepareEnvironment(arguments);
    QApplication app(argc, argv);
    pm::Logger::installQtMessageHandler();

    pm::runner::AppDelegate delegate(app);
    pm::runner::MainAppWindow window;
    window.awake(pm::platform::PlatformRegistry::instance());
    pm::runner::registerHostChannels(pm::platform::PlatformRegistry::instance());
    return app.exec();
}
