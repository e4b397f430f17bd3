// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace platform {
class RtcVideoFeed;
}

/// One call video (the local preview or the peer's picture), scaled to cover its box and cropped,
/// not mirrored, with plain filtering. Black while no frame came.
class CallVideoView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)

public:
    explicit CallVideoView(QQuickItem *parent = nullptr);

    [[nodiscard]] QObject *feed() const;
    void setFeed(QObject *feed);
    [[nodiscard]] bool hasFrame() const;
    void paint(QPainter *painter) override;

signals:
    void feedChanged();
    void frameChanged();

private:
    QPointer<platform::RtcVideoFeed> m_feed;
    QMetaObject::Connection m_connection;
};

} // namespace pm
