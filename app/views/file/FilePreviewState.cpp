// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilePreviewState.h"

#include "FileCardRules.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheService.h"

#include <QPointer>

#include <atomic>

namespace pm {

namespace {
// Chooses where a file preview gets its content: given bytes, a cached copy, a server thumbnail or
// the full address. A new address, or bytes appearing or going away, runs through resetSource(),
// which forgets all earlier choices and looks in the cache again. The lookup ends later and only
// counts if the source is still the same. The getters derive their answers from this state on each
// read, and changed() tells the view to read them again.
const LocalizedText kTexts[] = {
    {"unavailable", "Preview unavailable", "无法预览文件", "不可預觀文件"},
    {"download", "Download", "下载", "下載"},
};

// The counter is shared by all previews, so two of the same file get different tags, such as
// "attachment_abc_1" and "attachment_abc_2".
QString nextHeroTag(const QString &hash)
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("attachment_") + hash + QLatin1Char('_') + QString::number(++counter);
}
} // namespace

FilePreviewState::FilePreviewState(QObject *parent)
    : FilePreviewState([](QString url) { return FileCacheService::instance().readCachedFile(std::move(url)); },
                       [] { return SettingsStore::instance().get(settings::thumbnailPreview); }, parent)
{}

// Takes the cache lookup and the thumbnail setting as functions, so both can be replaced; the
// setting is asked each time it is needed.
FilePreviewState::FilePreviewState(CachedFile cachedFile, std::function<bool()> thumbnailsOn, QObject *parent)
    : QObject(parent), m_lookUp(std::move(cachedFile)), m_thumbnailsOn(std::move(thumbnailsOn))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &FilePreviewState::textsChanged);
}

QVariantMap FilePreviewState::attachment() const { return attachmentToVariant(m_info); }

void FilePreviewState::setAttachment(const QVariantMap &map)
{
    const FileAttachmentInfo info = attachmentFromVariant(map);
    if (info == m_info)
        return;
    // An empty tag marks the first attachment. The tag is made once and then stays, even when a
    // later attachment has another hash.
    const bool firstOne = m_heroTag.isEmpty();
    const bool thumbChanged = info.hasThumb != m_info.hasThumb;
    m_info = info;
    if (firstOne)
        m_heroTag = nextHeroTag(info.fileHash);
    else if (thumbChanged)
        m_thumbnailFailed = false;
    emit changed();
}

void FilePreviewState::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    resetSource();
}

void FilePreviewState::setBytes(const QByteArray &bytes)
{
    if (bytes == m_bytes)
        return;
    // Read before the bytes are replaced, to notice a change between having some and having none.
    const bool had = hasBytes();
    m_bytes = bytes;
    // Only having bytes or not changes where the preview comes from; other bytes are only news.
    if (hasBytes() != had)
        resetSource();
    else
        emit changed();
}

void FilePreviewState::resetSource()
{
    // A new source starts over.
    m_lastResolved.reset();
    // The old copy is dropped before changed() goes out, so the view never pairs a new address
    // with the last file's copy. Clearing m_lastResolved lets the same address be looked up again,
    // for instance after its bytes were taken away.
    m_cachedFile.reset();
    m_videoStarted = false;
    m_thumbnailFailed = false;
    m_fullImageChosen = false;
    emit changed();
    resolveCachedFile();
}

void FilePreviewState::resolveCachedFile()
{
    // Bytes make a cached copy needless, and an address already looked up is not asked for twice.
    if (hasBytes() || m_url.isEmpty() || m_lastResolved == m_url)
        return;
    m_lastResolved = m_url;
    runDetached(lookUp(m_url), QStringLiteral("FilePreview.resolveCachedFile"));
}

// The address is taken by value: it must outlive the wait, and it is compared with m_url
// afterwards to drop an answer for an earlier address.
QCoro::Task<void> FilePreviewState::lookUp(QString url)
{
    QPointer self(this);
    try {
        QCoro::Task<std::optional<QString>> reading = m_lookUp(url);
        const std::optional<QString> path = co_await std::move(reading);
        // self is tested first, since the other tests read members. Bytes that arrived meanwhile
        // win over the copy.
        if (!self || !path || url != m_url || hasBytes())
            co_return;
        // A playing video keeps the source it started with.
        if (m_videoStarted && isVideoAttachment(m_info))
            co_return;
        m_cachedFile = path;
        emit changed();
    } catch (...) {
        appLogger().warning(QStringLiteral("resolve cached file failed"), currentFailureText());
    }
}

// The first matching type wins; "none" means there is no inline preview for it.
QString FilePreviewState::kind() const
{
    if (isImageAttachment(m_info))
        return QStringLiteral("image");
    if (isVideoAttachment(m_info))
        return QStringLiteral("video");
    if (isAudioMime(m_info))
        return QStringLiteral("audio");
    if (m_info.isTextLike())
        return QStringLiteral("text");
    return QStringLiteral("none");
}

// Without a value also when the address does not contain the path that thumbnailUrlFromFileUrl()
// replaces.
std::optional<QString> FilePreviewState::thumbnailCandidate() const
{
    if (!remote() || !m_info.hasThumb)
        return std::nullopt;
    return thumbnailUrlFromFileUrl(m_url);
}

// A thumbnail needs all four: an address for it, no failure so far, no switch to the full image,
// and the setting turned on.
bool FilePreviewState::useThumbnail() const
{
    return thumbnailCandidate() && !m_thumbnailFailed && !m_fullImageChosen && m_thumbnailsOn();
}

QString FilePreviewState::thumbnailUrl() const { return thumbnailCandidate().value_or(QString()); }

QString FilePreviewState::networkUrl() const
{
    if (!remote())
        return {};
    if (useThumbnail())
        return thumbnailUrl();
    return m_url;
}

// Does not go through useThumbnail(), so a video keeps its poster when the thumbnail setting is
// off.
QString FilePreviewState::posterUrl() const { return kind() == QLatin1String("video") ? thumbnailUrl() : QString(); }

// The cached copy goes before the network address.
QString FilePreviewState::mediaSource() const { return m_cachedFile.value_or(m_url); }

double FilePreviewState::aspectRatio() const
{
    if (m_info.width && m_info.height && *m_info.width >= 1 && *m_info.height >= 1)
        return double(*m_info.width) / double(*m_info.height);
    // For an image 0.0 stands for an unknown ratio, so a caller must not divide by it; other kinds
    // assume 16:9.
    return kind() == QLatin1String("image") ? 0.0 : 16.0 / 9.0;
}

QVariantMap FilePreviewState::texts() const { return L10n::instance().texts(kTexts); }

void FilePreviewState::thumbnailFailed()
{
    if (m_thumbnailFailed || !useThumbnail())
        return;
    // After the current frame: the failing image finishes its own change first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Two failures may both be queued before the first one runs; the second then ends
            // here.
            if (m_thumbnailFailed)
                return;
            m_thumbnailFailed = true;
            // From here networkUrl() gives the full address instead of the thumbnail, until
            // resetSource().
            m_fullImageChosen = true;
            emit changed();
        },
        Qt::QueuedConnection);
}

} // namespace pm
