// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageHoverBars.h"

#include "MessageActions.h"

#include <QJSEngine>
#include <QVariantMap>

namespace pm {

// Keeps one bubble's hover bar on screen at a time and recognises long presses, both driven by
// pointer events and single-shot timers. enterBubble() marks a bubble as pending and the show
// timer hands it to setShown(); leaving the bubble or the bar starts the hide timer, which a
// re-entry stops. m_onBar keeps a bubble's late leave event from hiding a bar the pointer has
// already reached. QML and C++ share the one instance, which stays owned by C++ so that the engine
// does not delete it.
MessageHoverBars *MessageHoverBars::create(QQmlEngine *, QJSEngine *)
{
    MessageHoverBars *bars = &instance();
    QJSEngine::setObjectOwnership(bars, QJSEngine::CppOwnership);
    return bars;
}

MessageHoverBars::MessageHoverBars()
{
    m_showTimer.setSingleShot(true);
    m_hideTimer.setSingleShot(true);
    connect(&m_showTimer, &Timer::timeout, this, [this] {
        if (m_pending && m_pending != m_shown)
            setShown(m_pending);
        m_pending.clear();
    });
    connect(&m_hideTimer, &Timer::timeout, this, [this] { setShown(nullptr); });
}

void MessageHoverBars::setShown(QQuickItem *bubble)
{
    if (m_shown == bubble)
        return;
    // The old bubble's handler must go first, or its later destruction would hide the bar of the
    // new one.
    if (m_shown)
        disconnect(m_shown, &QObject::destroyed, this, nullptr);
    m_shown = bubble;
    if (bubble)
        connect(bubble, &QObject::destroyed, this, [this] { hideNow(); });
    emit shownChanged();
}

void MessageHoverBars::enterBubble(QQuickItem *bubble)
{
    if (!bubble)
        return;
    if (m_shown && m_shown != bubble)
        setShown(nullptr);
    m_showTimer.stop();
    // Stopping the hide timer before the early return keeps the bar of a bubble that is re-entered
    // within the 250 ms.
    m_hideTimer.stop();
    if (m_shown == bubble)
        return;
    m_pending = bubble;
    m_showTimer.start(hoverbar::kShowDelayMs);
}

void MessageHoverBars::leaveBubble(QQuickItem *bubble)
{
    if (m_pending == bubble) {
        m_showTimer.stop();
        m_pending.clear();
    }
    // The pointer may reach the bar before it is told it left the bubble.
    if (m_shown == bubble && !m_onBar)
        m_hideTimer.start(hoverbar::kHideDelayMs);
}

void MessageHoverBars::enterBar()
{
    m_onBar = true;
    m_showTimer.stop();
    m_hideTimer.stop();
}

void MessageHoverBars::leaveBar()
{
    m_onBar = false;
    if (m_shown)
        m_hideTimer.start(hoverbar::kHideDelayMs);
}

void MessageHoverBars::forget(QQuickItem *bubble)
{
    if (m_pending == bubble) {
        m_showTimer.stop();
        m_pending.clear();
    }
    if (m_shown == bubble)
        hideNow();
}

void MessageHoverBars::hideNow()
{
    m_onBar = false;
    m_showTimer.stop();
    m_hideTimer.stop();
    m_pending.clear();
    setShown(nullptr);
}

namespace {
QList<MessageActionItem> itemsOf(const QVariantList &items)
{
    QList<MessageActionItem> out;
    // Entries with an unknown kind are dropped; icon and label stay empty because these items only
    // serve to measure the bar.
    for (const QVariant &v : items)
        if (const auto kind = messageActionKindFromText(v.toMap().value(QStringLiteral("kind")).toString()))
            out.append({*kind, {}, {}, false});
    return out;
}
} // namespace

double MessageHoverBars::barWidth(const QVariantList &items) { return hoverbar::width(itemsOf(items)); }

QPointF MessageHoverBars::barPosition(const QRectF &bubble, const QSizeF &overlay, double width)
{
    return hoverbar::position(bubble, overlay, width);
}

LongPressTracker::LongPressTracker(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &Timer::timeout, this, [this] {
        // Clearing the position makes later moves of the same press do nothing.
        m_down.reset();
        emit pendingChanged();
        emit longPressed();
    });
}

void LongPressTracker::press(QPointF pos, int button)
{
    if (button != Qt::LeftButton)
        return;
    m_down = pos;
    m_timer.start(longpress::kHoldMs);
    emit pendingChanged();
}

void LongPressTracker::move(QPointF pos)
{
    if (m_down && longpress::movedTooFar(*m_down, pos))
        release();
}

void LongPressTracker::release()
{
    // Read before stop(), so that pendingChanged is emitted only when a press was still waiting.
    const bool was = m_timer.isActive();
    m_timer.stop();
    m_down.reset();
    if (was)
        emit pendingChanged();
}

} // namespace pm
