// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StorageRecords.h"
#include "core/JsonFwd.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

enum class StorageError { notLoggedIn, loadFailed };

/// A file the user picked to upload.
struct StoragePick {
    QString name;
    QByteArray bytes;
};

/// What the cloud storage page reaches outside itself; the defaults are the live services.
struct CloudStoragePorts {
    std::function<bool()> signedIn;
    std::function<QCoro::Task<std::optional<Json>>()> userFiles;
    std::function<QCoro::Task<std::optional<Json>>()> storageInfo;
    std::function<QCoro::Task<bool>(QString hash)> deleteFile;
    std::function<QCoro::Task<bool>(QString hash)> dereferenceFile;
    /// True when the user confirmed; `destructive` for a delete.
    std::function<QCoro::Task<bool>(QString title, QString message, QString confirm, bool destructive)> confirm;
    /// None when cancelled or nothing was picked.
    std::function<QCoro::Task<std::optional<StoragePick>>()> pickFile;
    std::function<QCoro::Task<std::optional<qint64>>()> maxUploadSize;
    /// The file hash, none when the upload did not get through.
    std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString name, std::function<void(qint64)> sent)>
        upload;
    std::function<void(QString text)> notify;

    static CloudStoragePorts live();
};

/// The cloud storage page: the quota, the user's uploads, and their preview, release, delete
/// and the upload of a new file.
class StorageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "loading", "notLoggedIn", "loadFailed" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *files READ files CONSTANT)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY changed)
    Q_PROPERTY(QString usageText READ usageText NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(bool showsBar READ showsBar NOTIFY changed)
    Q_PROPERTY(double barValue READ barValue NOTIFY changed)
    Q_PROPERTY(bool nearlyFull READ nearlyFull NOTIFY changed)
    /// The upload's progress 0..1 while one runs, else undefined.
    Q_PROPERTY(QVariant progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString title READ title NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit StorageState(QObject *parent = nullptr);
    explicit StorageState(CloudStoragePorts ports, QObject *parent = nullptr);
    ~StorageState() override;

    [[nodiscard]] QString status() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] std::optional<StorageError> error() const { return m_error; }
    [[nodiscard]] ListModelBase *files() { return &m_files; }
    [[nodiscard]] StorageFileModel &fileModel() { return m_files; }
    [[nodiscard]] int fileCount() const { return int(m_files.loadedCount()); }
    [[nodiscard]] const StorageQuota &quota() const { return m_quota; }
    [[nodiscard]] QString usageText() const;
    [[nodiscard]] QString percentText() const { return m_quota.percentText(); }
    [[nodiscard]] bool showsBar() const { return m_quota.showsBar(); }
    [[nodiscard]] double barValue() const;
    [[nodiscard]] bool nearlyFull() const { return m_quota.nearlyFull(); }
    [[nodiscard]] QVariant progress() const { return m_progress ? QVariant(*m_progress) : QVariant(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QVariantMap texts() const;

    /// Reads a get_user_files array and a get_storage_info object into the page (the benchmark
    /// drives this).
    void takeReplies(const std::optional<Json> &files, const std::optional<Json> &info);

    Q_INVOKABLE void load();
    Q_INVOKABLE void deleteFile(const QString &hash, const QString &name);
    Q_INVOKABLE void releaseReference(const QString &hash, const QString &name);
    Q_INVOKABLE void uploadFile();

    QCoro::Task<void> loadNow();
    QCoro::Task<void> removeNow(QString hash, QString name, bool destructive);
    QCoro::Task<void> uploadNow();

signals:
    void changed();
    void progressChanged();
    void textsChanged();

private:
    void setProgress(std::optional<double> value);
    [[nodiscard]] QString text(const char *key) const;

    CloudStoragePorts m_ports;
    StorageFileModel m_files;
    StorageQuota m_quota;
    bool m_loading = true;
    std::optional<StorageError> m_error;
    std::optional<double> m_progress;
    int m_loadGeneration = 0;
};

} // namespace pm
