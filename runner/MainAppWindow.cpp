// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainAppWindow.h"

#include "AppMain.h"
#include "plugins/GeneratedPluginRegistrant.h"

#include <QFile>
#include <QQmlEngine>
#include <QTimer>

#include <atomic>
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
    // The start-up benchmark compares this moment with the one it started the program at: the first
    // frame that shows the root view, not the empty window shown while the start-up goes on.
    const QString path = qEnvironmentVariable("PM_FIRST_FRAME_FILE");
    if (path.isEmpty())
        return;
    struct Probe {
        std::atomic<bool> loaded{false};
        std::atomic<bool> synced{false};
        bool windowDrawn = false; // render thread only
        QMetaObject::Connection swapped;
    };
    auto probe = std::make_shared<Probe>();
    connect(this, &QQuickView::statusChanged, this, [probe](QQuickView::Status status) {
        if (status == QQuickView::Ready)
            probe->loaded = true;
    });
    // Both run on the render thread; a frame synchronised after the load draws the view.
    connect(
        this, &QQuickWindow::afterSynchronizing, this,
        [probe] {
            if (probe->loaded)
                probe->synced = true;
        },
        Qt::DirectConnection);
    probe->swapped = connect(
        this, &QQuickWindow::frameSwapped, this,
        [path, probe] {
            const bool withView = probe->synced;
            if (!withView && probe->windowDrawn)
                return;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // The window's first frame of all goes beside it, for a start that never mounts the view.
            QFile out(withView ? path : path + QStringLiteral(".window"));
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
            probe->windowDrawn = true;
            if (withView)
                QObject::disconnect(probe->swapped);
        },
        Qt::DirectConnection);
}

} // namespace pm::runner
