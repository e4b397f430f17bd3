// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToastGestureArea.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace pm::root {

// Turns a left-button press into either a tap or the end of a drag with its velocity in px/s. The
// press resets the state, each move takes a sample, and the release decides by the platform's drag
// distance. Positions are scene positions, so an item that moves with the pointer does not distort
// them.
ToastGestureArea::ToastGestureArea(QQuickItem *parent) : QQuickItem(parent) { setAcceptedMouseButtons(Qt::LeftButton); }

void ToastGestureArea::sample(QPointF at, quint64 timestamp)
{
    // Equal timestamps would divide by zero, so the last velocity stands. 20 px in 10 ms gives
    // 2000 px/s.
    if (timestamp > m_lastTime) {
        const qreal seconds = static_cast<qreal>(timestamp - m_lastTime) / 1000.0;
        m_velocity = (at - m_lastAt) / seconds;
    }
    m_lastAt = at;
    m_lastTime = timestamp;
}

void ToastGestureArea::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->scenePosition();
    m_lastAt = m_pressAt;
    m_lastTime = event->timestamp();
    m_velocity = {};
    event->accept();
}

void ToastGestureArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF at = event->scenePosition();
    sample(at, event->timestamp());
    // Never unset during a press: dragging back to the start is still no tap.
    if (!m_dragging && (at - m_pressAt).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
        m_dragging = true;
    event->accept();
}

void ToastGestureArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    const QPointF at = event->scenePosition();
    // A release right after the last move keeps the speed the move had.
    if (at != m_lastAt)
        sample(at, event->timestamp());
    // Catches a jump that only the release reports.
    if ((at - m_pressAt).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
        m_dragging = true;
    event->accept();
    if (m_dragging)
        emit dragEnded(m_velocity.x(), m_velocity.y());
    else
        emit tapped();
}

void ToastGestureArea::mouseUngrabEvent()
{
    // The grab was lost: neither signal is sent, and a late release is ignored.
    m_pressed = false;
    m_dragging = false;
}

} // namespace pm::root
