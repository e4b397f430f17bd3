// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainAppWindow.h"

#include "AppMain.h"
#include "plugins/GeneratedPluginRegistrant.h"

#include <QFile>
#include <QQmlEngine>
#include <QTimer>

#include <memory>
#include <time.h>

namespace pm::runner {

MainAppWindow::MainAppWindow(QWindow *parent) : QQuickView(parent)
{
    setGeometry(kInitialFrame);
    setTitle(QStringLiteral("Pellmar Client"));
    setColor(Qt::transparent);
}

void MainAppWindow::awake(platform::PlatformRegistry &registry)
{
    const QRect frame = geometry();
    // The content sizes itself to the window, never the other way round.
    setResizeMode(QQuickView::SizeRootObjectToView);
    addQmlImportDirs(*engine());
    setGeometry(frame);
    registerGeneratedPlugins(registry, *this);
    reportFirstFrame();
    // The app runs its own start-up once the event loop turns, as an engine would.
    QTimer::singleShot(0, this, [this] { appMain(*this); });
}

void MainAppWindow::reportFirstFrame()
{
    // The start-up benchmark compares this moment with the one it started the program at.
    const QString path = qEnvironmentVariable("PM_FIRST_FRAME_FILE");
    if (path.isEmpty())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &QQuickWindow::frameSwapped, this, [path, connection] {
        QObject::disconnect(*connection);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
    }, Qt::DirectConnection);
}

} // namespace pm::runner
