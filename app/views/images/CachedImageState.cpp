// SPDX-License-Identifier: GPL-3.0-or-later
#include "CachedImageState.h"

#include "core/Detached.h"
#include "services/media/ImageProvider.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/FileInfoService.h"
#include "services/transfer/MediaAddressRule.h"

#include <QPointer>
#include <QUrl>

namespace pm {

// Keeps the state behind two image views: one for a cached file by URL, one for a server thumbnail
// by hash. Setting a new key clears the old answer, signals the change and starts a detached
// lookup. When the answer arrives it is stored only if the object still lives and the key is still
// the same, and a further change signal makes the view read again.
CachedImageState::CachedImageState(QObject *parent) : QObject(parent)
{
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == settings::dataSavingMode.key)
            emit changed();
    });
}

void CachedImageState::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_loadRequested = false;
    m_hasCachedFile.reset();
    emit urlChanged();
    emit changed();
    runDetached(loadFile(url), QStringLiteral("CachedFileImage.loadFile"));
}

bool CachedImageState::showsPlaceholder() const
{
    // The placeholder needs all three: data saving on, no load requested, no cached file known.
    // While the cache read is still running the file counts as not cached, so the placeholder may
    // show first and then give way.
    return SettingsStore::instance().get(settings::dataSavingMode) && !m_loadRequested && !hasCachedFile();
}

void CachedImageState::requestLoad()
{
    if (m_loadRequested)
        return;
    m_loadRequested = true;
    emit changed();
}

QCoro::Task<void> CachedImageState::loadFile(QString url)
{
    QPointer self(this);
    QCoro::Task<std::optional<QString>> reading = FileCacheService::instance().readCachedFile(url);
    const std::optional<QString> file = co_await std::move(reading);
    // The self test must come first, since m_url belongs to an object that may be gone after the
    // wait. If the URL went from A to B meanwhile, A's answer is dropped here.
    if (!self || url != m_url || hasCachedFile())
        co_return;
    m_hasCachedFile = file.has_value();
    emit changed();
}

ServerThumbnailState::ServerThumbnailState(QObject *parent) : QObject(parent) {}

void ServerThumbnailState::setHash(const QString &hash)
{
    if (hash == m_hash)
        return;
    m_hash = hash;
    m_thumbnailUrl.reset();
    // Shown only when the cache was ready as the view was built: the view never starts it.
    m_managerAtStart = FileCacheService::instance().existingManager() != nullptr;
    emit hashChanged();
    emit changed();
    // An empty hash starts no lookup, so the thumbnail stays unset.
    if (!hash.isEmpty())
        runDetached(lookUp(hash), QStringLiteral("ServerFileThumbnail.thumbnailUrl"));
}

bool ServerThumbnailState::showsThumbnail() const
{
    // The manager flag is taken when the hash is set, so a cache that becomes ready later doesn't
    // count until a different hash arrives.
    return m_thumbnailUrl && !m_thumbnailUrl->isEmpty() && m_managerAtStart;
}

QUrl ServerThumbnailState::source() const
{
    // showsThumbnail() is checked first because it guarantees that the optional holds a value
    // before it is dereferenced.
    if (!showsThumbnail() || !MediaAddressRule::instance().allows(QUrl(*m_thumbnailUrl)))
        return {};
    return media::ImageProvider::networkSource(*m_thumbnailUrl);
}

QCoro::Task<void> ServerThumbnailState::lookUp(QString hash)
{
    QPointer self(this);
    QCoro::Task<QString> asking = FileInfoService::instance().thumbnailUrl(hash);
    const QString url = co_await std::move(asking);
    if (!self || hash != m_hash)
        co_return;
    m_thumbnailUrl = url;
    emit changed();
}

} // namespace pm
