// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketAttachments.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/tickets/TicketApi.h"
#include "services/transfer/AttachmentUpload.h"
#include "shell/alerts/SnackbarService.h"

#include <QFileInfo>
#include <QPointer>

namespace pm {

namespace {
// Gathers the files of a ticket or reply by uploading them first and keeping one row for each
// upload that succeeded. pick() opens the dialog and passes the paths to addFiles, which sends
// them one by one through the uploader; the uploader's callback then adds the row. The count of
// rows therefore decides when the limit is reached, and m_uploading holds off further picks and
// removals meanwhile.
bool signedIn() { return api::currentTicketSigner().has_value(); }
} // namespace

// A failed upload shows its message and adds no row, so it takes up no room. The uploader is a
// child of this object, which therefore owns it.
TicketAttachments::TicketAttachments(int limit, QObject *parent)
    : QObject(parent), m_limit(limit), m_model(this),
      m_uploader(new AttachmentUploader(
          AttachmentUploadCallbacks{
              .starting = {},
              .uploaded =
                  [this](const FileAttachmentInfo &file, const UploadTarget &) {
                      m_model.appendRecords({file});
                      emit changed();
                  },
              .failed = [](const QString &message,
                           const UploadTarget &) { SnackbarService::instance().show(message, SnackbarService::Info); },
              .uploadingChanged = {},
              .pasteText = {},
          },
          this))
{}

TicketAttachments::~TicketAttachments() = default;

// In row order, which is the order in which the uploads finished.
QStringList TicketAttachments::hashes() const
{
    QStringList out;
    for (const FileAttachmentInfo &f : m_model.rows())
        out << f.fileHash;
    return out;
}

void TicketAttachments::pick() { runDetached(pickNow(), QStringLiteral("TicketAttachments.pick")); }

void TicketAttachments::remove(int row)
{
    // Besides a running upload, this turns away a row number that no longer exists.
    if (m_uploading || row < 0 || row >= count())
        return;
    m_model.removeRecord(row); // nothing goes to the server: the upload stays unreferenced there
    emit changed();
}

void TicketAttachments::clear()
{
    m_model.setRows({});
    emit changed();
}

QCoro::Task<void> TicketAttachments::pickNow()
{
    if (!signedIn() || m_uploading || full())
        co_return;
    auto *selector = platform::channel<platform::FileSelectorChannel>(platform::names::kFileSelector);
    if (!selector || !selector->isAvailable()) {
        appLogger().warning(QStringLiteral("TicketAttachments: no file dialog"),
                            selector ? selector->unavailableReason() : QStringLiteral("not registered"));
        co_return;
    }
    QPointer self(this);
    QCoro::Task<std::optional<QStringList>> asking = selector->openFiles(platform::FileDialogOptions{});
    const std::optional<QStringList> paths = co_await std::move(asking);
    // None or an empty list means that no file was chosen.
    if (!self || !paths || paths->isEmpty())
        co_return;
    // addFiles tests the sign-in and m_uploading again, since both may have changed while the
    // dialog was open.
    QCoro::Task<void> adding = self->addFiles(*paths);
    co_await std::move(adding);
}

QCoro::Task<void> TicketAttachments::addFiles(QStringList paths)
{
    if (!signedIn() || m_uploading || paths.isEmpty())
        co_return;
    QPointer self(this);
    // Set before the first wait, so a call that comes in during the upload is turned away.
    m_uploading = true;
    emit changed();
    // One file at a time, so a skipped file leaves its room to the next one.
    for (const QString &path : std::as_const(paths)) {
        // Asked anew for each file. With a limit of 3 and 2 held, paths a, b, c go like this: a
        // fails and leaves 2, b succeeds and makes 3, c isn't tried.
        if (!self || self->full() || !signedIn())
            break;
        const QFileInfo info(path);
        QCoro::Task<void> uploading = m_uploader->uploadAttachments(
            {ClipboardAttachment{info.fileName(), info.size(), {}, path}});
        co_await std::move(uploading);
    }
    // The loop also ends when the object is gone, and then no member may be touched.
    if (!self)
        co_return;
    m_uploading = false;
    emit changed();
}

} // namespace pm
