// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The size an image of `original` pixels decodes to so that it still covers `box` (device pixels),
/// never enlarged; an empty box keeps the original size.
[[nodiscard]] QSize coverDecodeSize(QSize original, QSize box);

/// An image drawn inside a disc, the same under every scene-graph backend (the software renderer
/// cannot clip to a rounded shape, and layers with shader masks are not drawn there). The image
/// (a file, a resource or an http(s) address) is decoded off the UI thread at `sourceSize` and
/// painted to cover the disc, centred; until it is ready the disc shows `color`.
class RoundImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RoundImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    [[nodiscard]] QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize &size);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] Status status() const { return m_status; }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void colorChanged();
    void statusChanged();

private:
    void reload();
    QCoro::Task<void> load(QUrl source, QSize box, quint64 generation);
    void setStatus(Status status);

    QUrl m_source;
    QSize m_sourceSize;
    QColor m_color = Qt::transparent;
    QImage m_image;
    Status m_status = Null;
    quint64 m_generation = 0;
};

} // namespace pm
