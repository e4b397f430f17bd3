// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerImage.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/stickers/StickerLoading.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QQuickWindow>
#include <QtConcurrent>

#include <cmath>

namespace pm {

namespace {
// Loads, animates and paints one sticker picture. A new source or the item's completion leads to
// decide, which either starts a load or leaves the placeholder up; the load is served from memory
// or by a detached coroutine, and both hand the sticker to show. From then on the window's frames
// drive tick, which moves the playhead and replaces m_frame, the only image paint draws. Slow work
// carries the value of m_generation it began with, and its result is dropped if that number has
// moved on.
constexpr int kDefaultSide = 96;

bool autoLoading() { return SettingsStore::instance().get(settings::autoLoadingStickers); }
} // namespace

StickerImage::StickerImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // A setting switched on while the placeholder shows starts the load.
    m_settingWatch = connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        // Before completion the hash and size may not be set yet; componentComplete calls decide
        // itself.
        if (key == settings::autoLoadingStickers.key && isComponentComplete())
            decide();
    });
}

StickerImage::~StickerImage() = default;

bool StickerImage::animated() const { return m_sticker && m_sticker->animated(); }

void StickerImage::setFileHash(const QString &hash)
{
    if (hash == m_hash)
        return;
    m_hash = hash;
    sourceEdited();
}

void StickerImage::setFileType(const QString &type)
{
    if (type == m_type)
        return;
    m_type = type;
    sourceEdited();
}

void StickerImage::sourceEdited()
{
    emit sourceChanged();
    if (!isComponentComplete())
        return;
    // Another sticker: the old result goes, and the new one loads as a first showing would.
    ++m_generation;
    // Must be cleared before decide runs, which returns at once while a load is on record.
    m_hasLoad = false;
    m_sticker.reset();
    m_frame = QImage();
    m_playheadMs = 0;
    m_frameIndex = 0;
    setPlaying(false);
    update();
    decide();
}

void StickerImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    decide();
}

void StickerImage::decide()
{
    // The flag stays set after a failure too, so switching the setting on does not retry a failed
    // sticker.
    if (m_hasLoad)
        return;
    if (autoLoading())
        startLoad();
    else
        setStatus(Status::Placeholder);
}

void StickerImage::tapLoad()
{
    if (m_hasLoad || autoLoading())
        return;
    startLoad();
}

QSize StickerImage::decodeSize() const
{
    // Sizes are in device pixels, rounded up so the picture is not decoded smaller than it is
    // shown: a side of 33 at ratio 1.5 is 49.5 and becomes 50. An item without a size yet uses the
    // default side.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal w = width() > 0 ? width() : kDefaultSide;
    const qreal h = height() > 0 ? height() : kDefaultSide;
    return QSize(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)));
}

void StickerImage::startLoad()
{
    m_hasLoad = true;
    const quint64 generation = ++m_generation;
    if (m_hash.isEmpty()) {
        setStatus(Status::Failed); // no file to ask the server for
        return;
    }
    // The size is fixed here for the whole load; a later resize only makes paint scale the frame
    // differently.
    const QSize size = decodeSize();
    // Seen before at this size: drawn in the first frame, nothing loaded.
    if (std::shared_ptr<DecodedSticker> hit = StickerMemoryCache::instance().find(m_hash, size)) {
        show(std::move(hit));
        return;
    }
    setStatus(Status::Loading);
    QPointer self(this);
    auto run = [](QPointer<StickerImage> self, quint64 generation, QString hash, QSize size) -> QCoro::Task<void> {
        std::shared_ptr<DecodedSticker> sticker;
        try {
            sticker = co_await loadSticker(hash, size);
        } catch (const StickerUnavailable &) {}
        // The item may be gone or show another sticker by now. self has to be tested first, since
        // the second test reads through it.
        if (!self || generation != self->m_generation)
            co_return;
        if (sticker)
            self->show(std::move(sticker));
        else
            self->setStatus(Status::Failed); // stays failed until another sticker is set
    };
    runDetached(run(self, generation, m_hash, size), QStringLiteral("StickerImage.load"));
}

void StickerImage::show(std::shared_ptr<DecodedSticker> sticker)
{
    // The sticker is stored before the status changes because statusChanged also notifies
    // animated, which reads m_sticker.
    m_sticker = std::move(sticker);
    m_frame = m_sticker->firstFrame();
    m_frameIndex = 0;
    setStatus(Status::Ready);
    update();
    if (m_sticker->animated()) {
        // Ticks come only with window frames, so one is requested to get an animation going in an
        // otherwise idle window.
        watchWindow(window());
        if (m_window)
            m_window->update();
    }
}

void StickerImage::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void StickerImage::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void StickerImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Leaving a scene passes a null window, which ends the ticks. A change of visibility asks for
    // a frame because tick stops requesting them while the item is hidden.
    if (change == ItemSceneChange)
        watchWindow(value.window);
    else if (change == ItemVisibleHasChanged && m_window && animated())
        m_window->update();
}

void StickerImage::watchWindow(QQuickWindow *window)
{
    // The same window with a live connection is left alone; otherwise the old connection goes
    // first, so tick never runs twice for one frame.
    if (window == m_window && m_frameTick)
        return;
    disconnect(m_frameTick);
    m_window = window;
    if (!window)
        return;
    // Frames follow the window's own frames: none are asked for while nothing of the tile shows
    // or the window is hidden, and the next frame the window draws (a scroll, being shown again)
    // lets it go on.
    m_frameTick = connect(window, &QQuickWindow::afterAnimating, this, &StickerImage::tick);
}

bool StickerImage::isOnScreen() const
{
    if (!m_window || !isVisible() || width() <= 0 || height() <= 0)
        return false;
    // Starts from the part of the item inside the window and cuts it down by each clipping
    // ancestor. An item 96 high at scene y = -95 still shows a strip of 1 and counts; at -96 the
    // intersection is empty.
    QRectF shown = mapRectToScene(boundingRect()).intersected(QRectF(QPointF(0, 0), QSizeF(m_window->size())));
    for (const QQuickItem *up = parentItem(); up && !shown.isEmpty(); up = up->parentItem()) {
        if (up->clip())
            shown = shown.intersected(up->mapRectToScene(up->boundingRect()));
    }
    return !shown.isEmpty();
}

void StickerImage::tick()
{
    const qint64 now = nowMs();
    const bool shouldPlay = animated() && m_window && m_window->isExposed()
        && m_window->visibility() != QWindow::Minimized && m_window->visibility() != QWindow::Hidden && isOnScreen();
    // The first tick finds -1 and adds nothing. After that, ticks at 1000 and 1016 add 16 ms, and
    // a clock reading below the last one adds 0.
    if (shouldPlay && m_lastTickMs >= 0)
        m_playheadMs += std::max<qint64>(0, now - m_lastTickMs);
    m_lastTickMs = now;
    setPlaying(shouldPlay);
    if (!shouldPlay)
        return;
    m_window->update(); // the next frame ticks again
    const int next = m_sticker->frameAt(m_playheadMs);
    // One render runs at a time while the playhead keeps moving, so slow rendering skips frames
    // instead of queueing them: if frame 3 is still rendering when the playhead reaches frame 6,
    // frame 6 is asked for next.
    if (next == m_frameIndex || m_rendering)
        return;
    // Stickers of this kind get their frame directly on this thread; the others go through a
    // worker below.
    if (m_sticker->kind() == DecodedSticker::Kind::frames) {
        m_frame = m_sticker->frame(next);
        m_frameIndex = next;
        emit frameIndexChanged();
        update();
        return;
    }
    m_rendering = true;
    emit renderingChanged();
    const quint64 generation = m_generation;
    // The watcher is a child of the item, and the item is the connection's context, so the handler
    // cannot run on a destroyed item. Connecting before setFuture ensures finished is not missed.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, next] {
        watcher->deleteLater();
        // Cleared even for a result that is dropped, otherwise the sticker that replaced the old
        // one could never render a frame.
        m_rendering = false;
        if (generation == m_generation) {
            m_frame = watcher->result();
            m_frameIndex = next;
            emit frameIndexChanged();
            update();
        }
        emit renderingChanged();
    });
    // The lambda shares ownership of the sticker, which therefore outlives the render even if the
    // item has let go of it.
    watcher->setFuture(QtConcurrent::run([sticker = m_sticker, next] { return sticker->frame(next); }));
}

void StickerImage::paint(QPainter *painter)
{
    if (m_frame.isNull())
        return;
    const QRectF area = boundingRect();
    // Contain: the whole picture, aspect kept, centred.
    const QSizeF fitted = QSizeF(m_frame.size()).scaled(area.size(), Qt::KeepAspectRatio);
    // A 200 x 100 frame in a 96 x 96 item is fitted to 96 x 48 and, once centred, starts at y =
    // 24.
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(area.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_frame);
}

} // namespace pm
