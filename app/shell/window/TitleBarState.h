// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace platform {
class WindowManagerChannel;
}

/// State of WindowTitleBar: whether the window is maximised, kept current from the window manager's
/// events while the bar is shown, and the bar's two gestures.
class TitleBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isMaximized READ isMaximized NOTIFY isMaximizedChanged)
public:
    using QObject::QObject;

    [[nodiscard]] bool isMaximized() const { return m_maximized; }
    /// Starts listening to the window manager and reads the current state.
    Q_INVOKABLE void attach();
    Q_INVOKABLE void loadMaximized();
    Q_INVOKABLE void startDragging();
    /// Restores a maximised window, maximises any other.
    Q_INVOKABLE void toggleMaximized();

signals:
    void isMaximizedChanged();

private:
    void setMaximized(bool on);
    QPointer<platform::WindowManagerChannel> m_wm;
    bool m_maximized = false;
};

} // namespace pm
