// SPDX-License-Identifier: GPL-3.0-or-later
#include "SizedImageState.h"

#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/media/ImageDecode.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/MediaAddressRule.h"
#include "views/media/MediaTexts.h"

#include <QFileInfo>
#include <QPointer>

namespace pm {

// Works out which source a picture loads from and at what size it is decoded. A setter that sees a
// real change calls reset(), which clears the per-picture state and runs resolveCached() to settle
// whether the picture is ready or waits for a tap; source() is then computed from those flags on
// every read. The decode size takes its own path through offer(). A generation counter ties the
// asynchronous wait for the cache manager to the picture that started it.
SizedImageState::SizedImageState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &SizedImageState::textsChanged);
}

QVariantMap SizedImageState::texts() const { return L10n::instance().texts(mediaTexts()); }

void SizedImageState::setUrl(const QString &url)
{
    if (url == m_url)
        return; // the same address again keeps what was loaded
    m_url = url;
    reset();
}

void SizedImageState::setFilePath(const QString &path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    reset();
}

void SizedImageState::setBytes(const QByteArray &bytes)
{
    // Compares buffers, not contents: equal bytes in another buffer count as a new picture, while
    // two empty arrays count as the same.
    if (bytes.isSharedWith(m_bytes) || (bytes.isEmpty() && m_bytes.isEmpty()))
        return;
    m_bytes = bytes;
    m_held = media::ImageBytes(bytes);
    reset();
}

void SizedImageState::setMadeHere(bool on)
{
    if (on == m_madeHere)
        return;
    m_madeHere = on;
    reset();
}

void SizedImageState::setCleared(bool on)
{
    if (on == m_cleared)
        return;
    m_cleared = on;
    reset();
}

void SizedImageState::reset()
{
    // Outdates any awaitManager() still suspended for the previous picture, so it cannot mark this
    // one ready.
    ++m_generation;
    // The decode size goes back to 0x0 below, so the last offer must be forgotten too; otherwise
    // an unchanged layout offering the same size again would return early and leave it at 0x0.
    m_lastOffer.reset();
    m_lastRatio = 0;
    m_tapped = false;
    const bool hadDecode = m_decode != QSize(0, 0);
    m_decode = QSize(0, 0);
    m_ready = false;
    m_needsTap = false;
    emit imageChanged();
    if (hadDecode)
        emit decodeSizeChanged();
    resolveCached();
    // Sent even if m_ready is still false, because needsTap and source are announced by this
    // signal as well.
    emit readyChanged();
}

void SizedImageState::resolveCached()
{
    if (!isNetwork()) {
        m_ready = true; // file and in-memory pictures never wait
        return;
    }
    const QUrl address(m_url);
    const bool web = address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http");
    // Only web addresses can ask for a tap. Another scheme leaves this false, yet source() still
    // returns nothing for it.
    m_needsTap = web && !m_tapped && !m_cleared && !MediaAddressRule::instance().allows(address);
    FileCacheService &cache = FileCacheService::instance();
    if (cache.existingManager()) {
        m_ready = true; // taken at once: no loading box for views built after start-up
        return;
    }
    runDetached(awaitManager(m_generation), QStringLiteral("SizedImageState.resolveCached"));
}

QCoro::Task<void> SizedImageState::awaitManager(quint64 generation)
{
    QPointer self(this);
    QCoro::Task<FileCacheManager *> asking = FileCacheService::instance().cacheManager();
    (void)co_await std::move(asking); // without a manager the download still goes through the service
    // The object may be gone or show another picture after the wait, so both are checked before
    // any member is written.
    if (!self || generation != m_generation)
        co_return;
    m_ready = true;
    emit readyChanged();
}

// Bytes win over the address, and the address wins over the file path. An empty URL means there is
// nothing to load yet.
QUrl SizedImageState::source() const
{
    if (!m_bytes.isEmpty())
        return m_held.source();
    if (isNetwork()) {
        if (!m_ready || m_needsTap)
            return {};
        const QUrl address(m_url);
        if (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))
            return {};
        return media::ImageProvider::networkSource(m_url);
    }
    // A local file only of a message made here, and only a regular one.
    if (m_filePath.isEmpty() || !m_madeHere || !m_filePath.startsWith(QLatin1Char('/'))
        || !QFileInfo(m_filePath).isFile())
        return {};
    return media::ImageProvider::fileSource(m_filePath);
}

void SizedImageState::offer(qreal width, qreal height, qreal devicePixelRatio)
{
    const QSizeF offered(width, height);
    if (m_lastOffer && *m_lastOffer == offered && m_lastRatio == devicePixelRatio)
        return;
    m_lastOffer = offered;
    m_lastRatio = devicePixelRatio;
    const QSize next = media::decodeHint(offered, devicePixelRatio);
    // Different offers can lead to the same hint; then no signal is sent.
    if (next == m_decode)
        return;
    m_decode = next;
    emit decodeSizeChanged();
}

void SizedImageState::load()
{
    // A call while no tap is due changes nothing. The consent lasts for the current picture only,
    // as reset() takes it back.
    if (!m_needsTap)
        return;
    m_tapped = true;
    m_needsTap = false;
    emit readyChanged();
}

} // namespace pm
