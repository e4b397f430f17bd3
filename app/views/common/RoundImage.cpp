// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoundImage.h"

#include "core/Log.h"
#include "services/transfer/FileCacheService.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace pm {

namespace {

// Avatars are small: a larger reply is not an avatar.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

QImage decode(QIODevice *device, QSize box)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize scaled = coverDecodeSize(reader.size(), box);
    if (scaled.isValid() && scaled != reader.size())
        reader.setScaledSize(scaled);
    return reader.read();
}

QImage decodeFile(const QString &path, QSize box)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(&file, box);
}

QString localPath(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}

} // namespace

QSize coverDecodeSize(QSize original, QSize box)
{
    if (!original.isValid() || original.isEmpty() || !box.isValid() || box.isEmpty())
        return original;
    const double scale = std::max(double(box.width()) / original.width(), double(box.height()) / original.height());
    if (scale >= 1.0)
        return original;
    return {std::max(1, int(std::lround(original.width() * scale))),
            std::max(1, int(std::lround(original.height() * scale)))};
}

RoundImage::RoundImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void RoundImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void RoundImage::setSourceSize(const QSize &size)
{
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    emit sourceChanged();
    reload();
}

void RoundImage::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void RoundImage::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void RoundImage::reload()
{
    // A newer source wins over a load still running for an older one.
    const quint64 generation = ++m_generation;
    m_image = QImage();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    setStatus(Loading);
    load(m_source, m_sourceSize, generation);
}

QCoro::Task<void> RoundImage::load(QUrl source, QSize box, quint64 generation)
{
    QPointer<RoundImage> self(this);
    QImage image;
    const QString path = localPath(source);
    if (!path.isEmpty()) {
        image = co_await QtConcurrent::run(decodeFile, path, box);
    } else if (source.scheme() == QLatin1String("http") || source.scheme() == QLatin1String("https")) {
        // Through the image pipeline's file cache, as the program's own request; the engine
        // fetches nothing itself.
        QCoro::Task<std::optional<QString>> fetching = FileCacheService::instance().getFile(
            source.toString(QUrl::FullyEncoded));
        const std::optional<QString> cached = co_await std::move(fetching);
        if (!self || generation != m_generation)
            co_return;
        if (cached && QFileInfo(*cached).size() <= kMaxImageBytes)
            image = co_await QtConcurrent::run(decodeFile, *cached, box);
    }
    if (!self || generation != m_generation)
        co_return;
    if (image.isNull()) {
        appLogger().debug(QStringLiteral("RoundImage: could not load the image"),
                          source.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        setStatus(Error);
        co_return;
    }
    m_image = image;
    setStatus(Ready);
    update();
}

void RoundImage::paint(QPainter *painter)
{
    const QRectF disc = boundingRect();
    if (disc.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawEllipse(disc);
    if (m_image.isNull())
        return;
    // Cover the disc with the image, centred, keeping its aspect ratio.
    const double scale = std::max(disc.width() / m_image.width(), disc.height() / m_image.height());
    const QSizeF drawn(m_image.width() * scale, m_image.height() * scale);
    const QPointF origin(disc.center().x() - drawn.width() / 2, disc.center().y() - drawn.height() / 2);
    QBrush brush(m_image);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale));
    painter->setBrush(brush);
    painter->drawEllipse(disc);
}

} // namespace pm
