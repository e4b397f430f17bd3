// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frame timing of the view benchmarks: one frame after a change, the frames of a run against the
// 16 ms budget, and a view mounted from QML text into the benchmark's window.

#include "BenchWait.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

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
    return double(t.nsecsElapsed()) / 1e6;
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

} // namespace pm::bench
