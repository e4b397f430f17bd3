// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/startup/StartupHooks.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <exception>
#include <functional>
#include <optional>

class QQuickView;

namespace pm::platform {
class PreferencesChannel;
class WindowManagerChannel;
} // namespace pm::platform

namespace pm {

/// Window geometry and looks handed to the window manager before the window is first shown.
struct WindowOptions {
    static constexpr double kMinWidth = 400;
    static constexpr double kMinHeight = 700;
    static constexpr double kDefaultWidth = 1280;
    static constexpr double kDefaultHeight = 800;

    QSizeF size{kDefaultWidth, kDefaultHeight};
    bool centered = true;
    QColor backgroundColor{0, 0, 0, 0};
    bool skipTaskbar = false;
    bool titleBarHidden = true;
    /// Where the window goes once it can be shown (both window_x and window_y saved).
    std::optional<QPointF> position;
    QSizeF minimumSize{kMinWidth, kMinHeight};
    double opacity = 1.0;
    bool maximized = false;
};

/// Saved geometry → options: 1280 × 800 when either side is absent, a width below 400 or a
/// height below 700 replaced on its own, centred unless both coordinates were saved.
WindowOptions buildWindowOptions(std::optional<double> width, std::optional<double> height, std::optional<double> x,
                                 std::optional<double> y, bool maximized, double opacity);
/// The same from the plain preference keys and the windowOpacity setting.
WindowOptions readWindowOptions(const platform::PreferencesChannel &prefs, double opacity);

/// Prepares the window with the options and runs the window-ready steps (position, minimum
/// size, opacity, tray with prevent-close, maximised state, and the show unless left in the tray).
QCoro::Task<void> showWhenReady(platform::WindowManagerChannel &window, WindowOptions options, StartupHooks &hooks);

/// Logs "Unhandled async error" with what escaped; the program keeps running.
void reportUnhandledAsyncError(std::exception_ptr error);
/// Runs body; whatever escapes it is logged as an unhandled async error.
QCoro::Task<void> guardedRun(std::function<QCoro::Task<void>()> body);
/// Starts work that nobody awaits, under the same error zone.
void startDetached(QCoro::Task<void> &&task);

/// The start-up sequence, in its fixed order. Throws when an awaited step fails.
QCoro::Task<void> runStartup(QQuickView &view, StartupHooks &hooks);

/// The ClientApp of the last start-up that got to mounting the root view, for the root view.
ClientApp *startupClientApp();

/// The process's own wiring (lives until the process ends).
StartupHooks &defaultStartupHooks();

} // namespace pm
