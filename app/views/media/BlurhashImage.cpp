// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlurhashImage.h"

#include "services/media/Blurhash.h"
#include "services/media/MediaFormat.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace pm {

// Paints a decoded blurhash and answers small questions for the media error views. setHash drops
// the old picture, decodes the new hash on a pool thread and takes the result back through a
// watcher on the item's own thread. paint lays down the background first, so the item is filled
// before a picture exists. The MediaErrorInfo methods keep no state.
BlurhashImage::BlurhashImage(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void BlurhashImage::setHash(const QString &hash)
{
    if (hash == m_hash)
        return;
    m_hash = hash;
    const quint64 generation = ++m_generation;
    const bool hadImage = !m_image.isNull();
    m_image = QImage();
    emit hashChanged();
    if (hadImage)
        emit decodedChanged();
    update();
    if (!media::isBlurhash(hash))
        return;
    // Decoding takes a few hundred microseconds: never on the thread that lays out the rows.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Decodes can finish out of order: if hash A started as generation 1 and B as 2, A's late
        // result still carries 1 and is dropped.
        if (generation != m_generation)
            return;
        m_image = watcher->result();
        if (!m_image.isNull())
            emit decodedChanged();
        update();
    });
    // The lambda copies the hash and touches no member, so it does not depend on the item
    // outliving the decode.
    watcher->setFuture(QtConcurrent::run([hash] { return media::decodeBlurhash(hash, kDecodeSize, kDecodeSize); }));
}

void BlurhashImage::setBackgroundColor(const QColor &colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    emit backgroundColorChanged();
    update();
}

void BlurhashImage::setFillMode(int mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void BlurhashImage::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    painter->fillRect(area, m_background);
    if (m_image.isNull() || area.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF picture(m_image.size());
    QRectF target = area;
    if (m_fillMode == 1 || m_fillMode == 2) { // fit or cover: keep the square's ratio
        // In an item of 200 x 100 the square picture becomes 100 x 100 when fitted and 200 x 200
        // when covering; it is then centred, and the clip below cuts what sticks out.
        const QSizeF scaled = picture.scaled(area.size(),
                                             m_fillMode == 1 ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(0, 0), scaled);
        target.moveCenter(area.center());
    }
    painter->setClipRect(area);
    painter->drawImage(target, m_image);
}

bool MediaErrorInfo::isBlurhash(const QVariant &text) const
{
    if (!text.isValid() || text.isNull())
        return false;
    return media::isBlurhash(text.toString());
}

int MediaErrorInfo::statusCode(const QVariant &error) const
{
    return media::statusCodeOf(error.toString()).value_or(-1);
}

QString MediaErrorInfo::iconKind(int statusCode) const
{
    if (statusCode == 401 || statusCode == 403)
        return QStringLiteral("access");
    if (statusCode == 500 || statusCode == 502 || statusCode == 503)
        return QStringLiteral("server");
    return QStringLiteral("generic");
}

} // namespace pm
