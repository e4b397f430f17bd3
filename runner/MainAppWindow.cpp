// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainAppWindow.h"

#include "AppMain.h"
#include "plugins/GeneratedPluginRegistrant.h"

#include <QQmlEngine>
#include <QTimer>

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
    // The app runs its own start-up once the event loop turns, as an engine would.
    QTimer::singleShot(0, this, [this] { appMain(*this); });
}

} // namespace pm::runner
