// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: sending text and files (the chat store waits for their answer),
// resends, and pasting from the clipboard.
#include "ChatDetailState.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "models/MimeTable.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsService.h"
#include "services/settings/DraftStore.h"
#include "services/transfer/AttachmentFiles.h"
#include "services/transfer/AttachmentUpload.h"
#include "services/transfer/FileService.h"
#include "services/transfer/FileType.h"
#include "shell/alerts/SnackbarService.h"

#include <QFileInfo>

namespace pm {

namespace {

QString sendFailedText() { return sendFailureText(QString()); }

/// Where a socket packet of the room goes: a group id, or a peer uid.
struct SocketTarget {
    // False means that id is a single user's uid.
    bool group = false;
    qint64 id = 0;
};

// Skips the first character of the key and reads the rest as a number: "G42" becomes group 42, and
// the same digits behind another letter become peer 42. An empty key or one with other characters
// after the first gives no target, which sends the message over HTTP.
std::optional<SocketTarget> socketTarget(const QString &roomKey)
{
    bool ok = false;
    const qint64 id = roomKey.mid(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return SocketTarget{roomKey.startsWith(u'G'), id};
}

// The text a pending attachment carries until the server's version arrives. These markers are
// fixed and not translated, unlike the labels used for copying.
QString previewText(MessageType type, const QString &fileName)
{
    switch (type) {
    case MessageType::image: return QStringLiteral("[IMAGE]");
    case MessageType::video: return QStringLiteral("[VIDEO]");
    case MessageType::audio: return QStringLiteral("[AUDIO]");
    case MessageType::file: return QStringLiteral("[FILE] ") + fileName;
    case MessageType::text:
    case MessageType::mergedForward: break;
    }
    return fileName;
}

// Builds the download address from the hash. Without a cached base address the result is just the
// path, such as "/file/get_file/abc".
QString fileUrl(const QString &fileHash)
{
    return PmApiClient::instance().cachedBaseUrl().value_or(QString()) + QStringLiteral("/file/get_file/") + fileHash;
}

// Tests that the screen object still exists and is still mounted; the order matters because self
// may be null.
bool live(const QPointer<ChatDetailState> &self) { return self && self->isMounted(); }

/// A failed message of this device that sending again can get through.
bool resendable(const ChatMessage &m)
{
    // The client mid is required because a resend goes out under the same one, and the message's
    // status is found by it.
    return m.status() == MessageStatus::failed && m.hasClientMid() && mayResendAfter(m.ackError());
}

// Must not return an empty string: the senders below use an empty error to mean that nothing was
// thrown, so an exception without a message would otherwise pass for success.
QString errorText(const std::exception &e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

// Goes by the part after the last dot, ignoring case: "Trip.JPG" is an image, "notes.tar.gz" is
// judged by "gz" and goes as a file. A name without a dot is compared whole, so a file called
// "mp3" counts as audio.
MessageType ChatDetailState::messageTypeForFileName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString ext = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    static const QSet<QString> images{"png", "jpg", "jpeg", "gif", "bmp", "svg", "tgs", "webp"};
    static const QSet<QString> videos{"mp4", "webm", "mkv", "avi", "mov", "flv", "wmv"};
    static const QSet<QString> audio{"mp3", "wav", "flac", "ogg", "aac", "m4a", "wma"};
    if (images.contains(ext))
        return MessageType::image;
    if (videos.contains(ext))
        return MessageType::video;
    if (audio.contains(ext))
        return MessageType::audio;
    return MessageType::file;
}

// --- Building blocks ----------------------------------------------------------------------------

qint64 ChatDetailState::replyQuote() const
{
    // The value -1 stands for no quote throughout the sending code. A reply target that has no mid
    // yet also gives -1, as there is nothing the server could be pointed to.
    const std::optional<ChatRoomState> state = roomState();
    if (!state || !state->replyTarget())
        return -1;
    return state->replyTarget()->mid().value_or(-1);
}

// Builds the message shown before the server has answered. It reads the current reply target, so
// callers must call it before they clear that target.
ChatMessage ChatDetailState::pendingMessage(const QString &clientMid, const QString &text, MessageType type,
                                            std::optional<MessageMedia> media, bool textSend) const
{
    ChatMessageData d;
    // The client mid doubles as the id until a server mid is known; status updates find the
    // message by it.
    d.id = clientMid;
    d.clientMid = clientMid;
    d.senderUid = ownUid();
    d.status = MessageStatus::pending;
    d.text = text;
    d.timestampMs = nowMs();
    d.isMe = true;
    d.type = type;
    d.media = std::move(media);
    d.contentType = QStringLiteral("plain");
    const std::optional<ChatRoomState> state = roomState();
    if (state && state->replyTarget()) {
        const ChatMessage &target = *state->replyTarget();
        d.quoteMid = target.mid();
        MessagePreview preview;
        preview.mid = target.mid();
        preview.senderUid = target.senderUid();
        const std::optional<UserProfile> &me = AuthState::instance().profile();
        // The name for an own message comes from the profile, and stays unset if no profile is
        // loaded.
        preview.senderName = target.isMe() ? (me ? std::optional(me->username) : std::nullopt) : target.senderName();
        preview.content = target.text();
        preview.contentType = target.type() == MessageType::file ? QStringLiteral("file") : QStringLiteral("plain");
        preview.isDeleted = textSend && target.isDeleted();
        d.quotePreview = preview;
    }
    return ChatMessage(std::move(d));
}

void ChatDetailState::markSendFailed(const QString &clientMid, const QString &code)
{
    updateMessageStatus(clientMid, MessageStatus::failed, code);
}

void ChatDetailState::showSendFailedToast()
{
    // Closing the screen also silences its toasts; the failed status itself is set separately.
    if (!m_disposed)
        SnackbarService::instance().show(sendFailedText());
}

// Records the outcome of a send wherever the message now lives. If the screen still shows the
// room, the update goes through it; if it is gone or on another room, the store is written
// directly, so the message does not stay pending.
void ChatDetailState::settleSend(const QPointer<ChatDetailState> &self, const QString &roomKey,
                                 const QString &clientMid, MessageStatus status, const std::optional<QString> &ackError,
                                 std::optional<qint64> mid)
{
    if (live(self) && self->m_roomKey == roomKey)
        self->updateMessageStatus(clientMid, status, ackError, mid);
    else
        storeMessageStatus(roomKey, clientMid, status, ackError, mid);
}

// Turns an HTTP answer into a message status. Success is recorded at once with the server's mid;
// the other outcomes are weighed against what the socket may have reported.
void ChatDetailState::settleHttp(const QPointer<ChatDetailState> &self, const QString &roomKey,
                                 const QString &clientMid, const api::SendResult &result)
{
    if (result.isSent()) {
        settleSend(self, roomKey, clientMid, MessageStatus::sent, std::nullopt, result.mid);
        return;
    }
    // The socket's ack may have come while the request ran: a sent message stays sent.
    const std::optional<ChatMessage> cached = messageWithClientMid(ChatDataService::instance().messagesFor(roomKey),
                                                                   clientMid);
    // Without this check a late HTTP failure would mark a message as failed that the socket had
    // already confirmed, and invite the user to send it twice.
    if (cached && cached->status() == MessageStatus::sent)
        return;
    // A refusal keeps the server's own code, which also chooses the toast's wording. Other
    // outcomes get the code "send.rejected" and the general text. The stored code is what
    // resendable later consults.
    const bool refused = result.outcome == api::SendResult::Outcome::refused;
    const QString code = refused ? result.error : QStringLiteral("send.rejected");
    settleSend(self, roomKey, clientMid, MessageStatus::failed, code);
    if (live(self))
        SnackbarService::instance().show(refused ? sendFailureText(code) : sendFailedText());
}

// For a send that ended in an exception: the detail goes to the log, the message becomes failed
// with "send.network", and the user sees the general text if the screen is still mounted.
void ChatDetailState::failOnNetwork(const QPointer<ChatDetailState> &self, const QString &roomKey,
                                    const QString &clientMid, const QString &logText, const QString &error)
{
    appLogger().error(logText, error);
    settleSend(self, roomKey, clientMid, MessageStatus::failed, QStringLiteral("send.network"));
    if (live(self))
        SnackbarService::instance().show(sendFailedText());
}

static ChatDataService::HttpFallback toFallback(const QString &roomKey, const SendFailureHttpFallback &request)
{
    return ChatDataService::HttpFallback{.roomKey = roomKey,
                                         .clientMid = request.clientMid,
                                         .content = request.content,
                                         .contentType = request.contentType,
                                         .forwardedMid = request.forwardedMid,
                                         .quoteMid = request.quoteMid,
                                         .fileHash = request.fileHash,
                                         .durationMs = request.durationMs};
}

// Hands the store everything needed to repeat the send over HTTP. The copy belongs to the store,
// so the wait for the ack does not depend on this screen staying open.
void ChatDetailState::armAckTimer(const QString &roomKey, const SendFailureHttpFallback &request)
{
    ChatDataService::instance().awaitAck(toFallback(roomKey, request));
}

bool ChatDetailState::hasSendTimer(const QString &clientMid)
{
    // Asks exists first, so that a mere question does not reach for the store when there is none.
    return ChatDataService::exists() && ChatDataService::instance().awaitsAck(clientMid);
}

bool ChatDetailState::httpFallbackSent(const QString &clientMid)
{
    return ChatDataService::exists() && ChatDataService::instance().httpFallbackSent(clientMid);
}

// Tries the socket first and HTTP second. An empty result means the packet went out on the socket
// and the store now waits for its ack; a SendResult means HTTP was the way and the caller must
// settle it. Exceptions from the request pass to the caller.
QCoro::Task<std::optional<api::SendResult>> ChatDetailState::dispatchText(QString roomKey, QString clientMid,
                                                                          QString text, qint64 quote, qint64 forwarded)
{
    // The socket packets carry no forwarded mid, so a forward always goes over HTTP.
    const std::optional<SocketTarget> target = socketTarget(roomKey);
    // A negative forwarded mid means the message is no forward. All three conditions must hold for
    // the socket; a key such as "Gabc" has no target and falls through to HTTP.
    if (m_socketAuthenticated && forwarded < 0 && target) {
        ChatWsService &ws = ChatWsService::instance();
        const bool written = target->group ? ws.sendGroupTextMessage(target->id, text, clientMid, quote)
                                           : ws.sendTextMessage(QString::number(target->id), text, clientMid, quote);
        // The wait starts after a successful write. If the socket did not take the packet, no
        // timer is armed and the same client mid goes over HTTP below.
        if (written) {
            armAckTimer(roomKey,
                        SendFailureHttpFallback{.clientMid = clientMid,
                                                .content = text,
                                                .contentType = QStringLiteral("plain"),
                                                .forwardedMid = forwarded,
                                                .quoteMid = quote,
                                                .fileHash = QString(),
                                                .durationMs = std::nullopt});
            co_return std::nullopt;
        }
    }
    const std::optional<Credentials> creds = credentials();
    if (!creds)
        co_return api::SendResult{};
    QCoro::Task<api::SendResult> sending = api::sendMessage(
        creds->uid, creds->password, text, roomKey,
        api::SendOptions{.clientMid = clientMid, .quote = quote, .forwarded = forwarded});
    const api::SendResult result = co_await std::move(sending);
    co_return result;
}

// --- Text -----------------------------------------------------------------------------------------

void ChatDetailState::send() { runDetached(sendText(), QStringLiteral("ChatDetail.sendText")); }

QCoro::Task<void> ChatDetailState::sendText()
{
    // The text is trimmed before the test, so a message of spaces is not sent and the composer is
    // left as it was.
    const QString text = m_composerText.trimmed();
    if (text.isEmpty() || m_disposed || !holdsCredentials())
        co_return;
    // Room, quote and client mid are fixed before the first suspension, so a later room change or
    // a new reply does not alter this message.
    const QString roomKey = m_roomKey;
    const qint64 quote = replyQuote();
    const QString clientMid = api::newClientMid();
    // Comes before clearReplyAndForward, since both the quote and its preview are read from the
    // reply target that call removes.
    const ChatMessage message = pendingMessage(clientMid, text, MessageType::text, std::nullopt, true);
    clearReplyAndForward();
    setComposerText(QString());
    runDetached(DraftStore::instance().deleteDraft(DraftStore::kChatScope, roomKey),
                QStringLiteral("ChatDetail.deleteDraft"));
    scrollToBottom(true);
    // The message is in the store before anything is sent, so an ack or a failure finds an entry
    // to update.
    ChatDataService::instance().addOutgoingMessage(roomKey, message);

    QPointer self(this);
    // Puts the text back for another try, unless the user has typed something new meanwhile.
    auto restore = [self, roomKey, text] {
        if (live(self) && self->m_roomKey == roomKey && self->m_composerText.isEmpty())
            self->setComposerText(text);
    };
    std::optional<api::SendResult> result;
    QString error;
    try {
        QCoro::Task<std::optional<api::SendResult>> dispatching = dispatchText(roomKey, clientMid, text, quote, -1);
        result = co_await std::move(dispatching);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    // Handled outside the catch block by way of the error text. The restored text and the failed
    // status go together: the user can edit and send anew or resend the message.
    if (!error.isEmpty()) {
        restore();
        failOnNetwork(self, roomKey, clientMid, QStringLiteral("ChatDetail text send failed"), error);
        co_return;
    }
    if (!result)
        co_return; // on the socket: the ack or the fallback decides
    // Reached for HTTP sends alone; the empty result of a socket send has already returned.
    settleHttp(self, roomKey, clientMid, *result);
    if (!result->isSent())
        restore();
}

// --- Files ----------------------------------------------------------------------------------------

QCoro::Task<void> ChatDetailState::sendFileMessage(QString roomKey, QString clientMid, QString fileHash, qint64 quote,
                                                   qint64 forwarded, std::optional<qint64> durationMs)
{
    // Sends a file the server already has, by its hash. It chooses between socket and HTTP as
    // dispatchText does, but settles the HTTP result itself, so callers have nothing to evaluate
    // and need to catch exceptions only.
    if (!holdsCredentials())
        co_return;
    const std::optional<SocketTarget> target = socketTarget(roomKey);
    // Beyond the conditions for text, the screen must still be open on the message's room. After
    // an upload the user may have moved on, and the send then goes over HTTP.
    if (m_socketAuthenticated && forwarded < 0 && target && !m_disposed && roomKey == m_roomKey) {
        ChatWsService &ws = ChatWsService::instance();
        const bool written = target->group
            ? ws.sendGroupFileMessage(target->id, fileHash, clientMid, durationMs, quote)
            : ws.sendFileMessage(QString::number(target->id), fileHash, clientMid, durationMs, quote);
        // Once the socket has the packet, the method ends here with the store waiting; continuing
        // would send the file a second time.
        if (written) {
            armAckTimer(roomKey,
                        SendFailureHttpFallback{.clientMid = clientMid,
                                                .content = fileHash,
                                                .contentType = QStringLiteral("file"),
                                                .forwardedMid = forwarded,
                                                .quoteMid = quote,
                                                .fileHash = fileHash,
                                                .durationMs = durationMs});
            co_return;
        }
    }
    // Takes forwards, room keys without a socket target, and packets the socket did not accept.
    QCoro::Task<void> sending = sendFileOverHttp(QPointer(this), roomKey, clientMid, fileHash, quote, forwarded,
                                                 durationMs);
    co_await std::move(sending);
}

// Receives the screen as a pointer that may be null, so a file can still be sent after the screen
// has gone. The screen is used again only in settleHttp, which tests it.
QCoro::Task<void> ChatDetailState::sendFileOverHttp(QPointer<ChatDetailState> self, QString roomKey, QString clientMid,
                                                    QString fileHash, qint64 quote, qint64 forwarded,
                                                    std::optional<qint64> durationMs)
{
    const std::optional<Credentials> creds = credentials();
    if (!creds)
        co_return;
    // The hash is passed both as the content and as the file hash, the same pairing that the
    // socket path gives to its fallback.
    QCoro::Task<api::SendResult> sending = api::sendMessage(creds->uid, creds->password, fileHash, roomKey,
                                                            api::SendOptions{.clientMid = clientMid,
                                                                             .fileHash = fileHash,
                                                                             .contentType = QStringLiteral("file"),
                                                                             .quote = quote,
                                                                             .forwarded = forwarded,
                                                                             .durationMs = durationMs});
    const api::SendResult result = co_await std::move(sending);
    settleHttp(self, roomKey, clientMid, result);
}

// Continues after an upload: the message first gets its uploaded media, then the send starts. With
// this order, a send that fails leaves the hash in the message, and resendMessage can skip the
// upload next time.
QCoro::Task<void> ChatDetailState::sendUploaded(QPointer<ChatDetailState> self, QString roomKey, QString clientMid,
                                                MessageMedia uploaded, qint64 quote, qint64 forwarded)
{
    // Decided once for both steps. If a file was picked in G5 and the user is in G9 when the
    // upload ends, the media goes into the store under G5 and the send runs over HTTP without the
    // screen.
    const bool onScreen = live(self) && self->m_roomKey == roomKey;
    if (onScreen)
        self->updateMessageMedia(clientMid, uploaded);
    else
        storeMessageMedia(roomKey, clientMid, uploaded);
    const QString hash = uploaded.fileHash.value_or(QString());
    QCoro::Task<void> sending = onScreen
        ? self->sendFileMessage(roomKey, clientMid, hash, quote, forwarded, uploaded.durationMs)
        : sendFileOverHttp(self, roomKey, clientMid, hash, quote, forwarded, uploaded.durationMs);
    co_await std::move(sending);
}

// Uploads the media and sends the resulting hash. The message must already be in the store under
// clientMid, since every failure is recorded on it. Voice messages and repeated uploads come this
// way; picked and pasted files use the attachment pipeline.
QCoro::Task<void> ChatDetailState::uploadAndSend(QString roomKey, QString clientMid, MessageMedia media, qint64 quote,
                                                 qint64 forwarded, bool toastOnNoHash, QString failureLog)
{
    const std::optional<Credentials> creds = credentials();
    QPointer self(this);
    if (!creds) {
        settleSend(self, roomKey, clientMid, MessageStatus::failed, QStringLiteral("send.upload"));
        co_return;
    }
    const QString fileName = media.fileName.value_or(QStringLiteral("file"));
    std::optional<QString> hash;
    QString error;
    try {
        // The uploader reads a file on disk itself, off the UI thread; only pasted data is in memory.
        QCoro::Task<std::optional<QString>> uploading = FileService::uploadFile(UploadRequest{
            .bytes = media.bytes,
            .clientMid = clientMid,
            .fileName = fileName,
            .path = media.path,
            .password = creds->password,
            .roomKey = roomKey,
            .uid = creds->uid,
        });
        hash = co_await std::move(uploading);
        // An empty hash is no usable one, so it is folded into the case of no hash and the test at
        // the end has just one condition to check.
        if (hash && hash->isEmpty())
            hash.reset();
        if (hash) {
            // Works on a copy in which the path changes from the local file to the server's
            // address. Name, size and duration are kept, and the MIME type is derived from the
            // name when it is missing.
            MessageMedia uploaded = media;
            uploaded.path = fileUrl(*hash);
            uploaded.fileHash = *hash;
            uploaded.hasThumb = false;
            if (!uploaded.mimeType)
                uploaded.mimeType = mimeTypeForFileName(fileName);
            QCoro::Task<void> sending = sendUploaded(self, roomKey, clientMid, uploaded, quote, forwarded);
            co_await std::move(sending);
        }
    } catch (const std::exception &e) {
        // The block covers the send as well as the upload, so a request that throws in either step
        // ends in the same network failure.
        error = errorText(e);
    }
    if (!error.isEmpty()) {
        failOnNetwork(self, roomKey, clientMid, failureLog, error);
        co_return;
    }
    // The upload ended without an exception and without a hash. The message is marked failed in
    // any case; the toast is up to the caller, because sendVoice passes false and retryUpload
    // passes true.
    if (!hash) {
        settleSend(self, roomKey, clientMid, MessageStatus::failed, QStringLiteral("send.upload"));
        if (toastOnNoHash && live(self))
            SnackbarService::instance().show(sendFailedText());
    }
}

// --- Attachments: picked and pasted files go through the intake pipeline -----------------------------

AttachmentUploadCallbacks ChatDetailState::attachmentCallbacks()
{
    // The pipeline calls back in stages: startingUpload creates the message and returns its room
    // and client mid, and uploaded or failed later get that same target. The lambdas hold a plain
    // this, so they must not be called once the screen is destroyed.
    return AttachmentUploadCallbacks{
        .starting = {},
        .startingUpload = [this](const ClipboardAttachment &upload) { return startAttachmentMessage(upload); },
        .uploaded = [this](const FileAttachmentInfo &file,
                           const UploadTarget &target) { onAttachmentUploaded(file, target); },
        .failed =
            [this](const QString &message, const UploadTarget &target) {
                // A client mid means that a message is on show for this upload. Without one the
                // failure came before a message existed, and the snackbar is the place left to
                // report it.
                if (!target.clientMid.isEmpty()) {
                    // The bubble shows the failure and offers the resend; no snackbar besides.
                    settleSend(QPointer(this), target.roomKey, target.clientMid, MessageStatus::failed,
                               QStringLiteral("send.upload"));
                    return;
                }
                if (!m_disposed)
                    SnackbarService::instance().show(message, SnackbarService::Error);
            },
        .uploadingChanged = {},
        .pasteText =
            [this](const QString &text) {
                if (m_disposed)
                    return;
                // A selection reaching past the text is no valid one either: the text goes at the end.
                const auto [start, end] = m_pasteSelection;
                // The larger end is tested, so a selection made backwards works too. With five
                // characters in the composer, 2 to 5 is accepted, while 3 to 9 is passed on as -1
                // and -1.
                const bool valid = std::max(start, end) <= m_composerText.size();
                const PastedText pasted = pasteIntoSelection(m_composerText, valid ? start : -1, valid ? end : -1,
                                                             text);
                setComposerText(pasted.text);
                // Comes after the text is set, because the caret position refers to the new text.
                emit composerCaretRequested(pasted.caret);
            },
    };
}

MessageType ChatDetailState::attachmentMessageType(const ClipboardAttachment &upload)
{
    // The content decides, so a picture without its extension still goes as one.
    const std::optional<QByteArray> head = upload.onDisk() ? readRegularFile(upload.path, kTypeSniffBytes)
                                                           : std::optional<QByteArray>(upload.bytes);
    // Whatever detectFileType recognises goes as an image. Unknown content, or a file that could
    // not be read, is judged by its name.
    if (head && detectFileType(*head, upload.name) != DetectedFileType::unknown)
        return MessageType::image;
    return messageTypeForFileName(upload.name);
}

// Puts the attachment on screen before its upload begins. The returned target ties the upload to
// this room and message, so its result finds them even after a room change.
UploadTarget ChatDetailState::startAttachmentMessage(const ClipboardAttachment &upload)
{
    MessageMedia media;
    media.fileName = upload.name;
    media.fileSize = upload.size;
    if (upload.onDisk()) {
        media.path = upload.path;
    } else {
        // Pasted data has no file behind it, so it gets a made-up path of time and name, such as
        // "clipboard_1700000000000_a.png". The bytes are kept with the message, as a later resend
        // has no other source for them.
        media.path = QStringLiteral("clipboard_") + QString::number(nowMs()) + u'_' + upload.name;
        media.bytes = upload.bytes;
    }
    const MessageType type = attachmentMessageType(upload);
    const QString roomKey = m_roomKey;
    const QString clientMid = api::newClientMid();
    // Must precede the clearing of the reply target, which is where the quote in this message
    // comes from.
    const ChatMessage message = pendingMessage(clientMid, previewText(type, upload.name), type, media, false);
    setReplyTarget(std::nullopt);
    ChatDataService::instance().addOutgoingMessage(roomKey, message);
    scrollToBottom();
    return UploadTarget{roomKey, clientMid};
}

void ChatDetailState::onAttachmentUploaded(const FileAttachmentInfo &file, const UploadTarget &target)
{
    // Without a client mid there is no message to complete, so nothing is sent.
    if (target.clientMid.isEmpty())
        return;
    // The pending message keeps its quote and its bytes; the upload gives the rest.
    const std::optional<ChatMessage> pending = messageWithClientMid(
        ChatDataService::instance().messagesFor(target.roomKey), target.clientMid);
    // If the message is no longer in the store, the media is built from the upload's answer alone.
    MessageMedia media = pending && pending->media() ? *pending->media() : MessageMedia();
    media.path = fileUrl(file.fileHash);
    media.fileHash = file.fileHash;
    media.fileName = file.fileName;
    media.fileSize = file.fileSize;
    media.mimeType = file.mimeType;
    media.hasThumb = false;
    // The quote is taken from the stored message, because the composer's reply target was cleared
    // when the upload started and may now belong to another message.
    const qint64 quote = pending ? pending->quoteMid().value_or(-1) : -1;
    runDetached(sendUploadedAttachment(QPointer(this), target.roomKey, target.clientMid, media, quote),
                QStringLiteral("ChatDetail.sendAttachment"));
}

// Runs detached, so it catches exceptions itself and records them on the message. It is given the
// screen as a QPointer and does not count on it surviving the send.
QCoro::Task<void> ChatDetailState::sendUploadedAttachment(QPointer<ChatDetailState> self, QString roomKey,
                                                          QString clientMid, MessageMedia media, qint64 quote)
{
    QString error;
    try {
        QCoro::Task<void> sending = sendUploaded(self, roomKey, clientMid, media, quote, -1);
        co_await std::move(sending);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!error.isEmpty())
        failOnNetwork(self, roomKey, clientMid, QStringLiteral("ChatDetail file send failed"), error);
}

// Entry for picked files into the same pipeline that pasted ones use; messages and failures come
// back through attachmentCallbacks.
QCoro::Task<void> ChatDetailState::sendAttachments(QList<ClipboardAttachment> attachments)
{
    if (m_disposed)
        co_return;
    QCoro::Task<void> uploading = m_attachments->uploadAttachments(std::move(attachments));
    co_await std::move(uploading);
}

void ChatDetailState::pickFiles() { runDetached(pickAndSendFiles(), QStringLiteral("ChatDetail.pickFiles")); }

QCoro::Task<void> ChatDetailState::pickAndSendFiles()
{
    auto *selector = platform::channel<platform::FileSelectorChannel>(platform::names::kFileSelector);
    if (m_disposed || !selector || !selector->isAvailable()) {
        appLogger().warning(QStringLiteral("ChatDetail: no file dialog"),
                            selector ? selector->unavailableReason() : QStringLiteral("not registered"));
        co_return;
    }
    QPointer self(this);
    QCoro::Task<std::optional<QStringList>> asking = selector->openFiles(platform::FileDialogOptions{});
    const std::optional<QStringList> paths = co_await std::move(asking);
    // No list of paths means that there is nothing to send, so it ends without a message to the
    // user.
    if (!self || self->m_disposed || !paths)
        co_return;
    QList<ClipboardAttachment> picked;
    for (const QString &path : *paths) {
        const QFileInfo info(path);
        // The bytes stay empty and the path is set, which marks the attachment as one on disk; the
        // content is not loaded into memory here.
        picked << ClipboardAttachment{info.fileName(), info.size(), {}, path};
    }
    QCoro::Task<void> sending = self->sendAttachments(std::move(picked));
    co_await std::move(sending);
}

QCoro::Task<void> ChatDetailState::sendVoice(QString path, std::optional<qint64> durationMs)
{
    if (m_disposed || !holdsCredentials())
        co_return;
    const qint64 quote = replyQuote();
    const QFileInfo info(path);
    // A missing path, a folder or an empty recording is dropped before any message is created.
    if (!info.isFile() || info.size() <= 0)
        co_return;
    QString ext = info.suffix().toLower();
    if (ext.isEmpty())
        ext = QStringLiteral("m4a");
    // The recording is sent under a generated name like "voice_1700000000000.m4a" and not under
    // its local one. The suffix of the file is kept, with m4a used when it has none.
    const QString fileName = QStringLiteral("voice_") + QString::number(nowMs()) + u'.' + ext;
    // The name decides the MIME type if the table knows it; otherwise wav gets its own type and
    // other suffixes are sent as audio/mp4.
    const QString mime = mimeTypeForFileName(fileName).value_or(
        ext == QLatin1String("wav") ? QStringLiteral("audio/wav") : QStringLiteral("audio/mp4"));
    QPointer self(this);
    const std::optional<SessionContext> session = AuthState::instance().sessionContext();
    // The limit depends on the server, hence the base address of the session. The check comes
    // before the message is created, so a recording that is too large leaves no failed bubble
    // behind.
    QCoro::Task<std::optional<qint64>> asking = maxUploadSize(session ? session->baseUrl : QString());
    const std::optional<qint64> limit = co_await std::move(asking);
    if (!live(self))
        co_return;
    // Without a known limit the upload goes ahead. A file of exactly the limit passes: with 1000
    // allowed, 1000 bytes are sent and 1001 are refused.
    if (limit && info.size() > *limit) {
        SnackbarService::instance().show(fileTooLargeText(*limit), SnackbarService::Error);
        co_return;
    }
    MessageMedia media;
    media.path = info.filePath();
    media.fileName = fileName;
    media.fileSize = info.size();
    media.mimeType = mime;
    media.durationMs = durationMs;
    const QString roomKey = m_roomKey;
    const QString clientMid = api::newClientMid();
    const ChatMessage message = pendingMessage(clientMid, QStringLiteral("[AUDIO]"), MessageType::audio, media, false);
    setReplyTarget(std::nullopt);
    ChatDataService::instance().addOutgoingMessage(roomKey, message);
    scrollToBottom();
    // The false means no toast when the upload yields no hash; the message's failed status shows
    // it. A thrown error still brings one through failOnNetwork.
    QCoro::Task<void> sending = uploadAndSend(roomKey, clientMid, media, quote, -1, false,
                                              QStringLiteral("ChatDetail voice send failed"));
    co_await std::move(sending);
}

// Sends a file that is on the server already, so there is no upload: the hash from info is enough.
// Without a hash nothing is created. The type is the caller's choice and is not derived from the
// name.
QCoro::Task<void> ChatDetailState::sendServerFile(QVariantMap info, MessageType type)
{
    if (m_disposed || !ownUid())
        co_return;
    const QString hash = info.value(QStringLiteral("hash")).toString();
    if (hash.isEmpty())
        co_return;
    // The hash serves as the name when the file_name entry is absent; an entry that is present but
    // empty is taken as it is.
    const QString name = info.contains(QStringLiteral("file_name")) ? info.value(QStringLiteral("file_name")).toString()
                                                                    : hash;
    const QString mime = info.value(QStringLiteral("mime_type")).toString();
    const QString download = info.value(QStringLiteral("download_url")).toString();
    MessageMedia media;
    // A download address is used if it is a full one starting with "http". A relative or missing
    // one is replaced by the address built from the hash.
    media.path = download.startsWith(QLatin1String("http")) ? download : fileUrl(hash);
    media.fileName = name;
    media.fileSize = info.value(QStringLiteral("size")).toLongLong();
    // The generic type says nothing about the content, so the field is left unset, as it is for an
    // empty one.
    if (!mime.isEmpty() && mime != QLatin1String("application/octet-stream"))
        media.mimeType = mime;
    media.fileHash = hash;
    // Quote and pending message are both taken before the reply target is cleared below.
    const qint64 quote = replyQuote();
    const QString roomKey = m_roomKey;
    const QString clientMid = api::newClientMid();
    const ChatMessage message = pendingMessage(clientMid, previewText(type, name), type, media, false);
    setReplyTarget(std::nullopt);
    ChatDataService::instance().addOutgoingMessage(roomKey, message);
    scrollToBottom();
    QPointer self(this);
    QString error;
    try {
        QCoro::Task<void> sending = sendFileMessage(roomKey, clientMid, hash, quote);
        co_await std::move(sending);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!error.isEmpty()) {
        failOnNetwork(self, roomKey, clientMid, QStringLiteral("ChatDetail server file send failed"), error);
    }
}

// --- Resending --------------------------------------------------------------------------------------

void ChatDetailState::resend(const QString &key)
{
    if (const std::optional<ChatMessage> message = messageForKey(key))
        runDetached(resendMessage(*message), QStringLiteral("ChatDetail.resend"));
}

int ChatDetailState::failedCount() const
{
    const ChatMessageList list = roomMessages();
    // Counts with the same test that retryAllFailed uses, so the number shown matches what a retry
    // would send. Failed messages whose error rules out a resend are not counted.
    return int(std::count_if(list.cbegin(), list.cend(), [](const ChatMessage &m) { return resendable(m); }));
}

QString ChatDetailState::failedText() const
{
    const int count = failedCount();
    // One message has its own wording; zero and larger numbers use the plural text with the count
    // filled in.
    return count == 1 ? localText(QStringLiteral("failedOne")) : localText(QStringLiteral("failedMany")).arg(count);
}

void ChatDetailState::retryAll() { runDetached(retryAllFailed(), QStringLiteral("ChatDetail.retryAll")); }

QCoro::Task<void> ChatDetailState::resendMessage(ChatMessage message)
{
    // The caller's copy is judged again here. retryAllFailed works from a list made earlier, but
    // each copy keeps the status it had when the list was made.
    if (m_disposed || !resendable(message) || !holdsCredentials())
        co_return;
    const QString clientMid = *message.clientMid();
    // The client mid is reused, so the store is told to drop the earlier send before the status
    // returns to pending and a new attempt begins under the same mid.
    ChatDataService::instance().forgetSend(clientMid);
    updateMessageStatus(clientMid, MessageStatus::pending);
    const qint64 quote = message.quoteMid().value_or(-1);
    const qint64 forwarded = message.forwardedMid().value_or(-1);
    const QString roomKey = m_roomKey;
    QPointer self(this);
    if (message.media()) {
        const MessageMedia &media = *message.media();
        // A hash shows that the upload had succeeded and just the send failed, so the file is not
        // uploaded again. Media without a hash starts over with the upload; a message without
        // media is sent as text.
        if (media.fileHash && !media.fileHash->isEmpty()) {
            QString error;
            try {
                QCoro::Task<void> sending = sendFileMessage(roomKey, clientMid, *media.fileHash, quote, forwarded,
                                                            media.durationMs);
                co_await std::move(sending);
            } catch (const std::exception &e) {
                error = errorText(e);
            }
            if (!error.isEmpty()) {
                failOnNetwork(self, roomKey, clientMid, QStringLiteral("ChatDetail resend failed"), error);
            }
            co_return;
        }
        // Needs no try block, because uploadAndSend catches the errors of its upload and send and
        // records them on the message.
        QCoro::Task<void> uploading = retryUpload(message, clientMid, forwarded, quote);
        co_await std::move(uploading);
        co_return;
    }
    std::optional<api::SendResult> result;
    QString error;
    try {
        QCoro::Task<std::optional<api::SendResult>> dispatching = dispatchText(roomKey, clientMid, message.text(),
                                                                               quote, forwarded);
        result = co_await std::move(dispatching);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!error.isEmpty()) {
        failOnNetwork(self, roomKey, clientMid, QStringLiteral("ChatDetail resend failed"), error);
        co_return;
    }
    // An empty result means the socket took the text, and the message stays pending until the
    // store hears of it.
    if (result)
        settleHttp(self, roomKey, clientMid, *result);
}

QCoro::Task<void> ChatDetailState::retryUpload(ChatMessage message, QString clientMid, qint64 forwarded, qint64 quote)
{
    if (!holdsCredentials() || !message.media())
        co_return;
    MessageMedia media = *message.media();
    // The content can come from memory, as with pasted images, or from a regular file that is not
    // empty. The made-up path of a pasted image is normally no file, so such a message depends on
    // its bytes.
    const bool inMemory = media.bytes && !media.bytes->isEmpty();
    const QFileInfo onDisk(media.path);
    const bool fileThere = !media.path.isEmpty() && onDisk.isFile() && onDisk.size() > 0;
    // The source is gone, for example because the file was moved since the first try. The message
    // goes back to failed, as resendMessage has already set it to pending.
    if (!inMemory && !fileThere) {
        markSendFailed(clientMid, QStringLiteral("send.upload"));
        showSendFailedToast();
        co_return;
    }
    // An empty byte array is removed so that the upload request carries the path as its one
    // source.
    if (!inMemory)
        media.bytes.reset();
    QCoro::Task<void> sending = uploadAndSend(m_roomKey, clientMid, media, quote, forwarded, true,
                                              QStringLiteral("ChatDetail resend failed"));
    co_await std::move(sending);
}

QCoro::Task<void> ChatDetailState::retryAllFailed()
{
    QPointer self(this);
    const QString roomKey = m_roomKey;
    // The messages are collected before the first resend, because each resend changes statuses in
    // the list being searched.
    ChatMessageList failed;
    for (const ChatMessage &m : roomMessages())
        if (resendable(m))
            failed << m;
    for (const ChatMessage &m : std::as_const(failed)) {
        // resendMessage sends to the room that is open when it starts, so going on after a room
        // change would put the old room's messages into the new one. The rest stay failed and can
        // be retried later.
        if (!live(self) || self->m_roomKey != roomKey)
            co_return;
        // One at a time, in the order of the room's list. For a socket send this waits for the
        // packet to be written and not for its ack.
        QCoro::Task<void> resending = self->resendMessage(m);
        co_await std::move(resending);
    }
}

// --- Paste ----------------------------------------------------------------------------------------

void ChatDetailState::pasteFromClipboard(int selectionStart, int selectionEnd)
{
    if (m_disposed)
        return;
    // Stored before the paste starts, because the clipboard is read asynchronously and the
    // pasteText callback picks the range up from here.
    m_pasteSelection = {selectionStart, selectionEnd};
    runDetached(m_attachments->handleClipboardPaste(), QStringLiteral("ChatDetail.paste"));
}

bool ChatDetailState::isAttachmentPasteKey(int key, int modifiers)
{
    // The pm:: prefix is needed: inside the class the plain name finds this method first, and the
    // free function of the same name would not be called.
    return pm::isAttachmentPasteKey(key, Qt::KeyboardModifiers(modifiers));
}

} // namespace pm
