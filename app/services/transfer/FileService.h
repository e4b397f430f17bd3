// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UploadSource.h"
#include "core/Service.h"
#include "services/api/PmHttpClient.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pm {

class FileTaskManager;

/// What one upload needs. A file on disk goes by its path (the uploader streams it); only data
/// that exists nowhere else (a pasted image) comes as bytes.
struct UploadRequest {
    std::optional<QByteArray> bytes;
    QString clientMid;
    QString fileName;
    QString path;
    QString password;
    QString roomKey;
    qint64 uid = 0;
    /// Hears the bytes sent so far and the upload's length, as the task does.
    std::function<void(qint64 sent, qint64 total)> onProgress = {};
};

/// Bytes of an upload sent so far.
using UploadProgress = std::function<void(qint64 sent)>;

enum class FileDownloadStatus { succeeded, failed, cancelled };

struct FileDownloadResult {
    FileDownloadStatus status = FileDownloadStatus::failed;
    std::optional<QString> savedPath; // exactly when succeeded
    std::optional<QString> taskId;
};

/// Uploads files to the server and gives their hash; downloads server files to disk. Every
/// transfer it records is a FileTask; uploads and tracked downloads can be cancelled by task id.
/// Its own HTTP client serves the downloads.
class FileService : public QObject, public Service<FileService> {
    Q_OBJECT
    friend class Service<FileService>;
    FileService();

public:
    ~FileService() override;

    /// A file of at most this many bytes goes in one request; a larger one in chunks of as many.
    static constexpr qint64 kPlainMaxBytes = 5'242'880;
    static constexpr qint64 kChunkBytes = 5'242'880;
    static constexpr qint64 kDownloadConnectTimeoutMs = 15'000;
    static constexpr qint64 kDownloadIdleTimeoutMs = 30 * 60'000;
    static constexpr qint64 kPlainDownloadTimeoutMs = 120'000;
    /// The task error of a transfer the user cancelled.
    static inline const QString kCancelledError = QStringLiteral("cancelled");

    using Uploader = std::function<QCoro::Task<std::optional<QString>>(UploadRequest)>;

    /// The file hash, or none when the upload did not get through; recorded as an upload task.
    /// Never throws.
    static QCoro::Task<std::optional<QString>> uploadFile(UploadRequest request);
    /// Replaces the uploader (tests script it); an empty one puts back the built-in.
    static void setUploader(Uploader uploader);

    /// An upload without task and without session; never throws.
    QCoro::Task<std::optional<QString>> uploadBytes(QByteArray bytes, QString fileName, QString password, qint64 uid,
                                                    UploadProgress progress = {});
    /// The size switch: plain up to kPlainMaxBytes, else chunked. A path keeps a resumable
    /// session. Throws what its steps throw.
    QCoro::Task<std::optional<QString>> upload(UploadSource source, QString fileName, QString sessionPath,
                                               UploadProgress progress, QString password, qint64 uid,
                                               HttpAbort abort = {});
    QCoro::Task<std::optional<QString>> uploadChunked(UploadSource source, QString fileName, QString sessionPath,
                                                      UploadProgress progress, QString password, qint64 uid,
                                                      HttpAbort abort = {});

    /// Streams url into savePath as a download task: the bytes go to a private ".part" file beside
    /// it, which takes the name only once complete. The saved path (none on failure) and the task
    /// id. Never throws.
    QCoro::Task<std::pair<std::optional<QString>, QString>> downloadFile(QString fileName, QString savePath,
                                                                         FileTaskManager &tasks, QString url);
    /// Asks where to save through the system save dialog, then downloads there: tracked with a
    /// task manager, else one plain GET (whose failures other than a status reach the caller).
    QCoro::Task<FileDownloadResult> downloadToChosenLocation(QString url, QString fileName,
                                                             FileTaskManager *tasks = nullptr);

    /// Ends a running upload or download: its task fails with kCancelledError; a download leaves
    /// no file, an upload keeps its session. False when no such transfer runs.
    bool cancel(const QString &taskId);

    /// The download client, made anew when the address override changed since it was made.
    [[nodiscard]] HttpClient &httpClient() { return *client(); }

signals:
    /// A path's upload ended or a transfer was cancelled: waiting uploads look again.
    void transfersChanged();

private:
    struct Running {
        HttpAbort abort;
        HttpStream *stream = nullptr; // a download's, while it reads
        bool cancelled = false;
    };
    QCoro::Task<std::optional<QString>> builtInUpload(UploadRequest request);
    std::shared_ptr<Running> track(const QString &taskId);
    void untrack(const QString &taskId);

    std::shared_ptr<HttpClient> client();

    // Shared, so a download keeps the client it started on when a new override replaces it.
    std::shared_ptr<HttpClient> m_http;
    QHash<QString, std::shared_ptr<Running>> m_running;
    QSet<QString> m_busyPaths;
};

} // namespace pm
