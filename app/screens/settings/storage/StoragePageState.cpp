// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoragePageState.h"

#include "BackupDialogs.h"
#include "screens/settings/AppSettingsState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/browser/BrowserCacheService.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/stickers/StickerCacheStore.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageBackupService.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/MediaProxy.h"
#include "shell/alerts/SnackbarService.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QtConcurrent>

#include <cmath>
#include <vector>

namespace pm {

namespace {

// Feeds a storage settings page: it measures the disk, the caches and the local message database,
// and clears, exports, imports or resets them on request. Public methods start coroutines through
// runDetached. These reach disk, caches, dialogs and messages through StoragePorts, which live()
// binds to the app's services, but call the message store, backup, settings and sign-in directly.
// Results land in members that the text getters format, and changed() announces them. Coroutines
// that use the page after an await first test a shared m_alive flag, and m_busy keeps cache clears
// and the reset from overlapping.
const LocalizedText kTexts[] = {
    {"diskUnavailable", "Disk info is not available on this platform", "当前平台不支持查看磁盘信息",
     "當前平台不支持查看磁盤信息"},
    {"storageUsed", "Storage used", "已用空间", "已用空間"},
    {"free", "Free", "可用空间", "可用空間"},
    {"chatStorage", "Chat Message Storage", "聊天消息存储", "聊天消息存儲"},
    {"chatStorageLine", "View and manage locally stored chat messages", "查看和管理本地缓存的聊天消息",
     "查察並管理本地緩存之聊天消息"},
    {"export", "Export local database", "导出本地数据库", "導出本地數據庫"},
    {"import", "Import local database", "导入本地数据库", "導入本地數據庫"},
    {"cloudFiles", "Cloud Files", "云端文件", "雲端文件"},
    {"cloudFilesLine", "Manage files uploaded to the server", "管理上传到服务器的文件", "管理上傳至服務器之文件"},
    {"appCache", "App Cache", "应用缓存", "應用緩存"},
    {"mediaProxy", "Media Proxy Cache", "媒体代理缓存", "媒體代理緩存"},
    // Named for what users see it build (the screens), not for the toolkit underneath.
    {"toolkit", "Interface Cache", "界面缓存", "界面緩存"},
    {"fileCache", "File cache (offline ready)", "文件缓存（离线可用）", "檔案緩存（可離線用）"},
    {"files", " files", " 个文件", " 個檔案"},
    {"stickers", "Clear sticker cache", "清除贴图缓存", "清貼圖緩"},
    {"clear", "Clear", "清除", "清除"},
    {"clearAll", "Clear all caches", "清除全部缓存", "清除全部緩存"},
    {"localDatabase", "Local Database", "本地数据库", "本地數據庫"},
    {"openFolder", "Open database folder", "打开数据库目录", "打開數據庫目錄"},
    {"database", "Local message database", "本地消息数据库", "本地消息數據庫"},
    {"reset", "Reset local messages", "重置本地消息", "重置本地消息"},
    {"cleared", "Cache cleared", "缓存已清除", "緩存已清除"},
    {"partlyCleared", "Cache partly cleared: %1 in %2 files could not be deleted",
     "缓存未完全清除：%2 个文件（%1）无法删除", "緩存未盡清：%2 個檔案（%1）不可刪"},
    {"clearRefused", "This cache's folder is not a private folder of the app, so nothing was deleted",
     "该缓存目录不是本应用的私有目录，未删除任何内容", "此緩存目錄非本應用私有，未刪一物"},
    {"fileCacheSettings", "File cache settings", "文件缓存设置", "檔案緩存設置"},
    {"cacheLimit", "Cache size limit", "缓存大小限制", "緩存大小限制"},
    {"unlimited", "Unlimited", "无限制", "無限制"},
    {"fileCacheLine",
     "The file cache stores images, videos and other files so they can be viewed offline. You can set a size cap "
     "or turn the limit off.",
     "文件缓存用于离线查看图片、视频等文件，可设置大小上限，也可关闭限制。",
     "檔案緩存者，存圖、影諸檔以備離線觀覽；可設大小上限，亦可關其限。"},
    {"setLimit", "Set cache size limit", "设置缓存大小限制", "設緩存大小上限"},
    {"limitLabel", "Cache size (MB)", "缓存大小 (MB)", "緩存大小 (MB)"},
    {"limitHint", "Enter 0 for no limit", "输入 0 表示无限制", "輸 0 即無限制"},
    {"limitInvalid", "Enter a whole number from 0 to 1048576", "请输入 0 到 1048576 之间的整数",
     "請輸 0 至 1048576 之整數"},
    {"cancel", "Cancel", "取消", "取消"},
    {"ok", "OK", "确定", "確定"},
    {"noMessages", "No locally stored messages", "暂无本地存储的消息", "暫無本地存儲之消息"},
    {"messagesBetween", " messages · ", " 条消息 · ", " 條消息 · "},
    {"operationFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
    {"exported", "Local database exported", "本地数据库已导出", "本地數據庫已導出"},
    {"imported", "Imported %1 messages", "已导入 %1 条消息", "已導入 %1 條消息"},
    {"messagesReset", "Local messages reset", "本地消息已重置", "本地消息已重置"},
    {"otherAccountTitle", "Import a backup of another account?", "导入其他账号的备份？", "導入他賬之備份乎？"},
    {"otherAccountQuestion",
     "This backup was made for account %2 on %1. Its messages will be added to the account you are signed in "
     "with now.",
     "此备份属于 %1 上的账号 %2，其中的消息将导入当前登录的账号。", "此備份屬 %1 之賬號 %2，其消息將入今所登之賬。"},
    {"unknown", "(unknown)", "（未知）", "（未詳）"},
};

SettingsStore &settingsStore() { return SettingsStore::instance(); }

/// The desktop's answer for the volume that holds the app's files.
std::optional<DiskSpace> queryDiskSpace()
{
    // Asks about the volume under the app's support folder, which need not be the system volume.
    const QStorageInfo volume(paths::appSupportDir());
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    // bytesAvailable counts what this user may still write, which can be less than the free space.
    // Blocks reserved by the file system therefore show up as used.
    return DiskSpace{double(volume.bytesAvailable()) / StoragePageState::kMiB,
                     double(volume.bytesTotal()) / StoragePageState::kMiB};
}

// An absent figure becomes 0, so callers that must tell "unknown" from "empty" have to ask
// diskKnown() first. 1.5 MiB gives 1572864 bytes.
qint64 mibToBytes(std::optional<double> mib) { return mib ? std::llround(*mib * 1024.0 * 1024.0) : 0; }

QString bytesText(qint64 bytes) { return formatBytes(bytes, true); }

} // namespace

// The room key serves both as a role and as the row's identity, so two rooms with the same title
// stay distinct. Title and subtitle are finished texts built in loadRoomSheet, in the language in
// use at that moment.
RoomStorageModel::RoomStorageModel(QObject *parent)
    : RecordListModel(
        {{KeyRole, "key", [](const RoomStorageRow &r) { return QVariant(r.key); }},
         {TitleRole, "title", [](const RoomStorageRow &r) { return QVariant(r.title); }},
         {SubtitleRole, "subtitle", [](const RoomStorageRow &r) { return QVariant(r.subtitle); }}},
        [](const RoomStorageRow &r) { return r.key; }, parent)
{}

// The lambdas look their service up when they are called, not when the ports are built, so
// building the set runs none of these services. The page copies a port before clearing, so a port
// should hold no state of its own.
StoragePorts StoragePorts::live()
{
    StoragePorts p;
    p.diskSpace = queryDiskSpace;
    p.mediaProxy.size = [] { return MediaProxy::instance().cacheSizeBytes(); };
    p.mediaProxy.root = []() -> QCoro::Task<std::optional<QString>> {
        co_return MediaProxy::instance().cache().folder();
    };
    p.mediaProxy.clear = [] { return MediaProxy::instance().clearCache(); };
    p.toolkit.size = [] { return BrowserCacheService::instance().size(); };
    p.toolkit.root = [] { return BrowserCacheService::instance().cacheDirectory(); };
    p.toolkit.clear = [] { return BrowserCacheService::instance().clear(); };
    p.fileCache.size = []() -> QCoro::Task<qint64> {
        const FileCacheUsage usage = co_await FileCacheService::instance().diskUsage();
        co_return usage.totalBytes;
    };
    p.fileCache.root = []() -> QCoro::Task<std::optional<QString>> {
        co_return FileCacheService::fileCacheDirectory();
    };
    p.fileCache.clear = [] { return FileCacheService::instance().clear(); };
    // The index file is expected to survive a clear. Without this prefix leftoverBelow would count
    // it and a complete clear would be announced as a partial one.
    p.fileCache.keptPrefixes = {FileCacheManager::indexFileName()};
    // A second way to the same usage figures, because the page shows the file count beside the
    // size while the size port carries bytes only.
    p.fileCacheUsage = []() -> QCoro::Task<std::pair<int, qint64>> {
        const FileCacheUsage usage = co_await FileCacheService::instance().diskUsage();
        co_return std::pair<int, qint64>(usage.fileCount, usage.totalBytes);
    };
    p.stickers.size = [] { return StickerCacheStore::instance().sizeBytes(); };
    p.stickers.root = []() -> QCoro::Task<std::optional<QString>> {
        co_return StickerCacheStore::instance().directory();
    };
    p.stickers.clear = [] { return StickerCacheStore::instance().clear(); };
    p.confirm = [](QString title, QString message) {
        // Read when the question is asked, so the button labels follow a language switch made
        // since the ports were built.
        const QString language = L10n::instance().language();
        return askYesNo(std::move(title), std::move(message), lookupText(kTexts, QStringLiteral("cancel"), language),
                        lookupText(kTexts, QStringLiteral("import"), language));
    };
    p.openFolder = [](QString folder) {
        auto *opener = platform::channel<platform::OpenFileChannel>(platform::names::kOpenFile);
        if (!opener || !opener->isAvailable()) {
            // A missing opener is only logged; the user sees no message, and the caller is not
            // told.
            appLogger().warning(QStringLiteral("StoragePage.openDatabaseFolder: no file opener"));
            return;
        }
        (void)opener->open(folder);
    };
    p.notify = [](QString text) { SnackbarService::instance().show(text, SnackbarService::Info); };
    p.prepareBackupDialogs = [] { ChannelBackupDialogs::installWhenAvailable(); };
    return p;
}

StoragePageState::StoragePageState(QObject *parent) : StoragePageState(StoragePorts::live(), parent) {}

// Taking the ports as an argument lets a caller replace the disk, the cache owners and the
// dialogs. The first measurement starts right here, so the ports must be complete on entry.
StoragePageState::StoragePageState(StoragePorts ports, QObject *parent) : QObject(parent), m_ports(std::move(ports))
{
    // changed() follows textsChanged() because some values contain translated words too, such as
    // "Unlimited" in cacheLimitText or the word for files in fileCacheText.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
    runDetached(loadStats(), QStringLiteral("StoragePage.loadStats"));
}

// Coroutines still waiting hold their own reference to this flag, so it outlives the page and
// tells them on resuming not to touch its members.
StoragePageState::~StoragePageState() { *m_alive = false; }

QVariantMap StoragePageState::texts() const { return L10n::instance().texts(kTexts); }

QString StoragePageState::text(const char *key) const
{
    return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language());
}

qint64 StoragePageState::totalBytes() const { return mibToBytes(m_totalDiskMiB); }
qint64 StoragePageState::freeBytes() const { return mibToBytes(m_freeDiskMiB); }
// The clamp covers figures that do not fit together: a total of 1000 with 1200 free gives 0
// instead of -200, and a negative free figure cannot push the result above the total.
qint64 StoragePageState::usedBytes() const { return std::clamp<qint64>(totalBytes() - freeBytes(), 0, totalBytes()); }

// The diskKnown() test also guards the division, since an absent total counts as 0 bytes.
double StoragePageState::usedFraction() const { return diskKnown() ? double(usedBytes()) / double(totalBytes()) : 0.0; }

QString StoragePageState::usedPercentText() const
{
    // Rounded to the nearest whole percent: 700 used of 1024 is 0.6836 and shows as 68%.
    return diskKnown() ? QString::number(std::lround(usedFraction() * 100)) + u'%' : QString();
}

QString StoragePageState::usedOfTotalText() const
{
    return diskKnown() ? bytesText(usedBytes()) + QStringLiteral(" / ") + bytesText(totalBytes()) : QString();
}

QString StoragePageState::freeText() const
{
    return diskKnown() ? text("free") + QStringLiteral(": ") + bytesText(freeBytes()) : QString();
}

QString StoragePageState::mediaProxyText() const { return bytesText(m_mediaProxyBytes); }
QString StoragePageState::toolkitText() const { return bytesText(m_toolkitBytes); }
QString StoragePageState::stickerText() const { return bytesText(m_stickerBytes); }
QString StoragePageState::databaseText() const { return bytesText(m_databaseBytes); }

QString StoragePageState::fileCacheText() const
{
    // An empty cache shows its size alone. With 3 files the text becomes the size, a dot and "3
    // files", the word coming with its leading space from the table.
    if (m_fileCacheBytes <= 0 && m_fileCacheCount <= 0)
        return bytesText(m_fileCacheBytes);
    return bytesText(m_fileCacheBytes) + QStringLiteral(" · ") + QString::number(m_fileCacheCount) + text("files");
}

QString StoragePageState::cacheLimitText() const
{
    // Read from the settings on each call, so the text is current as soon as changed() makes the
    // view ask again. Zero or less stands for no limit.
    const qint64 limit = settingsStore().get(settings::fileCacheMaxSizeBytes);
    if (limit <= 0)
        return text("unlimited");
    return QString::number(std::llround(double(limit) / kMiB)) + QStringLiteral(" MB");
}

QString StoragePageState::cacheLimitInput() const
{
    const qint64 limit = settingsStore().get(settings::fileCacheMaxSizeBytes);
    // Text to prefill the limit field. No limit becomes "0", the same value the hint asks for and
    // saveCacheLimit accepts.
    return limit < 1 ? QStringLiteral("0") : QString::number(std::llround(double(limit) / kMiB));
}

void StoragePageState::setBusy(bool on)
{
    // changed() goes out only on a real switch, so setting the same state twice does not refresh
    // the view.
    if (m_busy == on)
        return;
    m_busy = on;
    emit changed();
}

void StoragePageState::notify(const QString &text)
{
    // The port may be left empty, in which case messages are dropped.
    if (m_ports.notify)
        m_ports.notify(text);
}

void StoragePageState::reload() { runDetached(loadStats(), QStringLiteral("StoragePage.loadStats")); }

// Fills the figures one after another and emits changed() once at the end. Each source has its own
// try block, so one that throws keeps its earlier figure and the later sources are still measured.
// After each await the page may be gone, hence the test before a member is written.
QCoro::Task<void> StoragePageState::loadStats()
{
    const std::shared_ptr<bool> alive = m_alive;
    // A disk query that fails leaves both figures absent.
    std::optional<DiskSpace> disk;
    try {
        if (m_ports.diskSpace)
            disk = m_ports.diskSpace();
    } catch (...) {
        disk.reset();
    }
    // Both are dropped first, so a failed query cannot leave figures from an earlier load on
    // screen.
    m_freeDiskMiB.reset();
    m_totalDiskMiB.reset();
    // The total decides whether the disk counts as known. If only the free figure is missing, it
    // is taken as 0 and the whole disk shows as used.
    if (disk && disk->totalMiB) {
        m_totalDiskMiB = disk->totalMiB;
        m_freeDiskMiB = disk->freeMiB.value_or(0.0);
    }

    // Each figure on its own: a database that is not open (nobody signed in) must not hide
    // what the caches hold.
    LocalMessageStore &messages = LocalMessageStore::instance();
    if (messages.hasScope()) {
        try {
            const qint64 size = co_await messages.databaseSize();
            if (!*alive)
                co_return;
            // Stored before the path is asked for, so a failure of the second call still leaves
            // the new size in place.
            m_databaseBytes = size;
            const std::optional<QString> path = co_await messages.databasePath();
            if (!*alive)
                co_return;
            m_databasePath = path;
        } catch (...) {
            appLogger().warning(QStringLiteral("StoragePage.loadStats database failed"), currentFailureText());
        }
    } else {
        // With no scope open there is no database to describe. Dropping the path also makes
        // openDatabaseFolder do nothing.
        m_databaseBytes = 0;
        m_databasePath.reset();
    }
    // Also reached after a caught failure, during which the page may have been destroyed. Past
    // this point its ports and members are used again.
    if (!*alive)
        co_return;
    // Pairs each owner with the member its size goes to. The pointers lead into this object, so
    // they may be followed only while the page is alive.
    const std::pair<CacheOwnerPort *, qint64 *> sized[] = {
        {&m_ports.mediaProxy, &m_mediaProxyBytes},
        {&m_ports.stickers, &m_stickerBytes},
        {&m_ports.toolkit, &m_toolkitBytes},
    };
    for (const auto &[owner, figure] : sized) {
        // An owner without a size function is passed over and its figure stays as it was.
        if (!owner->size)
            continue;
        try {
            QCoro::Task<qint64> measuring = owner->size();
            const qint64 bytes = co_await std::move(measuring);
            if (!*alive)
                co_return;
            *figure = bytes;
        } catch (...) {
            appLogger().warning(QStringLiteral("StoragePage.loadStats failed"), currentFailureText());
            // The await may have thrown after the page went away, and the next round would read a
            // port inside it.
            if (!*alive)
                co_return;
        }
    }
    if (m_ports.fileCacheUsage) {
        try {
            QCoro::Task<std::pair<int, qint64>> scanning = m_ports.fileCacheUsage();
            const std::pair<int, qint64> usage = co_await std::move(scanning);
            if (!*alive)
                co_return;
            m_fileCacheCount = usage.first;
            m_fileCacheBytes = usage.second;
        } catch (...) {
            appLogger().warning(QStringLiteral("StoragePage.loadStats file cache failed"), currentFailureText());
            if (!*alive)
                co_return;
        }
    }
    // Cleared only after all sources were tried, failed ones included, so a broken cache cannot
    // keep the page in its loading state.
    m_loading = false;
    emit changed();
}

CacheOwnerPort &StoragePageState::owner(Cache cache)
{
    // Cases return directly except stickers, which leaves the switch so that the function ends in
    // a return for whatever value comes in.
    switch (cache) {
    case Cache::mediaProxy: return m_ports.mediaProxy;
    case Cache::toolkit: return m_ports.toolkit;
    case Cache::fileCache: return m_ports.fileCache;
    case Cache::stickers: break;
    }
    return m_ports.stickers;
}

void StoragePageState::clearMediaProxyCache()
{
    runDetached(clearCaches({Cache::mediaProxy}), QStringLiteral("StoragePage.clearMediaProxyCache"));
}

void StoragePageState::clearToolkitCache()
{
    runDetached(clearCaches({Cache::toolkit}), QStringLiteral("StoragePage.clearToolkitCache"));
}

void StoragePageState::clearFileCache()
{
    runDetached(clearCaches({Cache::fileCache}), QStringLiteral("StoragePage.clearFileCache"));
}

void StoragePageState::clearStickerCache()
{
    runDetached(clearCaches({Cache::stickers}), QStringLiteral("StoragePage.clearStickerCache"));
}

// One call with four caches rather than four calls: the first would set m_busy and the other three
// would return at once without clearing.
void StoragePageState::clearAllCaches()
{
    runDetached(clearCaches({Cache::toolkit, Cache::mediaProxy, Cache::stickers, Cache::fileCache}),
                QStringLiteral("StoragePage.clearAllCaches"));
}

// Clears one cache in a fixed order: locate the folder, vet it, let the owner clear it, then count
// what stayed. The port is taken by value and no page member is used, so the work can finish even
// if the page closes.
QCoro::Task<StoragePageState::ClearOutcome> StoragePageState::clearOne(CacheOwnerPort owner)
{
    ClearOutcome out;
    try {
        // Both functions are needed: without a root there is nothing to vet, and an unvetted
        // folder is not cleared.
        if (!owner.root || !owner.clear) {
            out.refused = QStringLiteral("no owner");
            co_return out;
        }
        QCoro::Task<std::optional<QString>> locating = owner.root();
        const std::optional<QString> root = co_await std::move(locating);
        // Only what the owner reports, and only a private folder of ours.
        out.refused = root ? cachefolders::refusalOf(*root) : std::optional<QString>(QStringLiteral("no cache folder"));
        // Must come before owner.clear(), since a refusal means that nothing in the folder is
        // touched. It also ensures root holds a value when it is read further down.
        if (out.refused)
            co_return out;
        QCoro::Task<void> clearing = owner.clear();
        co_await std::move(clearing);
        // Walking a large folder takes time, so it runs on a worker with its own copies of the
        // path and prefixes.
        QFuture<cachefolders::Leftover> measuring = QtConcurrent::run(
            [folder = *root, kept = owner.keptPrefixes] { return cachefolders::leftoverBelow(folder, kept); });
        out.left = co_await measuring;
    } catch (...) {
        // A failure turns into a refusal text instead of leaving this coroutine, so clearCaches
        // can go on to await the remaining tasks.
        out.refused = currentFailureText();
    }
    co_return out;
}

QCoro::Task<void> StoragePageState::clearCaches(QList<Cache> caches)
{
    // A second request during a clear or a reset is ignored, not queued.
    if (m_busy)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    setBusy(true);
    // The buttons come back whatever happens below.
    const auto release = qScopeGuard([this, alive] {
        if (*alive)
            setBusy(false);
    });
    // All started before any is awaited: they run side by side.
    std::vector<QCoro::Task<ClearOutcome>> running;
    // QCoro tasks start running when they are created, so filling this list already starts the
    // clears.
    running.reserve(size_t(caches.size()));
    for (const Cache cache : caches)
        running.push_back(clearOne(owner(cache)));
    std::optional<QString> refused;
    cachefolders::Leftover left;
    // Awaited in list order, so the total wait is roughly that of the slowest cache. Each refusal
    // is logged, but only the last is kept, which is enough to choose the message.
    for (QCoro::Task<ClearOutcome> &task : running) {
        const ClearOutcome outcome = co_await std::move(task);
        if (outcome.refused) {
            appLogger().warning(QStringLiteral("StoragePage.clearCache refused"), *outcome.refused);
            refused = outcome.refused;
        }
        // Leftovers add up across caches: 2 files of 1000 bytes in total and 1 file of 500 give 3
        // files and 1500 bytes.
        left.files += outcome.left.files;
        left.bytes += outcome.left.bytes;
    }
    if (!*alive)
        co_return;
    for (const Cache cache : caches) {
        switch (cache) {
        case Cache::mediaProxy: m_mediaProxyBytes = 0; break;
        case Cache::toolkit: m_toolkitBytes = 0; break;
        case Cache::stickers: m_stickerBytes = 0; break;
        case Cache::fileCache:
            m_fileCacheBytes = 0;
            m_fileCacheCount = 0;
            break;
        }
    }
    // A figure shows what stayed rather than a zero that is not true.
    if (left.files > 0 && caches.size() == 1) {
        // With a single cache the sum belongs to that cache alone, so it can stand as its figure:
        // 3 undeleted files of 4096 bytes each give 12288 bytes, and for the file cache a count of
        // 3 too.
        if (caches.first() == Cache::fileCache) {
            m_fileCacheBytes = left.bytes;
            m_fileCacheCount = left.files;
        } else if (caches.first() == Cache::mediaProxy) {
            m_mediaProxyBytes = left.bytes;
        } else if (caches.first() == Cache::toolkit) {
            m_toolkitBytes = left.bytes;
        } else {
            m_stickerBytes = left.bytes;
        }
    }
    emit changed();
    // A refusal outranks leftovers in the message. In the partial text, arg() fills the lowest
    // number first, so %1 gets the size and %2 the count even where a translation puts %2 ahead.
    if (refused)
        notify(text("clearRefused"));
    else if (left.files > 0)
        notify(text("partlyCleared").arg(bytesText(left.bytes)).arg(left.files));
    else
        notify(text("cleared"));
}

// Checks the input at once and stores it later: true means the value was accepted, while
// limitSaved() reports that it was applied.
bool StoragePageState::saveCacheLimit(const QString &input)
{
    // Digits only, so a sign, a decimal point or an empty field is turned down. Seven digits at
    // most keep toLongLong far from overflowing, and the comparison below sets the real upper
    // bound.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,7}$"));
    const QString t = input.trimmed();
    const bool ok = whole.match(t).hasMatch() && t.toLongLong() <= kMaxLimitMiB;
    const QString error = ok ? QString() : text("limitInvalid");
    // A valid entry makes the error empty, which removes an earlier message. The signal is sent
    // only when the text differs, not on each repeated mistake.
    if (error != m_limitError) {
        m_limitError = error;
        emit changed();
    }
    if (!ok)
        return false;
    runDetached(applyCacheLimit(t.toLongLong()), QStringLiteral("StoragePage.saveCacheLimit"));
    return true;
}

QCoro::Task<void> StoragePageState::applyCacheLimit(qint64 mib)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The limit is entered in MiB but handed on in bytes; 0 stays 0 and so keeps its meaning of no
    // limit.
    co_await FileCacheService::instance().setSizeLimit(mib * kMiB);
    if (!*alive)
        co_return;
    // Sent only after the cache service has taken the limit, so a throw above leaves this signal
    // unsent. The usage is then measured again.
    emit limitSaved();
    emit changed();
    co_await loadStats();
}

void StoragePageState::manageRoomMessages()
{
    runDetached(loadRoomSheet(), QStringLiteral("StoragePage.manageRoomMessages"));
}

QCoro::Task<void> StoragePageState::loadRoomSheet()
{
    const std::shared_ptr<bool> alive = m_alive;
    // The counts come from the local store, which may hold messages of rooms the chat service does
    // not list at present.
    const std::vector<std::pair<QString, RoomStorageUsage>> counts =
        co_await LocalMessageStore::instance().roomMessageCounts();
    if (!*alive)
        co_return;
    QHash<QString, QString> names;
    // Names are indexed by key up front, so each stored room needs one lookup instead of a search
    // through the list.
    for (const ChatRoomSummary &room : ChatDataService::instance().rooms())
        names.insert(room.key, room.name);
    QList<RoomStorageRow> rows;
    for (const auto &[key, usage] : counts) {
        // A room that is not listed, or has no name, shows its key so that it can still be
        // recognised and cleared.
        const QString name = names.value(key);
        rows.append({key, name.isEmpty() ? key : name,
                     QString::number(usage.messages) + text("messagesBetween") + bytesText(usage.bytes)});
    }
    // The rows must be in place before the signal, as the view may show the sheet as soon as it
    // arrives.
    m_rooms.setRows(rows);
    emit roomSheetRequested();
}

void StoragePageState::clearRoomMessages(const QString &roomKey)
{
    runDetached(runClearRoom(roomKey), QStringLiteral("StoragePage.clearRoomMessages"));
}

QCoro::Task<void> StoragePageState::runClearRoom(QString roomKey)
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await LocalMessageStore::instance().deleteRoomMessages(roomKey);
    if (!*alive)
        co_return;
    // Reached only when the deletion did not throw. The sheet is closed rather than updated, and
    // the page figures are then measured afresh.
    emit roomSheetCloseRequested();
    co_await loadStats();
}

void StoragePageState::exportMessageBackup()
{
    runDetached(runExport(), QStringLiteral("StoragePage.exportMessageBackup"));
}

QCoro::Task<void> StoragePageState::runExport()
{
    const std::shared_ptr<bool> alive = m_alive;
    // The account is read before the first await, so the export keeps the user who asked for it
    // even if the sign-in changes while the dialog is open.
    const std::optional<qint64> uid = AuthState::instance().uid();
    if (!uid) {
        notify(text("operationFailed"));
        co_return;
    }
    bool failed = false;
    try {
        // Done before each export and import, because the backup service needs its file dialogs in
        // place when it asks for a path.
        if (m_ports.prepareBackupDialogs)
            m_ports.prepareBackupDialogs();
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (!*alive)
            co_return;
        const bool saved = co_await MessageBackupService::instance().exportBackup(base, *uid);
        // A result of false ends without a message, neither success nor failure. The return leaves
        // the whole coroutine, so the notify at the end is skipped.
        if (!*alive || !saved)
            co_return;
    } catch (...) {
        appLogger().error(QStringLiteral("StoragePage.exportMessageBackup failed"), currentFailureText());
        failed = true;
    }
    if (*alive)
        notify(text(failed ? "operationFailed" : "exported"));
}

void StoragePageState::importMessageBackup()
{
    runDetached(runImport(), QStringLiteral("StoragePage.importMessageBackup"));
}

QCoro::Task<void> StoragePageState::runImport()
{
    const std::shared_ptr<bool> alive = m_alive;
    // Refused before any dialog opens, since imported messages are added to the signed-in account.
    if (!AuthState::instance().uid()) {
        notify(text("operationFailed"));
        co_return;
    }
    std::optional<int> count;
    bool failed = false;
    try {
        if (m_ports.prepareBackupDialogs)
            m_ports.prepareBackupDialogs();
        // Passed to the backup service to be asked about a backup of another account. It has its
        // own hold on the alive flag, because the page may close while the service is still
        // working.
        MessageBackupService::OtherAccountCheck confirmOther = [this, alive](QString server,
                                                                             qint64 uid) -> QCoro::Task<bool> {
            // With no page or no way to ask, the answer is no, so a foreign backup is not taken in
            // without consent.
            if (!*alive || !m_ports.confirm)
                co_return false;
            // The server name comes from the backup file, so it is cut to 200 characters to keep
            // the question readable.
            const QString named = server.isEmpty() ? text("unknown") : server.left(200);
            const QString account = uid > 0 ? QString::number(uid) : text("unknown");
            // Both values go into one arg() call, which replaces them together. With chained calls
            // a server name containing "%2" would swallow the account number.
            QCoro::Task<bool> asking = m_ports.confirm(text("otherAccountTitle"),
                                                       text("otherAccountQuestion").arg(named, account));
            const bool yes = co_await std::move(asking);
            // A yes counts only if the page still exists when it arrives.
            co_return yes &&*alive;
        };
        count = co_await MessageBackupService::instance().importBackup(std::move(confirmOther));
        // An absent count ends the import silently. A count of 0 is a real result and goes on to
        // the message.
        if (!*alive || !count)
            co_return;
        co_await loadStats();
    } catch (...) {
        appLogger().error(QStringLiteral("StoragePage.importMessageBackup failed"), currentFailureText());
        failed = true;
    }
    if (!*alive)
        co_return;
    // The count is looked at only after success, so 12 imported messages read "Imported 12
    // messages".
    notify(failed ? text("operationFailed") : text("imported").arg(count.value_or(0)));
}

void StoragePageState::openDatabaseFolder()
{
    // The folder, never the live database file: handing that to an associated program could
    // open it for writing under the running store.
    if (!m_databasePath || !m_ports.openFolder)
        return;
    // For a database at /data/app/messages.db this gives /data/app. The check after it skips a
    // folder that has been removed since the path was loaded.
    const QString folder = QFileInfo(*m_databasePath).absolutePath();
    if (QFileInfo(folder).isDir())
        m_ports.openFolder(folder);
}

void StoragePageState::confirmResetLocalMessages()
{
    // No sheet is offered while a clear or reset runs, as runReset would turn its answer down
    // anyway.
    if (m_busy)
        return;
    runDetached(loadResetSheet(), QStringLiteral("StoragePage.confirmResetLocalMessages"));
}

QCoro::Task<void> StoragePageState::loadResetSheet()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::vector<std::pair<QString, RoomStorageUsage>> counts =
        co_await LocalMessageStore::instance().roomMessageCounts();
    if (!*alive)
        co_return;
    qint64 messages = 0;
    for (const auto &[key, usage] : counts)
        messages += usage.messages;
    // The sheet gets the number of rooms, the sum of their messages and the size from the last
    // load, which is not measured again here. Rooms with 10 and 5 messages arrive as 2 and 15.
    emit resetSheetRequested(int(counts.size()), int(messages), bytesText(m_databaseBytes));
}

void StoragePageState::resetLocalMessages()
{
    runDetached(runReset(), QStringLiteral("StoragePage.resetLocalMessages"));
}

QCoro::Task<void> StoragePageState::runReset()
{
    // Tested again here because a clear may have started while the confirmation sheet was open.
    if (m_busy)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    setBusy(true);
    // Declared right after the flag is set, so buttons come back after a failure too, but only on
    // a page that still exists.
    const auto release = qScopeGuard([this, alive] {
        if (*alive)
            setBusy(false);
    });
    bool failed = false;
    try {
        co_await ChatDataService::instance().clearAllMessages();
    } catch (...) {
        appLogger().error(QStringLiteral("StoragePage.resetLocalMessages failed"), currentFailureText());
        failed = true;
    }
    if (!*alive)
        co_return;
    // After a failed reset the last known size stays, because messages may still be stored.
    if (!failed)
        m_databaseBytes = 0;
    emit changed();
    notify(text(failed ? "operationFailed" : "messagesReset"));
}

} // namespace pm
