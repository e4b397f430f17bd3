// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallVideoView.h"

#include "platform/WebRtcChannel.h"

#include <QPainter>

namespace pm {

// Paints the current image of one attached feed: setFeed() swaps the feed together with its single
// connection, each frameChanged from the feed asks for a repaint, and paint() then fetches the
// frame itself.
CallVideoView::CallVideoView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFillColor(Qt::black);
    setAntialiasing(false);
}

QObject *CallVideoView::feed() const { return m_feed.data(); }

void CallVideoView::setFeed(QObject *feed)
{
    auto *typed = qobject_cast<platform::RtcVideoFeed *>(feed);
    if (typed == m_feed)
        return;
    // Without this the old feed would go on triggering repaints of this item.
    disconnect(m_connection);
    m_feed = typed;
    if (typed)
        m_connection = connect(typed, &platform::RtcVideoFeed::frameChanged, this, [this] {
            update();
            emit frameChanged();
        });
    emit feedChanged();
    emit frameChanged();
    update();
}

bool CallVideoView::hasFrame() const { return m_feed && m_feed->frameCount() > 0; }

void CallVideoView::paint(QPainter *painter)
{
    if (!m_feed)
        return;
    const QImage frame = m_feed->frame();
    if (frame.isNull() || width() <= 0 || height() <= 0)
        return;
    // Cover: scale until both sides fill the box, then crop the middle.
    const qreal scale = std::max(width() / frame.width(), height() / frame.height());
    // The visible part in frame pixels. A 640x480 frame in a 300x600 box has scale max(0.47, 1.25)
    // = 1.25, so 240x480 is shown, starting at x 200 and y 0.
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF source((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2, shown.width(),
                        shown.height());
    painter->drawImage(QRectF(0, 0, width(), height()), frame, source);
}

} // namespace pm
