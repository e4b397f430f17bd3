// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"
#include "MainAppWindow.h"
#include "RunnerEnvironment.h"
#include "core/Log.h"
#include "platform/PlatformRegistry.h"
#include "plugins/HostChannels.h"

#include <QApplication>

int main(int argc, char **argv)
{
    pm::runner::prepareEnvironment(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pellmar_client"));
    QApplication::setOrganizationName(QStringLiteral("Pellmar"));
    QApplication::setApplicationVersion(QStringLiteral(PM_VERSION));
    pm::Logger::installQtMessageHandler();

    pm::runner::AppDelegate delegate(app);
    pm::runner::MainAppWindow window;
    window.awake(pm::platform::PlatformRegistry::instance());
    pm::runner::registerHostChannels(pm::platform::PlatformRegistry::instance());
    return app.exec();
}
