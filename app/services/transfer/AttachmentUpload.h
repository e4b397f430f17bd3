// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardAttachments.h"
#include "models/FileAttachmentInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pm {

/// The server's upload limit in bytes (max_file_size of its information), fetched once when the
/// client has none yet; none when there is no limit (-1, missing) or it cannot be learnt.
QCoro::Task<std::optional<qint64>> maxUploadSize(QString baseUrl);

/// "File too large, max N MB", N the limit in whole MiB (halves away from zero).
[[nodiscard]] QString fileTooLargeText(qint64 limit);

/// Where an upload belongs, when the caller shows it somewhere (a chat message); empty otherwise.
struct UploadTarget {
    QString roomKey;
    QString clientMid;
    friend bool operator==(const UploadTarget &, const UploadTarget &) = default;
};

/// What a composer hands the pipeline. Every call comes on the UI thread, and none after the
/// AttachmentUploader is gone. Only `uploaded` is required.
struct AttachmentUploadCallbacks {
    /// Before a file is uploaded, with the name and size it goes under; may name where it belongs.
    std::function<UploadTarget(const QString &fileName, qint64 size)> starting;
    /// Used instead of starting when set: also told what goes up (its bytes, or the file on disk by
    /// path), for a caller that keeps it to try a failed upload again.
    std::function<UploadTarget(const ClipboardAttachment &upload)> startingUpload = {};
    /// A file is on the server; in the order the files were given.
    std::function<void(const FileAttachmentInfo &file, const UploadTarget &target)> uploaded;
    /// A text for the user (a snackbar): a file over the limit, an upload that failed, a batch that broke;
    /// target is that of the file under way, if it had started.
    std::function<void(const QString &message, const UploadTarget &target)> failed;
    /// True while at least one batch runs.
    std::function<void(bool uploading)> uploadingChanged;
    /// handleClipboardPaste found text and no files: insert it at the caret (pasteIntoSelection).
    std::function<void(const QString &text)> pasteText;
};

/// Turns pasted or picked files into uploaded attachments for one composer (chat, forum, ticket).
/// Owned by the composer's state: when it goes, running batches stop at their next step and call
/// nothing more (an upload already under way finishes on its own).
class AttachmentUploader : public QObject {
    Q_OBJECT
public:
    explicit AttachmentUploader(AttachmentUploadCallbacks callbacks, QObject *parent = nullptr);

    /// Checks each file against the server's limit (by stat for files on disk, before a byte is
    /// read), compresses images, uploads, and reports each one in turn. Signed out: ignored.
    QCoro::Task<void> uploadAttachments(QList<ClipboardAttachment> attachments);
    /// The composer's paste: the clipboard's files when it holds any, else its text.
    QCoro::Task<void> handleClipboardPaste();

    [[nodiscard]] bool isUploading() const { return m_runningBatches > 0; }

private:
    void batchStarted();
    void batchEnded();
    void fail(const QString &message, const UploadTarget &target = {}) const;

    AttachmentUploadCallbacks m_callbacks;
    int m_runningBatches = 0;
};

/// A text field after a paste: its text and the collapsed caret.
struct PastedText {
    QString text;
    int caret = 0;
    friend bool operator==(const PastedText &, const PastedText &) = default;
};

/// Replaces the selection [start, end) with pasted and puts the caret after it; a negative bound
/// (no valid selection) makes both the end of the text.
[[nodiscard]] PastedText pasteIntoSelection(const QString &text, int start, int end, const QString &pasted);

/// Whether a key press is the composer's attachment paste: V with Control or Meta, and neither
/// Shift nor Alt (Ctrl+Shift+V and Ctrl+Alt+V stay the field's own).
[[nodiscard]] bool isAttachmentPasteKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace pm
