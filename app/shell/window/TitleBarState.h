// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace pm {

namespace platform {
class WindowManagerChannel;
}

/// The frame after dragging `edges` of `start` by `delta`: the dragged edges follow the pointer,
/// the opposite ones stay put, and neither side goes below `minimum`.
[[nodiscard]] QRect resizedFrame(const QRect &start, Qt::Edges edges, const QPoint &delta, const QSize &minimum);

/// State of the window's own chrome (WindowTitleBar, WindowResizeHandles): whether the window is
/// maximised, kept current from the window manager's events while shown, and the chrome's gestures.
/// Moves and resizes go to the window manager (startSystemMove/startSystemResize); where the
/// platform offers neither, the window follows the pointer itself.
class TitleBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isMaximized READ isMaximized NOTIFY isMaximizedChanged)
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY isFullScreenChanged)
    Q_PROPERTY(bool drawsWindowButtons READ drawsWindowButtons CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] bool isMaximized() const { return m_maximized; }
    [[nodiscard]] bool isFullScreen() const { return m_fullScreen; }
    /// macOS keeps its own window buttons over the hidden title bar; elsewhere the window is
    /// frameless and the app draws minimise, maximise and close, and the resize edges.
    [[nodiscard]] static bool drawsWindowButtons();

    /// Starts listening to the window manager and reads the current state.
    Q_INVOKABLE void attach();
    Q_INVOKABLE void loadMaximized();
    /// Restores a maximised window, maximises any other.
    Q_INVOKABLE void toggleMaximized();
    Q_INVOKABLE void minimize();
    /// The same close request as the window manager's close button.
    Q_INVOKABLE void close();

    /// A drag of the title bar (edges 0) or of window edges, the pointer at `globalPos`.
    Q_INVOKABLE void beginMove(QPointF globalPos) { beginDrag(0, globalPos); }
    Q_INVOKABLE void beginResize(int edges, QPointF globalPos) { beginDrag(edges, globalPos); }
    Q_INVOKABLE void dragTo(QPointF globalPos);
    Q_INVOKABLE void endDrag() { m_dragging = false; }

signals:
    void isMaximizedChanged();
    void isFullScreenChanged();

private:
    void beginDrag(int edges, QPointF globalPos);
    void setMaximized(bool on);
    void setFullScreen(bool on);
    [[nodiscard]] QWindow *window() const;

    QPointer<platform::WindowManagerChannel> m_wm;
    bool m_maximized = false;
    bool m_fullScreen = false;
    // A drag the app carries out itself.
    bool m_dragging = false;
    Qt::Edges m_edges;
    QPoint m_pressAt;
    QRect m_startGeometry;
};

} // namespace pm
