// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/Service.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pm {

/// The one message hover bar of the app: which bubble shows it, and the show (120 ms) and hide
/// (250 ms) delays. A bubble's bar is hidden -> show pending -> shown -> hide pending -> hidden;
/// entering the bubble or the bar while the hide is pending keeps it shown.
class MessageHoverBars : public QObject, public Service<MessageHoverBars> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    friend class Service<MessageHoverBars>;
    Q_PROPERTY(QQuickItem *shownBubble READ shownBubble NOTIFY shownChanged)
public:
    static MessageHoverBars *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QQuickItem *shownBubble() const { return m_shown; }
    [[nodiscard]] bool showPending() const { return m_showTimer.isActive(); }
    [[nodiscard]] bool hidePending() const { return m_hideTimer.isActive(); }

    /// The pointer rests on a bubble: any other bubble's bar goes at once, this one's comes
    /// after the show delay.
    Q_INVOKABLE void enterBubble(QQuickItem *bubble);
    Q_INVOKABLE void leaveBubble(QQuickItem *bubble);
    Q_INVOKABLE void enterBar();
    Q_INVOKABLE void leaveBar();
    /// The bubble goes (or is reused for another message): its bar and its timers with it.
    Q_INVOKABLE void forget(QQuickItem *bubble);
    Q_INVOKABLE void hideNow();

    /// The bar's size and place for items of the actions list ({kind, ...} maps, in order).
    Q_INVOKABLE [[nodiscard]] static double barWidth(const QVariantList &items);
    Q_INVOKABLE [[nodiscard]] static QPointF barPosition(const QRectF &bubble, const QSizeF &overlay, double width);

signals:
    void shownChanged();

private:
    MessageHoverBars();
    void setShown(QQuickItem *bubble);

    QPointer<QQuickItem> m_shown;
    QPointer<QQuickItem> m_pending;
    bool m_onBar = false;
    Timer m_showTimer;
    Timer m_hideTimer;
};

/// The long press of a bubble: the primary button held 500 ms without moving more than 12 px.
class LongPressTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
public:
    explicit LongPressTracker(QObject *parent = nullptr);

    [[nodiscard]] bool pending() const { return m_timer.isActive(); }
    /// A press with `button` (Qt::MouseButton; touch counts as the left button) at pos.
    Q_INVOKABLE void press(QPointF pos, int button);
    Q_INVOKABLE void move(QPointF pos);
    /// Release and cancel alike: the press is forgotten.
    Q_INVOKABLE void release();

signals:
    void longPressed();
    void pendingChanged();

private:
    Timer m_timer;
    std::optional<QPointF> m_down;
};

} // namespace pm
