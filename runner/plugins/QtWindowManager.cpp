// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtWindowManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace pm::runner {

// Drives one top-level window for the channel and reports its changes back as signals. Calls go
// straight to the QWindow, while news comes back on two paths: the connections made in the
// constructor for focus, visibility and state, and the event filter for closing, moving and
// resizing. The window is held by a QPointer, so once it is destroyed the setters do nothing and
// the getters answer with a neutral value. Sizes and positions are those of the frame, decorations
// included, except for the minimum size, which is the content's.
void reopenAllWindows()
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        // Popups and tool windows follow their parent; only real windows come back.
        if (w->type() == Qt::Popup || w->type() == Qt::ToolTip || w->transientParent())
            continue;
        if (w->windowState() & Qt::WindowMinimized)
            w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
        w->requestActivate();
    }
}

// The last state starts from the window's present one, so that the first change is compared with
// what was really there and not with an empty mask.
QtWindowManager::QtWindowManager(QString name, QQuickView &window)
    : WindowManagerChannel(std::move(name)), m_window(&window), m_lastState(window.windowStates())
{
    window.installEventFilter(this);
    connect(&window, &QWindow::activeChanged, this, [this] { emit focusChanged(isFocused()); });
    connect(&window, &QWindow::visibleChanged, this, [this](bool v) { emit visibilityChanged(v); });
    connect(&window, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
        const Qt::WindowStates now = m_window->windowStates();
        // XOR leaves only the bits that differ, so one change emits just the signals it concerns.
        // Minimizing a maximized window goes from Maximized to Maximized|Minimized: the difference
        // is Minimized, and maximizedChanged stays quiet.
        const auto changed = now ^ m_lastState;
        m_lastState = now;
        if (changed & Qt::WindowMaximized)
            emit maximizedChanged(now & Qt::WindowMaximized);
        if (changed & Qt::WindowMinimized)
            emit minimizedChanged(now & Qt::WindowMinimized);
        if (changed & Qt::WindowFullScreen)
            emit fullScreenChanged(now & Qt::WindowFullScreen);
    });
}

bool QtWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            // A refused close is both ignored and swallowed: returning true keeps the event from
            // the window, and closeRequested leaves the decision to the listener.
            if (m_preventClose) {
                event->ignore();
                emit closeRequested();
                return true;
            }
            break;
        case QEvent::Move: emit moved(); break;
        case QEvent::Resize: emit resized(); break;
        default: break;
        }
    }
    // Everything else goes on to the window, which still has to handle its own moves and resizes.
    return false;
}

QList<QWindow *> QtWindowManager::windows() const
{
    QList<QWindow *> out;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->type() != Qt::Popup && w->type() != Qt::ToolTip && !w->transientParent())
            out.append(w);
    return out;
}

void QtWindowManager::show(bool activate)
{
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    if (activate) {
        m_window->raise();
        m_window->requestActivate();
    }
}

void QtWindowManager::hide()
{
    if (m_window)
        m_window->hide();
}

void QtWindowManager::focus()
{
    if (m_window) {
        m_window->raise();
        m_window->requestActivate();
    }
}

void QtWindowManager::close()
{
    if (m_window)
        m_window->close();
}

// The close guard is dropped first, so that the event filter no longer refuses a close event sent
// on the way out.
void QtWindowManager::destroy()
{
    m_preventClose = false;
    if (m_window)
        m_window->hide();
    QCoreApplication::quit();
}

bool QtWindowManager::isVisible() const { return m_window && m_window->isVisible(); }
bool QtWindowManager::isFocused() const { return m_window && m_window->isActive(); }

QRectF QtWindowManager::frame() const { return m_window ? QRectF(m_window->frameGeometry()) : QRectF(); }

void QtWindowManager::setFrame(const QRectF &frame)
{
    if (!m_window)
        return;
    setSize(frame.size());
    setPosition(frame.topLeft());
}

void QtWindowManager::setSize(const QSizeF &size)
{
    if (!m_window)
        return;
    // The size is the frame's, like frame(): what is saved from frame() comes back the same.
    const QMargins m = m_window->frameMargins();
    // resize() takes the content's size, so the margins come off. A frame of 800x600 with margins
    // of 1 left, 1 right, 30 top and 1 bottom gives a content of 798x569.
    m_window->resize(size.toSize() - QSize(m.left() + m.right(), m.top() + m.bottom()));
}

void QtWindowManager::setPosition(const QPointF &position)
{
    if (m_window)
        m_window->setFramePosition(position.toPoint());
}

void QtWindowManager::center()
{
    if (!m_window)
        return;
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out panels and docks and may not start at 0. With an area of
    // 1920x1040 at (0, 40) and a frame of 800x600, the window lands at (560, 260).
    const QRect avail = screen->availableGeometry();
    const QRect f = m_window->frameGeometry();
    m_window->setFramePosition(
        QPoint(avail.x() + (avail.width() - f.width()) / 2, avail.y() + (avail.height() - f.height()) / 2));
}

void QtWindowManager::setMinimumSize(const QSizeF &size)
{
    if (m_window)
        m_window->setMinimumSize(size.toSize());
}

QSizeF QtWindowManager::minimumSize() const { return m_window ? QSizeF(m_window->minimumSize()) : QSizeF(); }

void QtWindowManager::maximize()
{
    if (m_window)
        m_window->showMaximized();
}

// Checked first because showNormal() clears the other states too and shows a hidden window.
void QtWindowManager::unmaximize()
{
    if (m_window && (m_window->windowStates() & Qt::WindowMaximized))
        m_window->showNormal();
}

bool QtWindowManager::isMaximized() const { return m_window && (m_window->windowStates() & Qt::WindowMaximized); }

void QtWindowManager::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void QtWindowManager::restore()
{
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized.
    if (m_window && (m_window->windowStates() & Qt::WindowMinimized))
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
}

bool QtWindowManager::isMinimized() const { return m_window && (m_window->windowStates() & Qt::WindowMinimized); }

// Switching off acts only on a full-screen window and ends in the normal state, even if the window
// was maximized before.
void QtWindowManager::setFullScreen(bool on)
{
    if (!m_window)
        return;
    if (on)
        m_window->showFullScreen();
    else if (m_window->windowStates() & Qt::WindowFullScreen)
        m_window->showNormal();
}

bool QtWindowManager::isFullScreen() const { return m_window && (m_window->windowStates() & Qt::WindowFullScreen); }

void QtWindowManager::setOpacity(double opacity)
{
    if (m_window)
        m_window->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

double QtWindowManager::opacity() const { return m_window ? m_window->opacity() : 1.0; }

void QtWindowManager::setBackgroundColor(const QColor &color)
{
    if (auto *quick = qobject_cast<QQuickWindow *>(m_window.data()))
        quick->setColor(color);
}

void QtWindowManager::setSkipTaskbar(bool skip)
{
    if (!m_window)
        return;
    // Qt::Tool keeps a window out of the taskbar on X11 and macOS.
    const Qt::WindowFlags base = m_window->flags() & ~Qt::WindowType_Mask;
    // The window type is one value inside the mask, not a set of independent flags, so the old
    // type is cleared before the new one is put in; the remaining hints survive.
    m_window->setFlags(base | (skip ? Qt::Tool : Qt::Window));
}

void QtWindowManager::setTitleBarHidden(bool hidden)
{
    if (!m_window)
        return;
    m_window->setFlag(Qt::FramelessWindowHint, hidden);
}

void QtWindowManager::setTitle(const QString &title)
{
    if (m_window)
        m_window->setTitle(title);
}

void QtWindowManager::startDragging()
{
    if (m_window)
        m_window->startSystemMove();
}

} // namespace pm::runner
