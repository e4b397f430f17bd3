// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageLightboxState.h"

#include "ImageTexts.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/PmApiClient.h"
#include "services/l10n/L10n.h"
#include "services/media/Blurhash.h"
#include "services/media/MediaSource.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheFolder.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/FileInfoService.h"
#include "services/transfer/FileNames.h"
#include "services/transfer/MediaAddressRule.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <numbers>

namespace pm {

namespace {

// Turns a list of pictures into pages and answers, page by page, what the view should draw. open()
// builds the pages once; page() then reports the sources known so far and starts the request still
// missing, so a hash goes from server address to cached file over several calls. A request that
// brings something new stores it and calls bump(), which tells the view to read page() again.
// Coroutines may hold a page index over a wait because the list keeps its size after open(), but
// they must check their QPointer before touching a member.
bool isWebAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

// Without a slash lastIndexOf() gives -1 and the whole text comes back; "a/b.jpg" gives "b.jpg"
// and "a/" gives an empty string.
QString afterLastSlash(const QString &text) { return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1); }

QString hashOf(const MessageMedia &media) { return media.fileHash.value_or(QString()); }

/// The key a picture's server records go by: its hash, else its path.
QString recordKey(const MessageMedia &media)
{
    const QString hash = hashOf(media);
    // An empty hash counts as none. fetchBlurhash() stores under this key and blurhashFor() reads
    // under it, so both must build it the same way.
    return hash.isEmpty() ? media.path : hash;
}

} // namespace

ImageLightboxState::ImageLightboxState(QObject *parent)
    : QObject(parent), m_hideTimer(std::make_unique<Timer>()), m_messageTimer(std::make_unique<Timer>())
{
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer.get(), &Timer::timeout, this, [this] {
        // Controls that are already hidden must not signal a change a second time.
        if (!m_controlsVisible)
            return;
        m_controlsVisible = false;
        emit controlsVisibleChanged();
    });
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer.get(), &Timer::timeout, this, [this] {
        m_message.clear();
        emit messageChanged();
    });
    // texts() looks the strings up on each call, so passing the signal on is enough to refresh
    // them.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ImageLightboxState::textsChanged);
}

// Defined here because the header only forward-declares Timer, and unique_ptr needs the complete
// type to delete it.
ImageLightboxState::~ImageLightboxState() = default;

void ImageLightboxState::setImages(const QVariant &images)
{
    // A value of another type becomes an empty list, which makes open() fall back to the url and
    // bytes arguments.
    m_argumentImages = images.canConvert<GalleryImageList>() ? images.value<GalleryImageList>() : GalleryImageList();
}

QVariantMap ImageLightboxState::texts() const { return L10n::instance().texts(imageTexts()); }

void ImageLightboxState::open()
{
    // m_open is never cleared, so a second call changes nothing and page indexes held by running
    // coroutines stay valid.
    if (m_open)
        return;
    m_pages.clear();
    if (!m_argumentImages.isEmpty()) {
        for (const GalleryImage &image : std::as_const(m_argumentImages))
            m_pages.push_back(Page{image, {}, {}, 0, false, false, {}});
    } else {
        // The fallback page is added even when the url is empty, so there is at least one page and
        // the clamp below gets a valid upper bound.
        GalleryImage single;
        single.media.path = m_url;
        single.media.fileName = afterLastSlash(m_url);
        single.media.hasThumb = false;
        if (!m_bytes.isEmpty())
            single.bytes = m_bytes;
        m_pages.push_back(Page{single, {}, {}, 0, false, false, {}});
    }
    // With 3 images an initial index of 7 becomes 2, and -1 becomes 0.
    m_index = std::clamp(m_initialIndex, 0, count() - 1);
    // Written back so that page() gives the hero tag to the page really opened, not to an index
    // outside the list.
    m_initialIndex = m_index;
    m_showExif = !m_exif.isEmpty();
    m_controlsVisible = true;
    // Must be set before restartHideTimer(), which starts nothing while the viewer is not open.
    m_open = true;
    restartHideTimer();
    fetchBlurhash(m_index);
    emit opened();
    emit indexChanged();
    emit controlsVisibleChanged();
    emit showExifChanged();
    bump();
}

QString ImageLightboxState::title() const
{
    // Bindings can read the title before open(); image() uses at(), which would throw on the empty
    // list.
    return m_pages.empty() ? QString() : image(m_index).media.fileName.value_or(QString());
}

QString ImageLightboxState::counterText() const
{
    // The index counts from 0 and the text from 1: index 2 of 5 gives "3 / 5". A single picture
    // has no counter.
    return count() > 1 ? QStringLiteral("%1 / %2").arg(m_index + 1).arg(count()) : QString();
}

QByteArray ImageLightboxState::bytesOf(int i) const
{
    const GalleryImage &img = image(i);
    // The gallery's own bytes win over those of the message, and an empty array counts as missing
    // in both places.
    if (img.bytes && !img.bytes->isEmpty())
        return *img.bytes;
    return img.media.hasBytes() ? *img.media.bytes : QByteArray();
}

bool ImageLightboxState::isRemoteImage(int i) const
{
    // Bytes in hand make the picture local even when its path is a web address, so neither the
    // thumbnail nor its toggle applies.
    if (!bytesOf(i).isEmpty())
        return false;
    const QString &path = image(i).media.path;
    if (isWebAddress(path))
        return true;
    return !QFileInfo::exists(path); // a bare hash names no file
}

QString ImageLightboxState::thumbnailAddress(const QString &address)
{
    static const QString file = QStringLiteral("/file/get_file/");
    // Only the first match is replaced: "/file/get_file/abc" becomes "/file/get_thumbnail/abc". An
    // address without that part gives an empty string, which callers read as "no thumbnail".
    const qsizetype at = address.indexOf(file);
    if (at < 0)
        return {};
    QString out = address;
    return out.replace(at, file.size(), QStringLiteral("/file/get_thumbnail/"));
}

bool ImageLightboxState::showsThumbnail(int i) const
{
    const MessageMedia &media = image(i).media;
    if (m_showOriginal || !SettingsStore::instance().get(settings::thumbnailPreview) || !media.hasThumb
        || !isRemoteImage(i))
        return false;
    // A hash or plain path passes, since its address is yet to come from the server. A web path
    // passes only if a thumbnail address can be derived from it.
    return !media.path.startsWith(QLatin1String("http")) || !thumbnailAddress(media.path).isEmpty();
}

bool ImageLightboxState::thumbnailToggleVisible() const
{
    // m_showOriginal is left out on purpose: if it counted, the toggle would vanish once originals
    // are shown and there would be no way back.
    return !m_pages.empty() && SettingsStore::instance().get(settings::thumbnailPreview)
        && image(m_index).media.hasThumb && isRemoteImage(m_index);
}

std::optional<QString> ImageLightboxState::blurhashFor(int i) const
{
    const MessageMedia &media = image(i).media;
    // The message's own value is used only if it is well formed; otherwise the one
    // lookUpBlurhash() stored is tried.
    if (media::isBlurhash(media.blurhash))
        return media.blurhash;
    const auto cached = m_blurhashes.constFind(recordKey(media));
    if (cached != m_blurhashes.constEnd())
        return *cached;
    return std::nullopt;
}

bool ImageLightboxState::allowsAutomatically(const QString &address, const Page &page) const
{
    // The tap is kept per page, so allowing one picture does not release the others. It covers the
    // page's thumbnail as well as its full picture.
    return page.tapped || MediaAddressRule::instance().allows(QUrl(address));
}

QVariantMap ImageLightboxState::page(int i)
{
    QVariantMap out;
    if (i < 0 || i >= count())
        return out;
    // Not const: this call may fill held and set addressAsked, so reading a page also moves its
    // loading forward.
    Page &p = m_pages[size_t(i)];
    const MessageMedia &media = p.image.media;
    QUrl source;
    QUrl thumbnail;
    bool waiting = false;
    bool needsTap = false;
    const QByteArray bytes = bytesOf(i);
    const QString webThumbnail = media.hasThumb && media.path.startsWith(QLatin1String("http"))
        ? thumbnailAddress(media.path)
        : QString();

    // The order of the branches matters: bytes in memory, then a web address, then a local file,
    // and only then the steps that need the server.
    if (!bytes.isEmpty()) {
        // Built on the first call and then reused, so repeated calls do not wrap the same bytes
        // again.
        if (!p.held.key())
            p.held = media::ImageBytes(bytes);
        source = p.held.source();
        // The thumbnail is still a network request, so it needs permission even though the picture
        // itself is already here.
        if (!webThumbnail.isEmpty() && allowsAutomatically(webThumbnail, p))
            thumbnail = media::ImageProvider::networkSource(webThumbnail);
    } else if (isWebAddress(media.path)) {
        if (!allowsAutomatically(media.path, p)) {
            needsTap = true; // nothing is asked of another site before the user's tap
        } else if (showsThumbnail(i)) {
            // webThumbnail cannot be empty here: for a web path showsThumbnail() is true only when
            // hasThumb is set and the address can be rewritten.
            source = media::ImageProvider::networkSource(webThumbnail);
        } else {
            source = media::ImageProvider::networkSource(media.path);
            // With thumbnails off the server's small picture still stands in while it loads.
            if (!webThumbnail.isEmpty())
                thumbnail = media::ImageProvider::networkSource(webThumbnail);
        }
    } else if (hashOf(media).isEmpty() && p.image.madeHere && media.path.startsWith(QLatin1Char('/'))
               && QFileInfo(media.path).isFile()) {
        // Reached only for a picture with madeHere set, no hash and an absolute path to an
        // existing file. A path without that mark goes on to the server lookup and is not opened
        // from disk.
        source = media::ImageProvider::fileSource(media.path);
    } else if (!p.resolved) {
        waiting = true;
        if (!p.addressAsked) {
            // Set before the request starts because page() runs again after each bump(). It is
            // never reset, so a failed lookup is not repeated for this page.
            p.addressAsked = true;
            runDetached(resolvePage(i), QStringLiteral("ImageLightbox.resolvePage"));
        }
    } else if (showsThumbnail(i)) {
        source = media::ImageProvider::networkSource(thumbnailAddress(*p.resolved));
    } else {
        const QString address = *p.resolved;
        // The map is keyed by address, so two pages with the same picture share one fetch.
        if (!m_files.contains(address))
            runDetached(fetchFile(address), QStringLiteral("ImageLightbox.getFile"));
        // value() returns a copy, or a default entry with done false if there is none, so a fetch
        // that finishes later does not change what this call reports.
        const CachedFile &file = m_files.value(address);
        if (!file.done) {
            waiting = true;
            // The small picture stands in here whatever the thumbnail setting says, since the full
            // one is on its way.
            if (media.hasThumb)
                thumbnail = media::ImageProvider::networkSource(thumbnailAddress(address));
        } else {
            // A finished fetch without a file falls back to loading the address over the network.
            source = file.file ? media::ImageProvider::fileSource(*file.file)
                               : media::ImageProvider::networkSource(address);
        }
    }
    out.insert(QStringLiteral("source"), source);
    out.insert(QStringLiteral("thumbnail"), thumbnail);
    out.insert(QStringLiteral("blurhash"), blurhashFor(i).value_or(QString()));
    out.insert(QStringLiteral("waiting"), waiting);
    out.insert(QStringLiteral("needsTap"), needsTap);
    // Only the page the viewer opened on takes part in the hero transition, so the other pages get
    // an empty tag.
    out.insert(QStringLiteral("heroTag"), i == m_initialIndex ? m_heroTag : QString());
    return out;
}

void ImageLightboxState::loadAnyway(int i)
{
    // A second tap on the same page is ignored, which saves a needless refresh.
    if (i < 0 || i >= count() || m_pages[size_t(i)].tapped)
        return;
    m_pages[size_t(i)].tapped = true;
    bump();
}

// A refused key throws before the request is counted. As this is a coroutine, the exception
// reaches the caller at its co_await, inside the try blocks of resolvePage() and resolveUrl().
QCoro::Task<QString> ImageLightboxState::serverAddress(QString key)
{
    // Only a bare server file name may follow "/file/get_file/".
    if (!media::isServerFileName(key))
        throw std::runtime_error("not a server file name");
    ++m_addressRequests;
    QCoro::Task<QString> asking = PmApiClient::instance().fileUrl(key);
    co_return co_await std::move(asking);
}

QCoro::Task<void> ImageLightboxState::resolvePage(int i)
{
    // Becomes null if the viewer is destroyed during the wait, so it is checked after the co_await
    // and before any member is used.
    QPointer self(this);
    const QString key = recordKey(image(i).media);
    try {
        QCoro::Task<QString> asking = serverAddress(key);
        const QString address = co_await std::move(asking);
        // An empty address leaves resolved unset, so the page stays in its waiting state just as
        // after an error.
        if (!self || address.isEmpty())
            co_return;
        m_pages[size_t(i)].resolved = address;
        bump();
    } catch (const std::exception &e) {
        // The page keeps its waiting view.
        if (self)
            appLogger().warning(QStringLiteral("resolve lightbox url failed"), QString::fromLocal8Bit(e.what()));
    }
}

QCoro::Task<void> ImageLightboxState::fetchFile(QString address)
{
    QPointer self(this);
    // The unfinished entry goes in before the wait, so page() finds it and does not start a second
    // fetch for this address.
    m_files.insert(address, CachedFile{});
    ++m_fileRequests;
    QCoro::Task<std::optional<QString>> fetching = FileCacheService::instance().getFile(address);
    const std::optional<QString> file = co_await std::move(fetching);
    if (!self)
        co_return;
    // Stored even when no file came back: done then sends page() to the network address instead of
    // a new fetch.
    m_files.insert(address, CachedFile{true, file});
    bump();
}

void ImageLightboxState::fetchBlurhash(int i)
{
    if (i < 0 || i >= count())
        return;
    const MessageMedia &media = image(i).media;
    if (media::isBlurhash(media.blurhash))
        return;
    const QString key = recordKey(media);
    // The lookup takes a bare key. One with a slash or backslash is a path or an address, so no
    // record is asked for.
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        return;
    if (m_infoRequested.contains(key))
        return;
    // Marked before asking and never removed, so paging back and forth, or a failed lookup, causes
    // no second request.
    m_infoRequested.insert(key);
    runDetached(lookUpBlurhash(key), QStringLiteral("ImageLightbox.fetchBlurhash"));
}

QCoro::Task<void> ImageLightboxState::lookUpBlurhash(QString key)
{
    QPointer self(this);
    ++m_infoRequests;
    QCoro::Task<std::optional<FileAttachmentInfo>> asking = FileInfoService::instance().fileInfoFor(key);
    const std::optional<FileAttachmentInfo> info = co_await std::move(asking);
    // A missing or malformed blurhash is dropped without a refresh, since nothing on the page
    // would change.
    if (!self || !info || !media::isBlurhash(info->blurhash))
        co_return;
    m_blurhashes.insert(key, *info->blurhash);
    bump();
}

void ImageLightboxState::bump()
{
    // QML does not track what an invokable reads, so a binding on page(i) needs this changing
    // property beside it. Call bump() after each change that alters the result of page().
    ++m_revision;
    emit pagesChanged();
}

void ImageLightboxState::goToPage(int target)
{
    if (target < 0 || target >= count())
        return; // no wrap-around
    // The index moves at once, without waiting for the animation. When the pager later reports the
    // same page, pageBecameCurrent() finds it current and only shows the controls and checks the
    // blurhash.
    emit pageRequested(target);
    pageBecameCurrent(target);
}

void ImageLightboxState::pageBecameCurrent(int i)
{
    if (i < 0 || i >= count())
        return;
    if (i != m_index) {
        m_index = i;
        emit indexChanged();
        // The scale and rotation that bindings show now belong to another page, so they must be
        // read again.
        emit transformChanged(i);
        bump(); // the thumbnail toggle follows the shown image
    }
    showControls();
    fetchBlurhash(i);
}

bool ImageLightboxState::handleKey(int key, bool autoRepeat)
{
    // A held key turns one page only; its repeats are reported as not handled.
    if (autoRepeat)
        return false;
    switch (key) {
    case Qt::Key_Left: goToPage(m_index - 1); return true;
    case Qt::Key_Right: goToPage(m_index + 1); return true;
    case Qt::Key_Escape: emit closeRequested(); return true;
    default: return false;
    }
}

void ImageLightboxState::showControls()
{
    if (m_controlsVisible)
        return; // visible: the timer is not extended
    // Must be true before restartHideTimer(), which starts the timer only for visible controls.
    m_controlsVisible = true;
    emit controlsVisibleChanged();
    restartHideTimer();
}

void ImageLightboxState::toggleControls()
{
    if (m_controlsVisible) {
        // Hidden by hand, so the pending timeout has nothing left to do.
        m_hideTimer->stop();
        m_controlsVisible = false;
        emit controlsVisibleChanged();
    } else {
        showControls();
    }
}

void ImageLightboxState::restartHideTimer()
{
    m_hideTimer->stop();
    if (m_controlsVisible && m_open)
        m_hideTimer->start(kHideControlsMs);
}

void ImageLightboxState::toggleExif()
{
    if (!hasExif())
        return;
    m_showExif = !m_showExif;
    emit showExifChanged();
    showControls();
}

void ImageLightboxState::toggleOriginal()
{
    // Applies to the whole viewer, not just the shown page; the refresh makes each page choose its
    // source again.
    m_showOriginal = !m_showOriginal;
    bump();
    showControls();
}

double ImageLightboxState::scaleOf(int i) const
{
    // An unknown scale and an index out of range both read as 1.0; scaleKnown() tells a reported
    // 1.0 from a missing one.
    return i >= 0 && i < count() ? m_pages[size_t(i)].scale.value_or(1.0) : 1.0;
}

double ImageLightboxState::rotationOf(int i) const { return i >= 0 && i < count() ? m_pages[size_t(i)].rotation : 0.0; }

bool ImageLightboxState::scaleKnown(int i) const { return i >= 0 && i < count() && m_pages[size_t(i)].scale; }

void ImageLightboxState::setScale(int i, double scale)
{
    // The index is not checked here: callers must pass one within the list.
    Page &p = m_pages[size_t(i)];
    // An unchanged value emits nothing, so a view that reports back the scale it was just given
    // does not set off another round.
    if (p.scale && *p.scale == scale)
        return;
    p.scale = scale;
    if (i == m_index) {
        // The narrow band around 1 absorbs rounding: 1.00005 still counts as initial, 1.5 as
        // zoomedIn and 0.5 as zoomedOut. Only the shown page may set this state, as neighbours
        // report scales too.
        const ScaleState next = scale > 1.0001 ? ScaleState::zoomedIn
            : scale < 0.9999                   ? ScaleState::zoomedOut
                                               : ScaleState::initial;
        m_scaleState = next;
    }
    emit transformChanged(i);
}

void ImageLightboxState::reportScale(int i, double scale)
{
    // Written as !(scale > 0) so that NaN is refused along with zero and negative values.
    if (i < 0 || i >= count() || !(scale > 0))
        return;
    setScale(i, scale);
}

void ImageLightboxState::zoomBy(double factor)
{
    if (m_pages.empty())
        return;
    const std::optional<double> scale = m_pages[size_t(m_index)].scale;
    // Without a reported scale there is nothing to multiply, so the call only shows the controls.
    // The result is held to the limits: 8 times 1.5 is 12 and becomes 10.
    if (scale && *scale > 0)
        setScale(m_index, std::clamp(*scale * factor, kMinScale, kMaxScale));
    showControls();
}

void ImageLightboxState::rotateBy(int quarterTurns)
{
    if (m_pages.empty())
        return;
    // Turns add up: four calls with 1 give 2π, not 0, so an animated view keeps turning the same
    // way instead of spinning back.
    m_pages[size_t(m_index)].rotation += quarterTurns * std::numbers::pi / 2;
    emit transformChanged(m_index);
    showControls();
}

void ImageLightboxState::onPointerScroll(double deltaY)
{
    if (m_pages.empty() || deltaY == 0)
        return;
    // Unlike zoomBy(), the wheel treats an unknown scale as 1.0 and works before the view has
    // reported.
    const double scale = m_pages[size_t(m_index)].scale.value_or(1.0);
    // The two steps are not exact opposites: from 1.0, one step out gives 0.9 and one step back in
    // gives 0.99.
    setScale(m_index, std::clamp(scale * (deltaY > 0 ? 0.9 : 1.1), kMinScale, kMaxScale));
}

bool ImageLightboxState::dragToCloseEnabled() const
{
    return m_scaleState != ScaleState::zoomedIn && m_scaleState != ScaleState::covering
        && m_scaleState != ScaleState::originalSize;
}

bool ImageLightboxState::releasesToClose(double dy, double height) const
{
    // In a page 800 high the drag must exceed 120; exactly 120 keeps the viewer open, as does an
    // upward drag, whose dy is negative.
    return dragToCloseEnabled() && height > 0 && dy > height * kDismissFraction;
}

QString ImageLightboxState::suggestedFileName(int i) const
{
    const MessageMedia &media = image(i).media;
    QString name;
    const QString fileName = media.fileName.value_or(QString());
    // A file name equal to the path is no real name, so it is cut down to its last part like a
    // missing one.
    if (!fileName.isEmpty() && fileName != media.path)
        name = fileName;
    else
        name = afterLastSlash(media.path);
    // The name comes from a message or an address: never a path of its own.
    return sanitizeFileName(name).value_or(QStringLiteral("image.jpg"));
}

QCoro::Task<std::optional<QString>> ImageLightboxState::resolveUrl(int i)
{
    QPointer self(this);
    // A copy, because the coroutine can outlive the viewer and its pages.
    const MessageMedia media = image(i).media;
    if (isWebAddress(media.path))
        co_return media.path;
    const QString hash = hashOf(media);
    if (hash.isEmpty())
        co_return std::nullopt;
    // Only successful lookups are kept here, apart from Page::resolved, so saving and then sharing
    // the same picture asks the server once.
    const auto known = m_resolvedByHash.constFind(hash);
    if (known != m_resolvedByHash.constEnd())
        co_return std::optional<QString>(*known);
    try {
        QCoro::Task<QString> asking = serverAddress(hash);
        const QString address = co_await std::move(asking);
        // Only storing the address needs the viewer; the caller gets its result either way.
        if (self)
            m_resolvedByHash.insert(hash, address);
        co_return address;
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("resolve lightbox url failed"), QString::fromLocal8Bit(e.what()));
        co_return std::nullopt; // not kept: a later call asks again
    }
}

void ImageLightboxState::show(const QString &key, const QString &suffix)
{
    // Translated once, at this moment: a later language change leaves a message already on screen
    // as it is.
    m_message = lookupText(imageTexts(), key, L10n::instance().language()) + suffix;
    emit messageChanged();
    m_messageTimer->start(kMessageMs);
}

void ImageLightboxState::save()
{
    // The index is fixed at the start, so paging on during the save does not switch to another
    // picture.
    if (!m_pages.empty())
        runDetached(doSave(m_index), QStringLiteral("ImageLightbox.save"));
}

QCoro::Task<void> ImageLightboxState::doSave(int i)
{
    QPointer self(this);
    // Bytes and name are taken before the first wait, while the viewer is sure to exist.
    const QByteArray bytes = bytesOf(i);
    const QString name = suggestedFileName(i);
    std::optional<QString> file;
    try {
        if (!bytes.isEmpty()) {
            QCoro::Task<std::optional<QString>> saving = FileCacheService::instance().saveBytesToDownloads(bytes, name);
            file = co_await std::move(saving);
        } else {
            QCoro::Task<std::optional<QString>> resolving = resolveUrl(i);
            const std::optional<QString> address = co_await std::move(resolving);
            // If the viewer closed while the address was being looked up, nothing is saved. Once
            // the download below has begun, closing only suppresses the message.
            if (!self)
                co_return;
            if (!address) {
                show(QStringLiteral("saveFailed"));
                co_return;
            }
            QCoro::Task<std::optional<QString>> saving = FileCacheService::instance().saveToDownloads(*address, name);
            file = co_await std::move(saving);
        }
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("save lightbox image failed"), QString::fromLocal8Bit(e.what()));
        // An exception ends in the same failure message as a save that returned no file.
        file.reset();
    }
    if (!self)
        co_return;
    if (!file) {
        appLogger().warning(QStringLiteral("save lightbox image failed"));
        show(QStringLiteral("saveFailed"));
    } else {
        show(QStringLiteral("savedTo"), *file);
    }
}

bool ImageLightboxState::shareAvailable() const
{
    // Looked up on each call, and null where the platform offers no share channel.
    auto *sheet = platform::channel<platform::ShareChannel>(platform::names::kShare);
    return sheet && sheet->isAvailable();
}

void ImageLightboxState::share()
{
    if (!m_pages.empty() && shareAvailable())
        runDetached(doShare(m_index), QStringLiteral("ImageLightbox.share"));
}

QCoro::Task<void> ImageLightboxState::doShare(int i)
{
    QPointer self(this);
    const QByteArray bytes = bytesOf(i);
    const QString name = suggestedFileName(i);
    std::optional<QString> file;
    QString madeForSharing; // a file of our own, removed once the sheet is done with it
    try {
        auto *sheet = platform::channel<platform::ShareChannel>(platform::names::kShare);
        if (sheet && sheet->isAvailable()) {
            if (!bytes.isEmpty()) {
                // Bytes in memory go to a private temporary file, not a copy left in Downloads.
                const auto folder = privateTempFolder(QStringLiteral("pellmar_share"));
                // The other outcome of the variant leaves file empty, which ends in the failure
                // message below.
                if (const QString *path = std::get_if<QString>(&folder)) {
                    const QString target = QDir(*path).filePath(name);
                    if (writeFileAtomically(target, bytes)) {
                        file = target;
                        // Remembered apart from file, so the clean-up never deletes the file
                        // cache's own copy from the branch below.
                        madeForSharing = target;
                    }
                }
            } else {
                QCoro::Task<std::optional<QString>> resolving = resolveUrl(i);
                const std::optional<QString> address = co_await std::move(resolving);
                if (address) {
                    QCoro::Task<std::optional<QString>> fetching = FileCacheService::instance().getFile(*address);
                    file = co_await std::move(fetching);
                }
            }
        }
        // Looked up again: the platform's services may have gone while the file was fetched.
        sheet = platform::channel<platform::ShareChannel>(platform::names::kShare);
        if (file && sheet) {
            QCoro::Task<platform::ShareResult> sharing = sheet->share({name, {}, {*file}});
            const platform::ShareResult result = co_await std::move(sharing);
            // Only Unavailable counts as a failure; after the other results file stays set and no
            // message appears.
            if (result == platform::ShareResult::Unavailable)
                file.reset();
        }
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("share lightbox image failed"), QString::fromLocal8Bit(e.what()));
        file.reset();
    }
    // Comes before the check on self and after the catch, so the temporary file goes even if the
    // viewer closed or sharing threw.
    if (!madeForSharing.isEmpty())
        QFile::remove(madeForSharing);
    if (!file && self)
        show(QStringLiteral("shareFailed"));
}

void ImageLightboxState::copyLink()
{
    if (m_pages.empty())
        return;
    const QString &path = image(m_index).media.path;
    // Returns without a message, so "linkCopied" is shown only for a web address.
    if (!isWebAddress(path))
        return; // an image known only by its hash has no link to give
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(path);
    show(QStringLiteral("linkCopied"));
}

void ImageLightboxState::runMenuAction(const QString &value)
{
    // The values are those contextMenu() hands out; an unknown one is ignored.
    if (value == QLatin1String("save"))
        save();
    else if (value == QLatin1String("share"))
        share();
    else if (value == QLatin1String("copy"))
        copyLink();
}

QVariantList ImageLightboxState::contextMenu() const
{
    // Read once so that all entries of one menu are in the same language.
    const QString language = L10n::instance().language();
    QVariantList out;
    const auto add = [&](const char *value, const char *key) {
        out.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                               {QStringLiteral("text"), lookupText(imageTexts(), QString::fromLatin1(key), language)}});
    };
    add("save", "save");
    if (shareAvailable())
        add("share", "share");
    add("copy", "copy");
    return out;
}

} // namespace pm
