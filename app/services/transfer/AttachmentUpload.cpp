// SPDX-License-Identifier: GPL-3.0-or-later
#include "AttachmentUpload.h"

#include "AttachmentFiles.h"
#include "FileNames.h"
#include "FileService.h"
#include "ImageCompression.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/MimeTable.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <QPointer>

#include <cmath>
#include <utility>

namespace pm {

namespace {

// Each row is a key, then the English, Simplified Chinese and Traditional Chinese text.
// fileTooLargeText fills %1, so a translation has to keep it.
const LocalizedText kTexts[] = {
    {"fileTooLarge", "File too large, max %1 MB", "文件过大，最大支持 %1 MB", "檔案過大，最大支援 %1 MB"},
    {"uploadFailed", "Attachment upload failed", "附件上传失败", "附件上傳未成"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }

/// Who uploads: none while signed out.
struct Uploader {
    QString baseUrl;
    qint64 uid = 0;
    QString password;
};

// Needs both a session and a password. The result is a snapshot, so one upload uses the uid and
// password of the same moment even if the session changes while it waits.
std::optional<Uploader> signedInUploader()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<SessionContext> session = auth.sessionContext();
    const std::optional<QString> password = auth.password();
    if (!session || !password)
        return std::nullopt;
    return Uploader{session->baseUrl, session->uid, *password};
}

/// What goes to the server for one attachment: compressed bytes, the pasted bytes, or the file
/// on disk by its path (the uploader streams it).
struct Payload {
    // When set, these bytes are what is sent and path is ignored; when none, the file at path is
    // streamed.
    std::optional<QByteArray> bytes;
    QString path;
    QString fileName;
    qint64 size = 0;
};

// Compression is optional here: whenever it is not tried or gives nothing, the attachment goes up
// as it came. The attachment is taken by value because the coroutine still needs it after
// suspending.
QCoro::Task<Payload> compressed(ClipboardAttachment attachment, qint64 size)
{
    Payload out{std::nullopt, attachment.path, attachment.name, size};
    QByteArray input = attachment.bytes;
    if (attachment.onDisk()) {
        // Read into memory only what compression would take anyway.
        const bool tried = SettingsStore::instance().get(settings::imageCompressionEnabled)
            && size >= ImageCompressionService::kMinBytes && size <= ImageCompressionService::kMaxBytes;
        const std::optional<QByteArray> read = tried
            ? readRegularFile(attachment.path, ImageCompressionService::kMaxBytes)
            : std::nullopt;
        // A length other than the one measured earlier means that the file changed in between or
        // was not read whole. Such a partial image must not be compressed, so the file goes by
        // path.
        if (!read || read->size() != size)
            co_return out;
        input = *read;
    } else {
        // Set before compressing, so pasted data is still sent when no smaller image comes back.
        out.bytes = attachment.bytes;
    }
    QCoro::Task<std::optional<CompressedImage>> work = ImageCompressionService::instance().compressForUpload(
        input, attachment.name);
    const std::optional<CompressedImage> smaller = co_await std::move(work);
    // Name and size change together with the bytes, and the empty path keeps the original file
    // from being used.
    if (smaller)
        out = Payload{smaller->bytes, QString(), smaller->fileName, smaller->bytes.size()};
    co_return out;
}

} // namespace

QCoro::Task<std::optional<qint64>> maxUploadSize(QString baseUrl)
{
    std::shared_ptr<const ServerInfo> info = PmApiClient::instance().serverInfo();
    if (!info) {
        QCoro::Task<std::optional<ServerInfo>> fetching = api::fetchServerInfo(baseUrl);
        const std::optional<ServerInfo> fetched = co_await std::move(fetching);
        if (!fetched)
            co_return std::nullopt; // unreachable: no limit this time, and the next call asks again
        info = std::make_shared<const ServerInfo>(*fetched);
    }
    // -1 says "no limit"; any other negative is no usable limit either.
    if (!info->max_file_size || *info->max_file_size < 0)
        co_return std::nullopt;
    co_return std::optional<qint64>(*info->max_file_size);
}

QString fileTooLargeText(qint64 limit)
{
    // For example, 10485760 bytes give 10, and 1572864 bytes (1.5 MiB) give 2.
    return text("fileTooLarge").arg(std::llround(double(limit) / 1048576.0)); // llround: halves away from zero
}

AttachmentUploader::AttachmentUploader(AttachmentUploadCallbacks callbacks, QObject *parent)
    : QObject(parent), m_callbacks(std::move(callbacks))
{}

void AttachmentUploader::batchStarted()
{
    // Only the step from 0 to 1 is reported, so a second batch beside a running one does not
    // announce itself again.
    if (m_runningBatches++ == 0 && m_callbacks.uploadingChanged)
        m_callbacks.uploadingChanged(true);
}

void AttachmentUploader::batchEnded()
{
    // Two pastes run side by side: busy until the last of them ends.
    if (--m_runningBatches == 0 && m_callbacks.uploadingChanged)
        m_callbacks.uploadingChanged(false);
}

void AttachmentUploader::fail(const QString &message, const UploadTarget &target) const
{
    if (m_callbacks.failed)
        m_callbacks.failed(message, target);
}

// Files go one after another, each through limit check, compression and upload, which keeps the
// reports in list order. A refused or failed file is reported and the loop moves on; only a lost
// composer, a lost session or an exception ends the batch early.
QCoro::Task<void> AttachmentUploader::uploadAttachments(QList<ClipboardAttachment> attachments)
{
    if (!signedInUploader() || attachments.isEmpty())
        co_return;
    // Becomes null when this object is destroyed. Every co_await below can outlive it, so self is
    // tested after each one before a member is touched.
    QPointer self(this);
    batchStarted();
    UploadTarget target; // of the file under way, for a failure after it started
    try {
        for (const ClipboardAttachment &attachment : std::as_const(attachments)) {
            // Clears the previous file's target, so a failure before this file has started names
            // no message.
            target = {};
            // Read again for each file, so signing out during a batch stops it before the next
            // file.
            const std::optional<Uploader> who = signedInUploader();
            if (!self || !who)
                break; // the composer went or the session ended: nothing more starts
            QCoro::Task<std::optional<qint64>> asking = maxUploadSize(who->baseUrl);
            const std::optional<qint64> limit = co_await std::move(asking);
            if (!self)
                break;
            // A file on disk by stat, before any byte of it is read; only regular files go.
            const std::optional<qint64> size = attachment.onDisk() ? regularFileSize(attachment.path)
                                                                   : std::optional<qint64>(attachment.bytes.size());
            if (!size) {
                appLogger().warning(QStringLiteral("AttachmentUploader: not a readable file: ") + attachment.path);
                fail(text("uploadFailed"));
                continue;
            }
            // A file exactly at the limit passes, and without a limit every size does. The size is
            // the one before compression, so a large image is refused even if compressing would
            // have brought it under.
            if (limit && *size > *limit) {
                fail(fileTooLargeText(*limit));
                continue;
            }
            QCoro::Task<Payload> preparing = compressed(attachment, *size);
            const Payload payload = co_await std::move(preparing);
            if (!self)
                break;
            // Compression may have supplied a new name, so the final one is sanitized here; the
            // callbacks, the upload and the resulting attachment all use it.
            const QString fileName = sanitizeFileName(payload.fileName).value_or(ClipboardAttachmentService::kUnnamed);
            // The callback runs before the upload because its target supplies the clientMid and
            // roomKey of the request. With neither callback set, both stay empty.
            if (m_callbacks.startingUpload)
                target = m_callbacks.startingUpload(ClipboardAttachment{fileName, payload.size,
                                                                        payload.bytes.value_or(QByteArray()),
                                                                        payload.bytes ? QString() : payload.path});
            else if (m_callbacks.starting)
                target = m_callbacks.starting(fileName, payload.size);
            QCoro::Task<std::optional<QString>> uploading = FileService::uploadFile(UploadRequest{
                .bytes = payload.bytes,
                .clientMid = target.clientMid,
                .fileName = fileName,
                .path = payload.bytes ? QString() : payload.path,
                .password = who->password,
                .roomKey = target.roomKey,
                .uid = who->uid,
            });
            const std::optional<QString> hash = co_await std::move(uploading);
            if (!self)
                break;
            if (!hash || hash->isEmpty()) {
                // The exchange empties target before the callback runs, so if that callback
                // throws, the catch below does not report the same message a second time.
                fail(text("uploadFailed"), std::exchange(target, {}));
                continue;
            }
            FileAttachmentInfo file;
            file.fileHash = *hash;
            file.fileName = fileName;
            // The size and type describe what was sent: for a compressed image, the smaller size
            // and the type of its new name.
            file.fileSize = payload.size;
            file.mimeType = mimeTypeForFileName(fileName);
            const UploadTarget done = std::exchange(target, {}); // settled: a later failure is not this file's
            if (m_callbacks.uploaded)
                m_callbacks.uploaded(file, done);
        }
    } catch (...) {
        // Whatever broke ends the batch; the files after it are not sent.
        appLogger().error(QStringLiteral("AttachmentUploader.uploadAttachments failed"), currentFailureText());
        if (self)
            fail(text("uploadFailed"), target);
    }
    // The loop is left by break, not co_return, so a started batch reaches this point and the
    // count taken by batchStarted is given back.
    if (self)
        batchEnded();
}

QCoro::Task<void> AttachmentUploader::handleClipboardPaste()
{
    QPointer self(this);
    const ClipboardAttachmentService &clipboard = ClipboardAttachmentService::instance();
    QCoro::Task<QList<ClipboardAttachment>> reading = clipboard.readFiles();
    QList<ClipboardAttachment> files = co_await std::move(reading);
    if (!self)
        co_return;
    if (!files.isEmpty()) {
        QCoro::Task<void> uploading = uploadAttachments(std::move(files));
        // Nothing of this object is used after the wait, so self needs no further test;
        // uploadAttachments guards itself.
        co_await std::move(uploading);
        co_return;
    }
    QCoro::Task<std::optional<QString>> readingText = clipboard.readText();
    const std::optional<QString> pasted = co_await std::move(readingText);
    // Empty text is not passed on, so such a paste leaves the field and its selection alone.
    if (!self || !pasted || pasted->isEmpty() || !m_callbacks.pasteText)
        co_return;
    m_callbacks.pasteText(*pasted);
}

PastedText pasteIntoSelection(const QString &text, int start, int end, const QString &pasted)
{
    const int length = int(text.size());
    if (start < 0 || end < 0)
        start = end = length;
    // Bounds past the end are clamped and a backward selection is swapped. In "hello", both 1 to 3
    // and 3 to 1 with "XY" pasted give "hXYlo" and the caret at 3.
    start = std::min(start, length);
    end = std::min(end, length);
    if (start > end)
        std::swap(start, end);
    return PastedText{text.left(start) + pasted + text.mid(end), start + int(pasted.size())};
}

bool isAttachmentPasteKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifiers, such as the keypad flag, do not affect the answer.
    return key == Qt::Key_V && (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        && !(modifiers & (Qt::ShiftModifier | Qt::AltModifier));
}

} // namespace pm
