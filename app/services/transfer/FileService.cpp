// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileService.h"

#include "FileNames.h"
#include "FileTaskManager.h"
#include "UploadApi.h"
#include "UploadSession.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/ClientIdentity.h"
#include "services/api/PmApiClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>

#include <QCoro/QCoroSignal>

#include <cstdio>
#include <unistd.h>

namespace pm {

namespace {

// Moves files to and from the server and records the tracked transfers in FileTaskManager. An
// upload goes through the replaceable uploader held here or through builtInUpload, which hands the
// source to upload and, for large ones, to uploadChunked with its resumable session. Downloads
// stream into a temporary file that is renamed over the target at the end. Tracked transfers share
// a Running record with cancel(), which stops them through its abort handle and stream, and
// transfersChanged wakes uploads that wait for the same path.
FileService::Uploader &uploader()
{
    static FileService::Uploader current;
    return current;
}

// Rounds up, so a short last chunk counts: two chunks and one byte give 3, and a length of 0 gives
// 0.
qint64 chunkCount(qint64 length) { return (length + FileService::kChunkBytes - 1) / FileService::kChunkBytes; }

// A cancel shows as the abort of the request in flight, or between two steps as this.
void throwIfCancelled(const HttpAbort &abort)
{
    if (abort.isAborted())
        throw RequestAborted("cancelled");
}

// The cancelled flag wins over the exception, since an aborted request can surface as some other
// network failure.
QString failureText(std::exception_ptr failure, bool cancelled)
{
    return cancelled ? FileService::kCancelledError : describeFailure(failure);
}

} // namespace

FileService::FileService() = default;

namespace {

// Two absent overrides are equal; an absent and a present one are not.
bool sameOverride(const std::optional<AppHttpOverrides> &a, const std::optional<AppHttpOverrides> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->mode == b->mode && a->domains == b->domains && a->entry == b->entry;
}

} // namespace

// Callers hold the shared pointer for the whole transfer, so replacing m_http here does not
// destroy a client that a running download still uses.
std::shared_ptr<HttpClient> FileService::client()
{
    // A client keeps the override it was made under; the settings may have changed it since.
    if (!m_http || !sameOverride(m_http->overrides(), AppHttpOverrides::current()))
        m_http = ClientIdentity::serverClient(HttpClient::Timeouts{kDownloadConnectTimeoutMs, kDownloadIdleTimeoutMs});
    return m_http;
}

FileService::~FileService() = default;

// --- Uploads ---------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> FileService::uploadFile(UploadRequest request)
{
    // A copy, so a test replacing the uploader mid-upload does not pull it from under us.
    const Uploader run = uploader();
    if (run) {
        QCoro::Task<std::optional<QString>> upload = run(std::move(request));
        co_return co_await std::move(upload);
    }
    QCoro::Task<std::optional<QString>> upload = instance().builtInUpload(std::move(request));
    co_return co_await std::move(upload);
}

void FileService::setUploader(Uploader next) { uploader() = std::move(next); }

// The record is shared between the map and the transfer's coroutine, which goes on reading
// cancelled and abort after untrack has removed the entry.
std::shared_ptr<FileService::Running> FileService::track(const QString &taskId)
{
    auto running = std::make_shared<Running>();
    m_running.insert(taskId, running);
    return running;
}

void FileService::untrack(const QString &taskId) { m_running.remove(taskId); }

bool FileService::cancel(const QString &taskId)
{
    const auto it = m_running.constFind(taskId);
    if (it == m_running.constEnd())
        return false;
    // A copy rather than the iterator: the record stays alive and reachable even if its entry
    // leaves the map during the calls below.
    const std::shared_ptr<Running> running = *it;
    // Set before the abort, so that whatever error the abort causes is already reported as a
    // cancel.
    running->cancelled = true;
    running->abort.abort();
    if (running->stream)
        running->stream->close();
    // Wakes an upload that is still waiting for its path; it then sees its abort and gives up. The
    // entry stays in the map until the transfer itself untracks it.
    emit transfersChanged();
    return true;
}

QCoro::Task<std::optional<QString>> FileService::builtInUpload(UploadRequest request)
{
    FileTaskManager &tasks = FileTaskManager::instance();
    std::optional<UploadSource> source;
    std::exception_ptr failure;
    try {
        source = request.bytes ? UploadSource::ofBytes(*request.bytes) : UploadSource::ofFile(request.path);
    } catch (...) {
        // Kept rather than thrown on, so a source that cannot be opened still shows up as a task,
        // with length 0 and then failed.
        failure = std::current_exception();
    }
    const qint64 length = source ? source->size() : 0;
    FileTask task;
    task.id = newTransferTaskId(FileTaskType::upload);
    task.type = FileTaskType::upload;
    task.fileName = request.fileName;
    task.totalBytes = length;
    task.messageId = request.clientMid;
    task.roomKey = request.roomKey;
    task.createdAt = nowUs();
    const QString id = tasks.addTask(task);
    const std::shared_ptr<Running> running = track(id);
    // The service may be destroyed while this coroutine is suspended, so members are reached only
    // through self after an await.
    QPointer<FileService> self(this);
    auto onProgress = request.onProgress;
    // Captures by value and goes through the task manager's instance, so it depends neither on
    // this service nor on the request.
    UploadProgress progress = [id, length, onProgress](qint64 sent) {
        FileTaskManager::instance().updateTask(id, FileTaskStatus::transferring, {.transferredBytes = sent});
        if (onProgress)
            onProgress(sent, length);
    };

    const QString path = request.path;
    bool holdsPath = false;
    std::optional<QString> hash;
    if (!failure) {
        try {
            // Two uploads of one file would write one session; the second waits for the first.
            while (!path.isEmpty() && self && self->m_busyPaths.contains(path)) {
                throwIfCancelled(running->abort);
                // One signal can wake several waiters, hence the loop: the first to resume takes
                // the path and the others find it busy again. Nothing suspends between the last
                // check and the insert below, so two uploads cannot both take it.
                co_await qCoro(self.data(), &FileService::transfersChanged);
            }
            throwIfCancelled(running->abort);
            if (self && !path.isEmpty()) {
                self->m_busyPaths.insert(path);
                holdsPath = true;
            }
            // source is moved away here; the code below uses the length read earlier.
            QCoro::Task<std::optional<QString>> uploading = upload(std::move(*source), request.fileName, path, progress,
                                                                   request.password, request.uid, running->abort);
            hash = co_await std::move(uploading);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (self) {
        // A waiter cancelled before its turn never held the path and must not release it for the
        // upload that does.
        if (holdsPath)
            self->m_busyPaths.remove(path);
        self->untrack(id);
        // Emitted only after the path is released, otherwise the waiters would wake, find it still
        // busy and go back to sleep.
        emit self->transfersChanged();
    }
    if (failure) {
        const QString text = failureText(failure, running->cancelled);
        // A cancel is not logged as an error, but its task still ends as failed, with
        // kCancelledError as its text.
        if (!running->cancelled)
            appLogger().error(QStringLiteral("FileService.uploadFile failed"), text);
        FileTaskManager::instance().updateTask(id, FileTaskStatus::failed, {.error = text});
        co_return std::nullopt;
    }
    // No exception, yet no hash either: the request gave no reply, or the reply held no hash.
    if (!hash) {
        FileTaskManager::instance().updateTask(id, FileTaskStatus::failed, {.error = QStringLiteral("upload_failed")});
        co_return std::nullopt;
    }
    FileTaskManager::instance().updateTask(id, FileTaskStatus::completed, {.transferredBytes = length, .hash = *hash});
    co_return hash;
}

QCoro::Task<std::optional<QString>> FileService::uploadBytes(QByteArray bytes, QString fileName, QString password,
                                                             qint64 uid, UploadProgress progress)
{
    // This route adds no task and tracks nothing, so cancel() cannot reach it, and without a
    // session path an interrupted upload starts over.
    std::exception_ptr failure;
    try {
        // upload calls progress without testing it, so an empty callback is replaced by one that
        // does nothing.
        UploadProgress report = progress ? progress : UploadProgress([](qint64) {});
        QCoro::Task<std::optional<QString>> uploading = upload(UploadSource::ofBytes(std::move(bytes)), fileName,
                                                               QString(), report, password, uid);
        co_return co_await std::move(uploading);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("FileService.uploadBytes failed"), describeFailure(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FileService::upload(UploadSource source, QString fileName, QString sessionPath,
                                                        UploadProgress progress, QString password, qint64 uid,
                                                        HttpAbort abort)
{
    const qint64 length = source.size();
    // A source of exactly kPlainMaxBytes still goes as one request; one byte more is sent in
    // chunks.
    if (length > kPlainMaxBytes) {
        QCoro::Task<std::optional<QString>> chunked = uploadChunked(std::move(source), fileName, sessionPath, progress,
                                                                    password, uid, abort);
        co_return co_await std::move(chunked);
    }
    progress(0);
    QByteArray base64 = source.read(0, length).toBase64();
    QCoro::Task<std::optional<Json>> sending = upload::uploadFileBase64(uid, password, fileName, std::move(base64),
                                                                        abort);
    const std::optional<Json> reply = co_await std::move(sending);
    progress(length);
    if (!reply)
        co_return std::nullopt;
    co_return upload::replyText(*reply, "hash");
}

QCoro::Task<std::optional<QString>> FileService::uploadChunked(UploadSource source, QString fileName,
                                                               QString sessionPath, UploadProgress progress,
                                                               QString password, qint64 uid, HttpAbort abort)
{
    const qint64 length = source.size();
    const qint64 count = chunkCount(length);
    // The hash of the whole content comes first because everything after depends on it: the
    // instant upload asks by it, a stored session is matched against it and each chunk is sent
    // with it.
    const QString hash = co_await source.sha256Hex();
    throwIfCancelled(abort);

    QCoro::Task<std::optional<Json>> asking = upload::instantUpload(uid, password, fileName, hash);
    const std::optional<Json> instant = co_await std::move(asking);
    if (instant) {
        const Json *flag = json::member(*instant, "instant");
        // Only a JSON true counts. A string, a number or a missing member leads to the ordinary
        // upload.
        if (flag && flag->is_boolean() && flag->get<bool>()) {
            std::optional<QString> known = upload::replyText(*instant, "file_hash");
            if (!known)
                known = upload::replyText(*instant, "hash");
            // A positive flag without a hash is no use to the caller, so the chunks are sent after
            // all.
            if (known) {
                clearUploadSession(sessionPath);
                progress(length);
                co_return known;
            }
        }
    }
    // instantUpload is given no abort handle, so a cancel made while it ran takes effect only
    // here. An instant hit has already returned by then.
    throwIfCancelled(abort);

    // A stored session counts only for the very file now at that path, and only while it still
    // has a chunk to send: one that has them all but never got a hash would only fail again.
    std::optional<ChunkedUploadSession> session = sessionPath.isEmpty() ? std::nullopt : loadUploadSession(sessionPath);
    // The chunk size must match too, since a stored index stands for an offset only at the size it
    // was cut with. The hash catches a file that was edited but kept its length.
    if (session
        && (session->fileSize != length || session->expectedHash != hash || session->chunkSize != kChunkBytes
            || session->totalChunks != count || session->sessionId.isEmpty()
            || qint64(session->uploadedChunks.size()) >= count)) {
        clearUploadSession(sessionPath);
        session.reset();
    }
    // Without a session the first chunk goes out with no id, and the server's reply supplies it.
    std::optional<QString> fileId = session ? std::optional(session->sessionId) : std::nullopt;
    std::set<qint64> uploaded;
    if (session) {
        for (qint64 c : session->uploadedChunks) {
            // Indices outside 0..count-1 are dropped, because the size of this set is what
            // progress is computed from.
            if (c >= 0 && c < count)
                uploaded.insert(c);
        }
    }
    // The expiry is fixed when the session is first made, whatever the later chunks do.
    const qint64 createdAt = session ? session->createdAtMs : nowMs();
    const qint64 expiresAt = session ? session->expiresAtMs : createdAt + ChunkedUploadSession::kLifetimeMs;
    // Captures by reference, so each call stores the id and chunk set as they are then. There is
    // nothing to store for an upload without a path, or before the server has given an id.
    auto save = [&] {
        if (sessionPath.isEmpty() || !fileId)
            return;
        ChunkedUploadSession s;
        s.sessionId = *fileId;
        s.filePath = sessionPath;
        s.fileName = fileName;
        s.fileSize = length;
        s.chunkSize = kChunkBytes;
        s.totalChunks = count;
        s.uploadedChunks = uploaded;
        s.expectedHash = hash;
        s.createdAtMs = createdAt;
        s.expiresAtMs = expiresAt;
        saveUploadSession(s);
    };
    // Every finished chunk counts as a full one, so the sum can pass the end: 3 chunks of a file
    // 2.5 chunks long would give 3, and the minimum brings it back to 2.5.
    qint64 base = std::min<qint64>(qint64(uploaded.size()) * kChunkBytes, length);

    for (qint64 j = 0; j < count; ++j) {
        if (uploaded.count(j))
            continue;
        throwIfCancelled(abort);
        const qint64 offset = j * kChunkBytes;
        // The last chunk is shorter unless the length divides evenly: for 2.5 chunks, index 2
        // gives min(2.5, 3) - 2, half a chunk.
        const qint64 chunkLength = std::min(length, offset + kChunkBytes) - offset;
        QByteArray base64 = source.read(offset, chunkLength).toBase64();
        // sent and total measure the request, which carries base64 and is larger than the chunk,
        // so only their ratio is used. With two chunks done and half of a full third one sent,
        // this reports 2.5 chunks. A total below 1 gives no ratio and stays at base.
        HttpSendProgress inChunk = [&progress, base, chunkLength, length](qint64 sent, qint64 total) {
            double value = double(base);
            if (total >= 1)
                value += double(sent) / double(total) * double(chunkLength);
            progress(std::clamp<qint64>(qint64(value), 0, length));
        };
        QCoro::Task<std::optional<Json>> sending = upload::uploadChunk(std::move(base64), j, count, hash, fileId,
                                                                       fileName, inChunk, password, uid, abort);
        const std::optional<Json> reply = co_await std::move(sending);
        // The failed chunk is not in the set yet, so a later upload from the same path sends it
        // again and skips those already done. An exception skips this save and leaves the session
        // as last stored.
        if (!reply) {
            save();
            co_return std::nullopt;
        }
        // A reply without an id keeps the one already known.
        if (std::optional<QString> id = upload::replyText(*reply, "file_id"))
            fileId = std::move(id);
        uploaded.insert(j);
        base = std::min<qint64>(qint64(uploaded.size()) * kChunkBytes, length);
        progress(base);
        // Chunks go in ascending order, so the reply to the highest index is the one read for the
        // file's hash.
        if (j == count - 1) {
            std::optional<QString> done = upload::replyText(*reply, "file_hash");
            if (!done)
                done = upload::replyText(*reply, "hash");
            // Without a hash the session would only make the next try send nothing and fail again.
            clearUploadSession(sessionPath);
            co_return done;
        }
        // Stored after each chunk, so an interruption costs at most the chunk in flight.
        save();
    }
    co_return std::nullopt;
}

// --- Downloads -------------------------------------------------------------------------------

QCoro::Task<std::pair<std::optional<QString>, QString>> FileService::downloadFile(QString fileName, QString savePath,
                                                                                  FileTaskManager &tasks, QString url)
{
    FileTask task;
    task.id = newTransferTaskId(FileTaskType::download);
    task.type = FileTaskType::download;
    task.fileName = fileName;
    // Stays -1 throughout, as no content length is read here; progress reports only the bytes
    // received.
    task.totalBytes = -1;
    task.createdAt = nowUs();
    const QString id = tasks.addTask(task);
    const std::shared_ptr<Running> running = track(id);
    QPointer<FileService> self(this);
    // The manager belongs to the caller and may be gone before the transfer ends; updates are then
    // dropped.
    QPointer<FileTaskManager> manager(&tasks);
    auto update = [manager, id](FileTaskStatus status, const FileTaskUpdate &changes) {
        if (manager)
            manager->updateTask(id, status, changes);
    };
    update(FileTaskStatus::transferring, {});

    QString partPath;
    std::exception_ptr failure;
    std::optional<QString> saved;
    try {
        const std::shared_ptr<HttpClient> http = client();
        QCoro::Task<std::unique_ptr<HttpStream>> opening = http->openStream(
            QByteArray("GET"), QUrl(url, QUrl::StrictMode), HttpHeaders(), QByteArray(),
            HttpClient::kDefaultStreamBufferBytes, running->abort);
        std::unique_ptr<HttpStream> stream = co_await std::move(opening);
        const int status = stream->status();
        // This exit bypasses the common cleanup below, so it fails the task and untracks it
        // itself. No temporary file exists yet.
        if (status < 200 || status > 299) {
            update(FileTaskStatus::failed, {.error = QStringLiteral("http_") + QString::number(status)});
            if (self)
                self->untrack(id);
            co_return std::pair{std::optional<QString>(), id};
        }
        // A private file beside the target, made here and nowhere else, takes the bytes; the
        // target's name appears only for a whole file.
        const QFileInfo target(savePath);
        QFile part;
        for (int attempt = 0; attempt < 8 && !part.isOpen(); ++attempt) {
            // In the target's own folder, so the final rename stays within one file system. For
            // report.pdf the name looks like .report.pdf.1f3a9c.part, and NewOnly makes the open
            // fail if it is already taken.
            partPath = target.dir().filePath(QStringLiteral(".") + target.fileName() + QLatin1Char('.')
                                             + QString::number(QRandomGenerator::global()->generate(), 16)
                                             + QStringLiteral(".part"));
            part.setFileName(partPath);
            if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                || !QFileInfo::exists(partPath))
                break; // opened, or refused for a reason another name would not mend
        }
        if (!part.isOpen()) {
            const QString why = part.errorString();
            // The file at that name was not made here, so the cleanup after the catch must not
            // delete it.
            partPath.clear();
            throw std::runtime_error("cannot write to " + target.dir().path().toStdString() + ": " + why.toStdString());
        }
        // A plain pointer that lets cancel() close the stream. It is valid only while the local
        // stream lives, so it is set back to null once reading ends, and again after a failure
        // before anything else can run.
        if (self)
            running->stream = stream.get();
        qint64 received = 0;
        for (;;) {
            QCoro::Task<QByteArray> reading = stream->read(HttpClient::kDefaultStreamBufferBytes);
            const QByteArray piece = co_await std::move(reading);
            if (piece.isEmpty())
                break;
            // A short write, such as on a full disk, counts as a failure, so a truncated file
            // never gets the target's name.
            if (part.write(piece) != piece.size())
                throw std::runtime_error("cannot write " + target.fileName().toStdString() + ": "
                                         + part.errorString().toStdString());
            received += piece.size();
            update(FileTaskStatus::transferring, {.transferredBytes = received});
        }
        running->stream = nullptr;
        // flush hands Qt's buffer to the system and fsync forces it to disk. Both must come before
        // the rename, or a power loss could leave the target's name on incomplete content.
        if (!part.flush() || ::fsync(part.handle()) != 0)
            throw std::runtime_error("cannot write " + target.fileName().toStdString() + ": "
                                     + part.errorString().toStdString());
        part.close();
        // rename() replaces a file the user chose to overwrite in one step.
        if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(savePath).constData()) != 0)
            throw std::runtime_error("cannot save " + target.fileName().toStdString());
        // The temporary name no longer exists after the rename; clearing it turns the cleanup
        // below into a no-op.
        partPath.clear();
        saved = savePath;
        update(FileTaskStatus::completed, {.transferredBytes = received, .localPath = savePath});
    } catch (...) {
        failure = std::current_exception();
    }
    running->stream = nullptr;
    // A name still set here means the transfer failed after the file was created. The file object
    // went out of scope with the try block, so it is closed by now.
    if (!partPath.isEmpty())
        QFile::remove(partPath);
    if (self)
        self->untrack(id);
    if (failure) {
        const QString text = failureText(failure, running->cancelled);
        if (!running->cancelled)
            appLogger().error(QStringLiteral("FileService.downloadFile failed"), text);
        update(FileTaskStatus::failed, {.error = text});
        co_return std::pair{std::optional<QString>(), id};
    }
    co_return std::pair{saved, id};
}

QCoro::Task<FileDownloadResult> FileService::downloadToChosenLocation(QString url, QString fileName,
                                                                      FileTaskManager *tasks)
{
    auto *dialogs = platform::channel<platform::FileSelectorChannel>(platform::names::kFileSelector);
    if (!dialogs || !dialogs->isAvailable()) {
        appLogger().warning(QStringLiteral("FileService.downloadToChosenLocation: no save dialog"),
                            dialogs ? dialogs->unavailableReason() : QString());
        co_return FileDownloadResult{FileDownloadStatus::failed, std::nullopt, std::nullopt};
    }
    platform::FileDialogOptions options;
    // Only the dialog's suggestion is sanitized; the task below keeps the name as given.
    options.suggestedName = sanitizeFileName(fileName).value_or(QStringLiteral("download"));
    QCoro::Task<std::optional<QString>> asking = dialogs->savePath(options);
    const std::optional<QString> chosen = co_await std::move(asking);
    // Closing the dialog is the only case reported as cancelled. A cancel during the transfer
    // comes back from downloadFile without a path and is reported as failed.
    if (!chosen || chosen->isEmpty())
        co_return FileDownloadResult{FileDownloadStatus::cancelled, std::nullopt, std::nullopt};
    // With a manager the download is streamed, tracked and cancellable, and its task id is
    // returned on failure too. An exception that escapes downloadFile gives failed without an id.
    if (tasks) {
        try {
            QCoro::Task<std::pair<std::optional<QString>, QString>> downloading = downloadFile(fileName, *chosen,
                                                                                               *tasks, url);
            const auto [saved, taskId] = co_await std::move(downloading);
            if (!saved)
                co_return FileDownloadResult{FileDownloadStatus::failed, std::nullopt, taskId};
            co_return FileDownloadResult{FileDownloadStatus::succeeded, saved, taskId};
        } catch (...) {
            co_return FileDownloadResult{FileDownloadStatus::failed, std::nullopt, std::nullopt};
        }
    }
    // Without a manager the whole body is held in memory under a single timeout, with no progress
    // and no id to cancel by. Exceptions from the request or the write reach the caller here,
    // unlike in the branch above.
    const std::shared_ptr<HttpClient> http = client();
    QCoro::Task<HttpResponse> getting = http->send(QByteArray("GET"), QUrl(url, QUrl::StrictMode), HttpHeaders(),
                                                   QByteArray(), kPlainDownloadTimeoutMs);
    const HttpResponse response = co_await std::move(getting);
    if (response.status < 200 || response.status > 299)
        co_return FileDownloadResult{FileDownloadStatus::failed, std::nullopt, std::nullopt};
    // Written beside the target and renamed over it once whole, so a failed write leaves nothing half done.
    QSaveFile out(*chosen);
    if (!out.open(QIODevice::WriteOnly) || out.write(response.body) != response.body.size() || !out.commit())
        throw std::runtime_error("cannot write " + QFileInfo(*chosen).fileName().toStdString() + ": "
                                 + out.errorString().toStdString());
    co_return FileDownloadResult{FileDownloadStatus::succeeded, *chosen, std::nullopt};
}

} // namespace pm
