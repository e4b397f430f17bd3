// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pm::root {

/// A toast card's pointer: a tap, or a drag whose speed at its end (measured on the events' own
/// time stamps) says whether it was a fling. Buttons above it take their own clicks.
class ToastGestureArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ToastGestureArea(QQuickItem *parent = nullptr);

signals:
    void tapped();
    /// A drag ended at this velocity, in logical px per second.
    void dragEnded(qreal velocityX, qreal velocityY);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void sample(QPointF at, quint64 timestamp);

    QPointF m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_lastAt;
    quint64 m_lastTime = 0;
    QPointF m_velocity;
};

} // namespace pm::root
