// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CacheFolders.h"
#include "core/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

/// Free and total space of the device in MiB, each as the platform reports it.
struct DiskSpace {
    std::optional<double> freeMiB;
    std::optional<double> totalMiB;
};

/// One cache as the storage page reaches it: its size, the folder its owner reports, the
/// owner's clear, and the names in that folder a clear keeps on purpose.
struct CacheOwnerPort {
    std::function<QCoro::Task<qint64>()> size;
    std::function<QCoro::Task<std::optional<QString>>()> root;
    std::function<QCoro::Task<void>()> clear;
    QStringList keptPrefixes;
};

/// What the page reaches beyond the message store; the defaults are the live services.
struct StoragePorts {
    /// None: the platform has no answer.
    std::function<std::optional<DiskSpace>()> diskSpace;
    CacheOwnerPort mediaProxy;
    CacheOwnerPort toolkit;
    CacheOwnerPort fileCache;
    CacheOwnerPort stickers;
    /// Files and bytes of the file cache folder.
    std::function<QCoro::Task<std::pair<int, qint64>>()> fileCacheUsage;
    /// Asks a yes/no question (title, message); true for yes.
    std::function<QCoro::Task<bool>(QString, QString)> confirm;
    /// Hands a folder to the system's file manager.
    std::function<void(QString)> openFolder;
    std::function<void(QString)> notify;
    /// Before an export or import: the backup's dialogs through the platform's file selector.
    std::function<void()> prepareBackupDialogs;
    [[nodiscard]] static StoragePorts live();
};

/// One row of the per-room sheet: the stored messages of one chat.
struct RoomStorageRow {
    QString key;
    QString title;
    QString subtitle;
};

class RoomStorageModel : public RecordListModel<RoomStorageRow> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, SubtitleRole };
    explicit RoomStorageModel(QObject *parent = nullptr);
};

/// The storage page: how full the device is, the client's caches with their clears, the file
/// cache's size limit, and the local message database of the signed-in account (per-room
/// clears, backup export and import, its folder, the reset). A clear deletes only inside the
/// folder its owner reports, after checking it is a private folder, and says what stayed.
class StoragePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool diskKnown READ diskKnown NOTIFY changed)
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY changed)
    Q_PROPERTY(QString usedPercentText READ usedPercentText NOTIFY changed)
    /// "<used> / <total>".
    Q_PROPERTY(QString usedOfTotalText READ usedOfTotalText NOTIFY changed)
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    Q_PROPERTY(QString mediaProxyText READ mediaProxyText NOTIFY changed)
    Q_PROPERTY(QString toolkitText READ toolkitText NOTIFY changed)
    Q_PROPERTY(QString fileCacheText READ fileCacheText NOTIFY changed)
    Q_PROPERTY(QString stickerText READ stickerText NOTIFY changed)
    Q_PROPERTY(QString databaseText READ databaseText NOTIFY changed)
    Q_PROPERTY(QString databasePath READ databasePath NOTIFY changed)
    Q_PROPERTY(bool showDatabaseFolder READ showDatabaseFolder NOTIFY changed)
    /// The file cache sheet's limit line: "<n> MB" or "Unlimited".
    Q_PROPERTY(QString cacheLimitText READ cacheLimitText NOTIFY changed)
    /// What the limit dialog starts with.
    Q_PROPERTY(QString cacheLimitInput READ cacheLimitInput NOTIFY changed)
    Q_PROPERTY(QString limitError READ limitError NOTIFY changed)
    /// key, title, subtitle: the per-room sheet.
    Q_PROPERTY(pm::ListModelBase *rooms READ rooms CONSTANT)

public:
    static constexpr qint64 kMiB = 1048576;
    static constexpr qint64 kMaxLimitMiB = 1048576;

    explicit StoragePageState(QObject *parent = nullptr);
    explicit StoragePageState(StoragePorts ports, QObject *parent = nullptr);
    ~StoragePageState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool diskKnown() const { return totalBytes() >= 1; }
    [[nodiscard]] double usedFraction() const;
    [[nodiscard]] QString usedPercentText() const;
    [[nodiscard]] QString usedOfTotalText() const;
    [[nodiscard]] QString freeText() const;
    [[nodiscard]] QString mediaProxyText() const;
    [[nodiscard]] QString toolkitText() const;
    [[nodiscard]] QString fileCacheText() const;
    [[nodiscard]] QString stickerText() const;
    [[nodiscard]] QString databaseText() const;
    [[nodiscard]] QString databasePath() const { return m_databasePath.value_or(QString()); }
    [[nodiscard]] bool showDatabaseFolder() const { return m_databasePath.has_value(); }
    [[nodiscard]] QString cacheLimitText() const;
    [[nodiscard]] QString cacheLimitInput() const;
    [[nodiscard]] QString limitError() const { return m_limitError; }
    [[nodiscard]] RoomStorageModel *rooms() { return &m_rooms; }

    [[nodiscard]] qint64 databaseBytes() const { return m_databaseBytes; }
    [[nodiscard]] qint64 mediaProxyBytes() const { return m_mediaProxyBytes; }
    [[nodiscard]] qint64 toolkitBytes() const { return m_toolkitBytes; }
    [[nodiscard]] qint64 fileCacheBytes() const { return m_fileCacheBytes; }
    [[nodiscard]] int fileCacheCount() const { return m_fileCacheCount; }
    [[nodiscard]] qint64 stickerBytes() const { return m_stickerBytes; }

    /// Reads every figure again; a step that fails keeps its old figure and the others go on.
    QCoro::Task<void> loadStats();
    Q_INVOKABLE void reload();

    Q_INVOKABLE void clearMediaProxyCache();
    Q_INVOKABLE void clearToolkitCache();
    Q_INVOKABLE void clearFileCache();
    Q_INVOKABLE void clearStickerCache();
    Q_INVOKABLE void clearAllCaches();
    enum class Cache { mediaProxy, toolkit, fileCache, stickers };
    /// The caches cleared together; nothing while another clear or the reset runs.
    QCoro::Task<void> clearCaches(QList<Cache> caches);

    /// The limit dialog's text: a whole number of MiB from 0 (no limit) to kMaxLimitMiB is stored
    /// and enforced at once (true; limitSaved follows); anything else is refused with limitError.
    Q_INVOKABLE bool saveCacheLimit(const QString &text);
    QCoro::Task<void> applyCacheLimit(qint64 mib);

    Q_INVOKABLE void manageRoomMessages();
    QCoro::Task<void> loadRoomSheet();
    Q_INVOKABLE void clearRoomMessages(const QString &roomKey);
    QCoro::Task<void> runClearRoom(QString roomKey);
    Q_INVOKABLE void exportMessageBackup();
    QCoro::Task<void> runExport();
    Q_INVOKABLE void importMessageBackup();
    QCoro::Task<void> runImport();
    Q_INVOKABLE void openDatabaseFolder();
    Q_INVOKABLE void confirmResetLocalMessages();
    QCoro::Task<void> loadResetSheet();
    Q_INVOKABLE void resetLocalMessages();
    QCoro::Task<void> runReset();

signals:
    void changed();
    void textsChanged();
    void roomSheetRequested();
    void roomSheetCloseRequested();
    void resetSheetRequested(int roomCount, int messageCount, const QString &databaseSize);
    void limitSaved();

private:
    struct ClearOutcome {
        std::optional<QString> refused;
        cachefolders::Leftover left;
    };
    static QCoro::Task<ClearOutcome> clearOne(CacheOwnerPort owner);
    [[nodiscard]] CacheOwnerPort &owner(Cache cache);
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] qint64 totalBytes() const;
    [[nodiscard]] qint64 freeBytes() const;
    [[nodiscard]] qint64 usedBytes() const;
    void setBusy(bool on);
    void notify(const QString &text);

    StoragePorts m_ports;
    RoomStorageModel m_rooms;
    std::optional<double> m_freeDiskMiB;
    std::optional<double> m_totalDiskMiB;
    qint64 m_databaseBytes = 0;
    std::optional<QString> m_databasePath;
    qint64 m_mediaProxyBytes = 0;
    qint64 m_stickerBytes = 0;
    qint64 m_toolkitBytes = 0;
    qint64 m_fileCacheBytes = 0;
    int m_fileCacheCount = 0;
    bool m_loading = true;
    bool m_busy = false;
    QString m_limitError;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pm
