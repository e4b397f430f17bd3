// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerPackEditorState.h"

#include "StickerScreenTexts.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/l10n/L10n.h"
#include "services/stickers/StickerApi.h"
#include "services/stickers/StickerEditing.h"
#include "services/stickers/StickerLoading.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace pm {

namespace {
// Edits one sticker pack: adding, deleting and reordering its stickers, and deleting the pack
// itself. Adding takes two steps: pickFile reads an image into m_picked and asks for a code, then
// addPicked uploads the file and creates the sticker under that code. Additions and deletions are
// shown by reloading the pack, while a move is shown at once and saved afterwards. Every new
// record passes through setPackRecord, which counts it in m_packsShown so that addPicked can tell
// whether its reload was applied. The list holds the extensions offered in the file dialog.
const QStringList kStickerExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("svg"),
                                     QStringLiteral("tgs")};

void tell(const char *key) { SnackbarService::instance().show(stickerEditingText(key)); }

/// The file's bytes, read on a worker only up to the limit; none when it cannot be read or has
/// grown past the limit since its size was read.
std::optional<QByteArray> readLimited(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed is requested to detect a larger file: with a limit of 100, a file
    // of 100 bytes passes, while 101 bytes read mean it is too large.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
} // namespace

StickerPackEditorState::StickerPackEditorState(QObject *parent) : QObject(parent), m_stickers(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        // countText is translated but notified by packChanged, so the pack signal is needed on a
        // language change as well.
        emit packChanged();
    });
}

StickerPackEditorState::~StickerPackEditorState() { m_disposed = true; }

QVariantMap StickerPackEditorState::pack() const { return json::toVariant(m_pack.toJson()).toMap(); }

void StickerPackEditorState::setPack(const QVariantMap &pack)
{
    // A map that does not parse as a pack is ignored and the current pack stays.
    const std::optional<StickerPack> record = StickerPack::fromJson(json::fromVariant(pack));
    if (record)
        setPackRecord(*record);
}

void StickerPackEditorState::setPackRecord(const StickerPack &pack)
{
    m_pack = pack;
    // Counted even when the new record equals the old one, since the count tells that a record was
    // applied, not that it differed. Local moves count as well.
    ++m_packsShown;
    showStickers();
    emit packChanged();
}

QString StickerPackEditorState::countText() const { return stickerCountText(int(m_pack.stickers.size())); }

QVariantMap StickerPackEditorState::texts() const { return stickerEditingTexts(); }

bool StickerPackEditorState::isValidSlug(const QString &slug) const { return isValidStickerSlug(slug.trimmed()); }

bool StickerPackEditorState::isValidPrefix(const QString &prefix) const
{
    return isValidStickerPrefix(prefix.trimmed());
}

void StickerPackEditorState::addSticker()
{
    if (!m_disposed && !m_busy)
        runDetached(pickFile(), QStringLiteral("StickerPackEditor.addSticker"));
}

void StickerPackEditorState::submitCode(const QString &code)
{
    if (m_disposed)
        return;
    // An empty code is passed on too: addPicked takes the file out of m_picked before it looks at
    // the code, which is how the file gets dropped.
    runDetached(addPicked(code.trimmed()), QStringLiteral("StickerPackEditor.addSticker"));
}

void StickerPackEditorState::cancelAdd() { m_picked.reset(); }

void StickerPackEditorState::deleteSticker(const QString &stickerId)
{
    if (!m_disposed)
        runDetached(deleteStickerNow(stickerId), QStringLiteral("StickerPackEditor.deleteSticker"));
}

void StickerPackEditorState::reorderStickers(int oldIndex, int newIndex)
{
    if (m_disposed)
        return;
    // An unchanged order returns below without a request and without making a running reload
    // stale.
    const QList<Sticker> moved = movedEntry(m_pack.stickers, oldIndex, newIndex);
    if (moved == m_pack.stickers)
        return;
    // Marks reloads already under way as overtaken, so that an answer with the old order cannot
    // undo the move on screen.
    m_moves.moved();
    StickerPack next = m_pack;
    next.stickers = moved;
    // Shows the new order before the server has confirmed it; saveOrder reloads the pack if the
    // save is refused.
    setPackRecord(next);
    QStringList ids;
    for (const Sticker &s : moved)
        ids.append(s.id);
    runDetached(saveOrder(ids), QStringLiteral("StickerPackEditor.reorderStickers"));
}

void StickerPackEditorState::reloadPack()
{
    if (!m_disposed)
        runDetached(reloadNow(), QStringLiteral("StickerPackEditor.reloadPack"));
}

void StickerPackEditorState::deletePack()
{
    if (!m_disposed)
        runDetached(deletePackNow(true), QStringLiteral("StickerPackEditor.deletePack"));
}

void StickerPackEditorState::dispose()
{
    m_disposed = true;
    // Frees the bytes of a file still waiting for its code.
    m_picked.reset();
}

QCoro::Task<void> StickerPackEditorState::pickFile()
{
    if (!stickerCredentials())
        co_return;
    auto *picker = platform::channel<platform::FilePickerChannel>(platform::names::kFilePicker);
    if (!picker || !picker->isAvailable()) {
        appLogger().warning(QStringLiteral("StickerPackEditor: no file dialog"),
                            picker ? picker->unavailableReason() : QStringLiteral("not registered"));
        co_return;
    }
    platform::FilePickOptions options;
    options.type = platform::PickType::Custom;
    options.extensions = kStickerExtensions;
    options.withData = false; // the size is checked before anything is read
    QPointer self(this);
    QCoro::Task<std::optional<QList<platform::PickedFile>>> asking = picker->pickFiles(options);
    const std::optional<QList<platform::PickedFile>> picked = co_await std::move(asking);
    // No result and an empty selection both end the add without a message.
    if (!self || m_disposed || !picked || picked->isEmpty())
        co_return;
    const platform::PickedFile file = picked->first();
    const QString base = co_await stickerBaseUrl();
    const qint64 limit = co_await maxStickerSize(base);
    if (!self || m_disposed)
        co_return;
    // A file with a path is measured on disk; the size reported by the picker counts only when
    // there is no path.
    const qint64 size = file.path.isEmpty() ? file.size : QFileInfo(file.path).size();
    if (size > limit) {
        // The limit is shown in units of 1048576 bytes, rounded to the nearest whole number:
        // 5242880 gives 5, and 1572864, which is 1.5, gives 2.
        SnackbarService::instance().show(
            stickerEditingText("fileTooLarge").arg(std::llround(double(limit) / 1048576.0)));
        co_return;
    }
    std::optional<QByteArray> bytes;
    if (!file.path.isEmpty()) {
        // Reading runs on a worker thread so that a large file does not block the interface. The
        // limit is passed along because the file may grow after the size check.
        QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readLimited, file.path, limit);
        bytes = co_await reading;
    } else if (file.bytes && file.bytes->size() <= limit) {
        bytes = *file.bytes;
    }
    if (!self || m_disposed)
        co_return;
    // An empty file is reported just like one that could not be read.
    if (!bytes || bytes->isEmpty()) {
        tell("fileUnreadable");
        co_return;
    }
    const QString name = file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name;
    // The file must be stored before the signal, because a directly connected receiver may call
    // submitCode at once. A file picked earlier and still waiting is replaced.
    m_picked = PickedSticker{name, std::move(*bytes)};
    emit codeRequested(defaultStickerCode(name));
}

QCoro::Task<void> StickerPackEditorState::addPicked(QString code)
{
    // Takes the file out of the member first, so the early returns below drop it and a second
    // submit finds nothing to upload.
    std::optional<PickedSticker> picked = std::exchange(m_picked, std::nullopt);
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!picked || code.isEmpty() || !signedIn || m_busy)
        co_return;
    if (!isValidStickerSlug(code))
        co_return; // a code no message could carry
    // Set after the checks, so the returns above need not clear it. From here on, each way out on
    // a live page must reset it, or addSticker would refuse every later call.
    setBusy(true);
    QPointer self(this);
    // The pack id and the known sticker ids are copied now, because the page may show another
    // record, or be gone, once the waits are over.
    const QString packId = m_pack.id;
    QSet<QString> before;
    for (const Sticker &s : std::as_const(m_pack.stickers))
        before.insert(s.id);
    bool added = false;
    try {
        // Encoding runs on a worker with its own copy of the byte array. Base64 turns every 3
        // bytes into 4 characters, all of them ASCII, so fromLatin1 loses nothing.
        QFuture<QString> encoding = QtConcurrent::run(
            [bytes = picked->bytes] { return QString::fromLatin1(bytes.toBase64()); });
        const QString base64 = co_await encoding;
        const std::optional<Json> uploaded = co_await api::uploadStickerFile(signedIn->uid, signedIn->password,
                                                                             picked->fileName, base64);
        const std::optional<QString> hash = uploaded ? uploadedStickerHash(*uploaded) : std::nullopt;
        // This step uses locals alone, so the sticker is still created when the page was closed
        // during the upload. Without a hash it is skipped and the add counts as failed.
        if (hash) {
            (void)co_await api::createSticker(signedIn->uid, signedIn->password, *hash, packId, code);
        }
        if (self && !m_disposed) {
            // If the count is 3 here and 4 after the reload, a new record was applied and the
            // sticker must be in it. If it is still 3, the hash alone decides.
            const quint64 shown = m_packsShown;
            co_await reloadNow();
            // The server's reply promises no shape: the reloaded pack tells whether the sticker is
            // in. Without a reload that applied, only a missing upload is known to have failed.
            if (self && !m_disposed) {
                // Both tests are needed: the code alone could match a sticker that was there
                // before, and a new id alone could belong to another addition.
                added = hash
                    && (m_packsShown == shown
                        || std::any_of(m_pack.stickers.cbegin(), m_pack.stickers.cend(),
                                       [&](const Sticker &s) { return !before.contains(s.id) && s.slug == code; }));
                if (!added)
                    tell("addStickerFailed");
            }
        }
    } catch (...) {
        // Clears the busy state before the error is passed on, so that the page can add again.
        if (self && !m_disposed)
            setBusy(false);
        throw;
    }
    if (self && !m_disposed)
        setBusy(false);
}

QCoro::Task<void> StickerPackEditorState::deleteStickerNow(QString stickerId)
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!signedIn)
        co_return;
    QPointer self(this);
    const bool deleted = co_await api::deleteSticker(signedIn->uid, signedIn->password, m_pack.id, stickerId);
    if (!self || m_disposed)
        co_return;
    // The sticker stays listed until a reload applies, so a refusal needs a message but nothing
    // has to be put back.
    if (!deleted) {
        tell("deleteStickerFailed");
        co_return;
    }
    co_await reloadNow();
}

QCoro::Task<void> StickerPackEditorState::saveOrder(QStringList stickerIds)
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!signedIn)
        co_return;
    QPointer self(this);
    bool saved = false;
    try {
        saved = co_await api::reorderStickers(signedIn->uid, signedIn->password, m_pack.id, stickerIds);
    } catch (...) {
        // A failed request counts as a refusal: saved stays false, and the user gets the same
        // message.
        appLogger().warning(QStringLiteral("StickerPackEditor.reorderStickers failed"), currentFailureText());
    }
    if (!self || m_disposed)
        co_return;
    if (!saved)
        tell("reorderFailed");
    if (m_moves.loadAfterSave(saved))
        co_await reloadNow(); // a refusal brings the server's order back
}

QCoro::Task<void> StickerPackEditorState::reloadNow()
{
    QPointer self(this);
    const quint64 ticket = m_moves.loadStarted();
    std::optional<StickerPack> fresh;
    try {
        const QString base = co_await stickerBaseUrl();
        fresh = co_await api::getStickerPack(base, m_pack.id);
    } catch (...) {
        // The guard is told that the load ended on failure too, as it is on the normal path. The
        // error then goes on to the caller, where addPicked still has to clear its busy state.
        if (self)
            (void)m_moves.loadAnswered(ticket);
        throw;
    }
    // Only the newest reload shows, and none that a later move overtook.
    if (self && m_moves.loadAnswered(ticket) && !m_disposed && fresh)
        setPackRecord(*fresh);
}

QCoro::Task<void> StickerPackEditorState::deletePackNow(bool confirm)
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!signedIn)
        co_return;
    QPointer self(this);
    // With confirm false the pack is deleted without a question.
    if (confirm) {
        AlertOptions options;
        options.tone = PellmarAlertTone::Error;
        options.icon = icons::glyph(icons::trash);
        options.title = stickerEditingText("deletePack");
        options.message = stickerEditingText("deletePackMessage");
        options.actions = {{stickerEditingText("cancel"), false, false, false},
                           {stickerEditingText("deletePack"), true, true, true}};
        QCoro::Task<QVariant> asking = AlertService::instance().showPellmarAlert(options);
        const QVariant answer = co_await std::move(asking);
        // Nothing but a true answer deletes the pack; an empty answer, for instance, leaves it
        // alone.
        if (!self || m_disposed || answer != QVariant(true))
            co_return;
    }
    const bool deleted = co_await api::deleteStickerPack(signedIn->uid, signedIn->password, m_pack.id);
    if (!self || m_disposed)
        co_return;
    // The page is asked to close through a signal; the record held here is not cleared.
    if (deleted)
        emit closeRequested();
    else
        tell("deletePackFailed");
}

void StickerPackEditorState::setBusy(bool busy)
{
    // busyChanged is emitted for real changes only.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void StickerPackEditorState::showStickers() { m_stickers.setStickers(m_pack.prefix, m_pack.stickers); }

} // namespace pm
