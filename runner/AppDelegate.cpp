// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"

#include <QApplication>
#include <QWindow>

#include "plugins/QtWindowManager.h"

#include <algorithm>

#ifdef Q_OS_MACOS
#include "mac/MacIntegration.h"
#endif

namespace pm::runner {

namespace {
// The delegate built last, or null before the first one and after that one is destroyed;
// instance() hands it out unchecked.
AppDelegate *g_delegate = nullptr;
}

AppDelegate::AppDelegate(QApplication &app) : QObject(&app)
{
    g_delegate = this;
    app.setQuitOnLastWindowClosed(shouldTerminateAfterLastWindowClosed());
    // macOS reports a Dock click as an activation of the application.
    app.installEventFilter(this);
}

AppDelegate::~AppDelegate()
{
    // Destroying an older delegate must not unregister a newer one.
    if (g_delegate == this)
        g_delegate = nullptr;
}

AppDelegate *AppDelegate::instance() { return g_delegate; }

bool AppDelegate::hasVisibleWindows()
{
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](QWindow *w) { return w->isVisible(); });
}

bool AppDelegate::shouldHandleReopen(bool visible)
{
    // With a window already visible nothing is raised, so an ordinary activation leaves the window
    // order alone.
    if (visible)
        return true;
    reopenAllWindows();
#ifdef Q_OS_MACOS
    mac::activateIgnoringOtherApps();
#endif
    return true;
}

void AppDelegate::reopen() { shouldHandleReopen(hasVisibleWindows()); }

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
#ifdef Q_OS_MACOS
    // A filter on the application sees events for every object, so the receiver is checked too.
    if (event->type() == QEvent::ApplicationActivate && watched == qApp)
        shouldHandleReopen(hasVisibleWindows());
#else
    Q_UNUSED(watched);
    Q_UNUSED(event);
#endif
    // Returning true would swallow the event before its receiver got it.
    return false;
}

} // namespace pm::runner
