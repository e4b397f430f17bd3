// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQuickView>

namespace pm::platform {
class PlatformRegistry;
}

namespace pm::runner {

/// The main window: hosts the engine's view and keeps its own frame against the
/// content's implicit size.
class MainAppWindow : public QQuickView {
    Q_OBJECT
public:
    /// The frame the window opens with before the app applies its saved options.
    static constexpr QRect kInitialFrame{0, 0, 1280, 800};

    explicit MainAppWindow(QWindow *parent = nullptr);

    /// Sets up the content, restores the frame, registers the plug-ins, then starts the app.
    void awake(platform::PlatformRegistry &registry);

private:
    void reportFirstFrame();
};

} // namespace pm::runner
