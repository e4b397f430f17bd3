// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frame timing of the view benchmarks: one frame after a change, the frames of a run against the
// 16 ms budget, and a view mounted from QML text into the benchmark's window.

#include "AppMain.h"
#include "BenchWait.h"
#include "core/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace pm::bench {

inline constexpr double kFrameBudgetMs = 16.0;

/// One frame after a change: from the change until the window has shown it.
inline double frameAfter(QQuickView *view, const std::function<void()> &change)
{
    bool swapped = false;
    const auto c = QObject::connect(view, &QQuickWindow::frameSwapped, view, [&] { swapped = true; });
    QElapsedTimer t;
    t.start();
    change();
    view->update();
    spinUntil([&] { return swapped; }, 5'000);
    QObject::disconnect(c);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // PM_BENCH_SLOW_FRAMES=1 logs each frame over the budget with its number in the run, to
    // line long frames up with the program's own log (QT_MESSAGE_PATTERN="%{time process}").
    static const bool logSlow = qEnvironmentVariableIsSet("PM_BENCH_SLOW_FRAMES");
    static int frame = 0;
    ++frame;
    if (logSlow && ms > kFrameBudgetMs)
        qWarning("frame %d took %.1f ms", frame, ms);
    return ms;
}

struct Frames {
    double longest = 0;
    int over = 0;
    double total = 0;
    int count = 0;
    void add(double ms)
    {
        ++count;
        longest = std::max(longest, ms);
        total += ms;
        if (ms > kFrameBudgetMs)
            ++over;
    }
};

/// The QML text as an item filling the window; null (logged) when it does not build.
inline QQuickItem *mount(QQuickView *view, const QByteArray &qml, const QUrl &url)
{
    QQmlComponent component(view->engine());
    component.setData(qml, url);
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    item->setParentItem(view->contentItem());
    item->setSize(view->size());
    return item;
}

/// The main of a view benchmark: a temporary home, the application and one shown 480 × 800 view
/// (handed to the benchmarks through `view`), then the benchmarks.
inline int runViewBenchmarks(int argc, char **argv, QQuickView *&view)
{
    QTemporaryDir home;
    paths::setHome(home.path());
    // Qt holds a window's update request for 5 ms to merge it with others. Whether a frame waited
    // on that timer depended on what had asked for an update before it, which moved whole runs by
    // 5 ms a frame; the benchmarks time the views' own work, so a request is served at once.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    QQuickView window;
    view = &window;
    addQmlImportDirs(*window.engine());
    window.resize(480, 800);
    window.show();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    view = nullptr;
    return 0;
}

} // namespace pm::bench
