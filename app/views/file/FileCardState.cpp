// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCardState.h"

#include "FileCardRules.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/PmApiClient.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/links/LinkOpener.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/FileInfoService.h"
#include "services/transfer/FileService.h"
#include "services/transfer/FileTaskManager.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

namespace {
// Runs one file card: it finds the file's address, completes the attachment, checks for a cached
// copy, and carries out preview, download and save. The setters take in what the caller gives and,
// for a first or different file, queue start(), which launches resolve(); user actions go through
// open() or startTransfer() instead. Each lookup or transfer is a coroutine that compares
// m_generation after waiting, so an answer for an earlier file changes nothing. Whatever lies
// outside the card is reached through m_ports, and each visible change ends in changed(), on which
// mode() and the other getters are read again.
const LocalizedText kTexts[] = {
    {"download", "Download", "下载", "下載"},
    {"downloading", "Downloading...", "正在下载...", "方下載…"},
    {"preview", "Preview", "预览", "預觀"},
    {"tapToLoad", "Tap to load", "点击加载", "點擊加載"},
    {"saveOption", "Save to local", "保存到本地", "存至本機"},
    {"saveSubtitle", "Save into the downloads folder; not affected by cache cleanup",
     "保存到下载文件夹，不受缓存清理影响", "存至下載資料夾，不受緩存清理所限"},
    {"savedTo", "Saved to ", "已保存到 ", "已存至 "},
    {"failed", "Download failed", "下载失败", "下載未成"},
    {"retry", "Retry", "重试", "重試"},
    {"noAddress", "The file's address could not be found", "找不到文件地址", "未得檔址"},
    {"open", "Open", "打开", "開"},
    {"openFailed", "Could not open the file", "无法打开文件", "不能開此檔"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }
} // namespace

// Each port looks up its service when called, not when the ports are built, so making a card
// touches none of these services yet.
FileCardPorts FileCardPorts::live()
{
    FileCardPorts p;
    p.fileUrl = [](QString hash) { return PmApiClient::instance().fileUrl(std::move(hash)); };
    p.fileInfo = [](QString hash) { return FileInfoService::instance().fileInfoFor(std::move(hash)); };
    p.cachedFile = [](QString url) { return FileCacheService::instance().readCachedFile(std::move(url)); };
    // The task manager is passed along so that a failed transfer leaves a task whose error
    // taskError can find by its id.
    p.download = [](QString url, QString name) {
        return FileService::instance().downloadToChosenLocation(std::move(url), std::move(name),
                                                                &FileTaskManager::instance());
    };
    p.taskError = [](QString taskId) -> std::optional<QString> {
        for (const FileTask &task : FileTaskManager::instance().tasks())
            if (task.id == taskId)
                return task.error;
        return std::nullopt;
    };
    p.saveToDownloads = [](QString url, QString name) {
        return FileCacheService::instance().saveToDownloads(std::move(url), std::move(name));
    };
    // Detached, so open() returns to the view without waiting for the link to open.
    p.openPdf = [](QString url) {
        runDetached(LinkOpener::instance().open(QPointer<QObject>(), std::move(url)),
                    QStringLiteral("FileMessageCard.openPdf"));
    };
    p.openFile = [](QString path) {
        auto *opener = platform::channel<platform::OpenFileChannel>(platform::names::kOpenFile);
        // A missing or unavailable channel counts as a failed open, which openSaved() reports to
        // the user.
        if (!opener || !opener->isAvailable()) {
            appLogger().warning(QStringLiteral("FileMessageCard.openSaved: no file opener"));
            return false;
        }
        return opener->open(path) == platform::OpenFileResult::Done;
    };
    p.notify = [](QString message) { SnackbarService::instance().show(message, SnackbarService::Info); };
    // Read anew on each call, so mode() goes by the setting of that moment.
    p.dataSaving = [] { return SettingsStore::instance().get(settings::dataSavingMode); };
    p.previewMaxMiB = [] { return SettingsStore::instance().get(settings::automaticPreviewMaxMiB); };
    return p;
}

FileCardState::FileCardState(QObject *parent) : FileCardState(FileCardPorts::live(), parent) {}

// Takes the ports as given, so a caller can replace the live services with its own functions.
FileCardState::FileCardState(FileCardPorts ports, QObject *parent) : QObject(parent), m_ports(std::move(ports))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &FileCardState::textsChanged);
}

FileCardState::~FileCardState() = default;

// Returns what the caller set, not the completed attachment; that one is infoMap().
QVariantMap FileCardState::attachment() const { return attachmentToVariant(m_given); }

void FileCardState::setAttachment(const QVariantMap &map)
{
    const FileAttachmentInfo given = attachmentFromVariant(map);
    // Compared with m_given rather than m_info: the same map set again is no news even after the
    // server has filled in m_info. The first call always passes, even with an attachment equal to
    // the default one.
    if (m_started && given == m_given)
        return;
    // Must be worked out before m_given is overwritten. Only the hash tells files apart; a new
    // name or size under the same hash is an update.
    const bool anotherFile = m_started && given.fileHash != m_given.fileHash;
    m_given = given;
    if (!m_started) {
        m_info = given;
        m_started = true;
        queueStart();
    } else if (anotherFile) {
        // A reused row, or a file sent from here that its upload gave a hash: a new card.
        startOver();
    } else {
        m_info = takeCallerUpdate(m_info, given);
    }
    emit changed();
}

// Before the first attachment the address is only stored; the start queued by setAttachment()
// picks it up, so the two can be set in either order.
void FileCardState::setUrl(const QString &url)
{
    if (url == m_givenUrl)
        return;
    m_givenUrl = url;
    // Another address is another file: what the card resolved and did belonged to the last one.
    if (m_started)
        startOver();
    emit changed();
}

// Clears what the card found out or did, but keeps the bytes, the address and the display flags,
// which belong to the caller. The generation is raised here and not left to resolve(), because the
// new start is only queued and an old answer could arrive before it runs.
void FileCardState::startOver()
{
    m_info = m_given;
    m_url.reset();
    m_previewRequested = false;
    m_downloading = false;
    m_hasLocalCopy = false;
    m_savedPath.clear();
    m_failure.clear();
    m_lastWasSave = false;
    // Lookups and transfers still running for the last file leave this card alone.
    ++m_generation;
    queueStart();
}

// Waits for the event loop so that attachment, address and bytes set one after another lead to a
// single lookup that sees them all. The flag keeps at most one start pending.
void FileCardState::queueStart()
{
    if (m_startQueued)
        return;
    m_startQueued = true;
    QMetaObject::invokeMethod(this, &FileCardState::start, Qt::QueuedConnection);
}

// Starts no new lookup: the bytes count at once in mode(), where they allow a preview while data
// is being saved.
void FileCardState::setBytes(const QByteArray &bytes)
{
    if (bytes == m_bytes)
        return;
    m_bytes = bytes;
    emit changed();
}

void FileCardState::setInlinePreview(bool on)
{
    if (on == m_inlinePreview)
        return;
    m_inlinePreview = on;
    emit changed();
}

void FileCardState::setCompact(bool on)
{
    if (on == m_compact)
        return;
    m_compact = on;
    emit changed();
}

void FileCardState::start()
{
    // Cleared first, so that a change arriving during the lookup can queue another start.
    m_startQueued = false;
    runDetached(resolve(), QStringLiteral("FileMessageCard.resolve"));
}

// Works in three steps: address, missing metadata, cached copy. Each publishes its result at once,
// so the card is usable before the later steps are done. After each wait current() must hold
// before a member is touched.
QCoro::Task<void> FileCardState::resolve()
{
    QPointer self(this);
    // A later start (another file, or the same one asked again) supersedes this one.
    const quint64 generation = ++m_generation;
    // Tests self first: once the card is destroyed, m_generation can no longer be read.
    const auto current = [&] { return self && generation == m_generation; };
    // Text whose bytes are at hand takes the given address even when it is empty, and so never
    // asks the server for one.
    if (m_info.isTextLike() && !m_bytes.isEmpty()) {
        m_url = m_givenUrl;
    } else if (!m_givenUrl.isEmpty()) {
        m_url = m_givenUrl;
    } else if (m_info.fileHash.isEmpty()) {
        // A file sent from here before its upload named it: there is no address to ask for yet.
        co_return;
    } else {
        QString url;
        try {
            QCoro::Task<QString> resolving = m_ports.fileUrl(m_info.fileHash);
            url = co_await std::move(resolving);
        } catch (...) {
            // Answered with no address: a Download says so and asks again.
            appLogger().warning(QStringLiteral("FileMessageCard.resolve failed"), currentFailureText());
        }
        if (!current())
            co_return;
        // m_url has three states: no value while the address is not known yet, "" when the server
        // gave none, otherwise the address. startTransfer() treats each differently.
        m_url = url;
    }
    emit changed();
    if (!m_info.fileHash.isEmpty() && needsMetadata(m_info)) {
        QCoro::Task<std::optional<FileAttachmentInfo>> looking = m_ports.fileInfo(m_info.fileHash);
        const std::optional<FileAttachmentInfo> loaded = co_await std::move(looking);
        if (!current())
            co_return;
        if (loaded) {
            // Merges into m_info as it is now, so an update the caller made during the wait is
            // kept.
            m_info = mergeFileInfo(m_info, *loaded);
            emit changed();
        }
    }
    const QString url = m_url.value_or(QString());
    if (url.isEmpty())
        co_return;
    try {
        QCoro::Task<std::optional<QString>> reading = m_ports.cachedFile(url);
        const std::optional<QString> cached = co_await std::move(reading);
        // Only the fact that a copy exists is kept, not its path.
        if (current() && cached) {
            m_hasLocalCopy = true;
            emit changed();
        }
    } catch (...) {
        // A failed check leaves the card as if nothing were cached; the address stays usable.
        appLogger().warning(QStringLiteral("check local cache failed"), currentFailureText());
    }
}

QVariantMap FileCardState::infoMap() const { return attachmentToVariant(m_info); }

QString FileCardState::sizeText() const { return m_info.fileSize ? formatBytes(*m_info.fileSize) : QString(); }

bool FileCardState::previewable() const { return isPreviewableMime(m_info); }

bool FileCardState::image() const { return isImageAttachment(m_info); }

// Worked out on each read. With a limit of 10 MiB, no data saving and no request, a 12 MiB image
// gives "placeholder", a 12 MiB video "card" and a 2 MiB image "preview". In compact mode all
// three give "card".
QString FileCardState::mode() const
{
    const AutoPreviewInputs in{.previewRequested = m_previewRequested,
                               .compact = m_compact,
                               .inlinePreview = m_inlinePreview,
                               .hasBytes = !m_bytes.isEmpty(),
                               .hasLocalCopy = m_hasLocalCopy,
                               .dataSaving = m_ports.dataSaving(),
                               .maxMiB = m_ports.previewMaxMiB()};
    if (autoPreviewAllowed(m_info, in))
        return QStringLiteral("preview");
    if (image() && m_inlinePreview && !m_compact)
        return QStringLiteral("placeholder");
    return QStringLiteral("card");
}

double FileCardState::aspectRatio() const
{
    // Dimensions below 1 fall back to 4:3, which also rules out a division by zero. 1920 by 1080
    // gives about 1.78.
    if (m_info.width && m_info.height && *m_info.width >= 1 && *m_info.height >= 1)
        return double(*m_info.width) / double(*m_info.height);
    return 4.0 / 3.0;
}

QVariantMap FileCardState::texts() const { return L10n::instance().texts(kTexts); }

QString FileCardState::open()
{
    if (!previewable())
        return {};
    if (isPdfAttachment(m_info)) {
        const QUrl parsed(resolvedUrl(), QUrl::StrictMode);
        // An address that is empty or not strictly valid is not handed on; the answer is "pdf"
        // either way.
        if (parsed.isValid() && !parsed.isEmpty())
            m_ports.openPdf(parsed.toString());
        return QStringLiteral("pdf");
    }
    if (!m_inlinePreview || m_compact)
        return QStringLiteral("sheet");
    // Lets mode() pass the size limit and data saving from now on, until startOver() clears it.
    m_previewRequested = true;
    emit changed();
    return QStringLiteral("inline");
}

void FileCardState::download() { startTransfer(false); }

void FileCardState::saveToDevice() { startTransfer(true); }

// Repeats the kind of transfer that failed, as startTransfer() noted it.
void FileCardState::retry() { startTransfer(m_lastWasSave); }

void FileCardState::startTransfer(bool toDownloads)
{
    // Until the card knows where the file is (an own upload not done yet) there is nothing to get.
    if (m_downloading || !m_url)
        return;
    if (m_url->isEmpty()) {
        // The server named no address: say so rather than do nothing, and ask again for a Retry.
        appLogger().warning(QStringLiteral("FileMessageCard.download: no address for ") + m_info.fileHash);
        m_failure = text("noAddress");
        m_lastWasSave = toDownloads;
        m_ports.notify(text("failed"));
        emit changed();
        if (!m_info.fileHash.isEmpty() && m_givenUrl.isEmpty()) {
            // Back to "not known yet": until the new lookup answers, another click does nothing
            // instead of failing again.
            m_url.reset();
            emit changed();
            start();
        }
        return;
    }
    // Set before the coroutine runs, so a second click cannot start a parallel transfer.
    m_downloading = true;
    m_failure.clear();
    m_lastWasSave = toDownloads;
    emit changed();
    runDetached(runTransfer(toDownloads),
                toDownloads ? QStringLiteral("FileMessageCard.saveToDevice")
                            : QStringLiteral("FileMessageCard.download"));
}

QCoro::Task<void> FileCardState::runTransfer(bool toDownloads)
{
    QPointer self(this);
    // Takes the generation without raising it, so a metadata or cache lookup still running for
    // this file stays valid. The address and name are copied because the members may change during
    // the wait.
    const quint64 generation = m_generation;
    const QString url = *m_url;
    const QString name = m_info.fileName;
    std::optional<QString> saved;
    bool cancelled = false;
    QString reason;
    try {
        if (toDownloads) {
            QCoro::Task<std::optional<QString>> saving = m_ports.saveToDownloads(url, name);
            saved = co_await std::move(saving);
        } else {
            QCoro::Task<FileDownloadResult> downloading = m_ports.download(url, name);
            const FileDownloadResult result = co_await std::move(downloading);
            cancelled = result.status == FileDownloadStatus::cancelled;
            if (result.status == FileDownloadStatus::succeeded)
                saved = result.savedPath;
            else if (result.taskId && m_ports.taskError)
                reason = m_ports.taskError(*result.taskId).value_or(QString());
        }
    } catch (...) {
        saved.reset();
        reason = currentFailureText();
    }
    // Gone, or showing another file by now: the transfer list tells how this one ended.
    if (!self || generation != m_generation)
        co_return;
    if (saved) {
        m_savedPath = *saved;
        // The text for "savedTo" ends in a space, so the path follows directly.
        m_ports.notify(text("savedTo") + *saved);
    } else if (!cancelled) {
        // A cancelled save dialog says nothing.
        m_failure = reason.isEmpty() ? text("failed") : text("failed") + QStringLiteral(": ") + reason;
        m_ports.notify(text("failed"));
    }
    // Reached after success, failure and cancelling alike; without it the card would refuse all
    // further transfers.
    m_downloading = false;
    emit changed();
}

void FileCardState::openSaved()
{
    // Only a copy this card saved: never a path that came from a message or the server.
    if (m_savedPath.isEmpty())
        return;
    if (!m_ports.openFile(m_savedPath))
        m_ports.notify(text("openFailed"));
}

} // namespace pm
