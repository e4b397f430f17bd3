// SPDX-License-Identifier: GPL-3.0-or-later
#include "TitleBarState.h"

#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"

#include <QWindow>

#include <algorithm>

namespace pm {

// Tracks the window's maximised and full-screen state and carries out dragging where the system
// declines to. attach must come first: it finds the window manager channel, without which the
// commands and drags do nothing. A drag then runs from beginDrag, which records the starting
// geometry, through dragTo, which computes each new frame from that start.
QRect resizedFrame(const QRect &start, Qt::Edges edges, const QPoint &delta, const QSize &minimum)
{
    // Right and bottom are exclusive here, unlike QRect::right(), which is one less. With x 100,
    // width 400 and minimum 300, dragging the left edge by 250 gives min(350, 500 - 300) = 200, so
    // the right edge stays at 500.
    int left = start.left(), top = start.top();
    int right = left + start.width(), bottom = top + start.height();
    const int minW = std::max(1, minimum.width()), minH = std::max(1, minimum.height());
    if (edges & Qt::LeftEdge)
        left = std::min(left + delta.x(), right - minW);
    else if (edges & Qt::RightEdge)
        right = std::max(right + delta.x(), left + minW);
    if (edges & Qt::TopEdge)
        top = std::min(top + delta.y(), bottom - minH);
    else if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + delta.y(), top + minH);
    return QRect(left, top, right - left, bottom - top);
}

bool TitleBarState::drawsWindowButtons()
{
#ifdef Q_OS_MACOS
    return false;
#else
    return true;
#endif
}

void TitleBarState::attach()
{
    if (m_wm)
        return;
    m_wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    if (!m_wm)
        return;
    // Connected before the state is read, so that a later change is not missed.
    connect(m_wm, &platform::WindowManagerChannel::maximizedChanged, this, &TitleBarState::setMaximized);
    connect(m_wm, &platform::WindowManagerChannel::fullScreenChanged, this, &TitleBarState::setFullScreen);
    loadMaximized();
    setFullScreen(m_wm->isFullScreen());
}

void TitleBarState::loadMaximized()
{
    if (m_wm)
        setMaximized(m_wm->isMaximized());
}

void TitleBarState::toggleMaximized()
{
    if (!m_wm)
        return;
    // Asks the window manager rather than the cached m_maximized, which changes only through
    // setMaximized.
    if (m_wm->isMaximized())
        m_wm->unmaximize();
    else
        m_wm->maximize();
}

void TitleBarState::minimize()
{
    if (m_wm)
        m_wm->minimize();
}

void TitleBarState::close()
{
    if (m_wm)
        m_wm->close();
}

QWindow *TitleBarState::window() const { return m_wm ? m_wm->window() : nullptr; }

void TitleBarState::beginDrag(int edges, QPointF globalPos)
{
    m_dragging = false;
    QWindow *w = window();
    const Qt::Edges e = Qt::Edges::fromInt(edges);
    if (!w || m_fullScreen || (e && m_maximized))
        return;
    // A window manager may let a maximised window be dragged out of its state; the app does not.
    const bool system = e ? w->startSystemResize(e) : w->startSystemMove();
    // A maximised window is not moved by the fallback, as that would shift it while it still
    // counts as maximised.
    if (system || m_maximized)
        return;
    m_dragging = true;
    m_edges = e;
    m_pressAt = globalPos.toPoint();
    // Matches the setter used in dragTo: setGeometry excludes the window frame, setFramePosition
    // includes it.
    m_startGeometry = e ? w->geometry() : w->frameGeometry();
}

void TitleBarState::dragTo(QPointF globalPos)
{
    QWindow *w = window();
    if (!m_dragging || !w)
        return;
    // Measured from the press, not from the previous event, so clamping and rounding do not add up
    // over the drag.
    const QPoint delta = globalPos.toPoint() - m_pressAt;
    if (!m_edges) {
        w->setFramePosition(m_startGeometry.topLeft() + delta);
        return;
    }
    w->setGeometry(resizedFrame(m_startGeometry, m_edges, delta, w->minimumSize()));
}

void TitleBarState::setMaximized(bool on)
{
    if (m_maximized == on)
        return;
    m_maximized = on;
    emit isMaximizedChanged();
}

void TitleBarState::setFullScreen(bool on)
{
    if (m_fullScreen == on)
        return;
    m_fullScreen = on;
    emit isFullScreenChanged();
}

} // namespace pm
