// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageComposerState.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "screens/chat/ChatDetailState.h"
#include "screens/chat/ChatRoomStateNotifier.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatWsService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/AttachmentUpload.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace pm {

namespace {
// Connects the message input to a chat: mirrors the draft, decides what a key press does,
// announces typing to the room and hands finished input to callbacks. setChat() fills those
// callbacks with calls into the chat and follows its room, text and reply target; setCallbacks()
// replaces them directly. Edits made here go through applyEdit(), which stores the text, updates
// the typing state and tells the field where the caret belongs. Typing is announced by a start and
// an end packet, with an idle timer in between. dispose() ends typing and drops the chat
// connections, and the destructor runs it too.
const LocalizedText kTexts[] = {
    {"hint", "Type a message...", "输入消息...", "輸入消息…"},
    {"send", "Send", "发送", "傳送"},
    {"leaveVoice", "Leave voice mode", "退出语音模式", "退出語音模式"},
    {"more", "More", "更多", "展"},
    {"collapse", "Collapse", "收起", "收"},
    {"attachment", "Attachment", "附件", "附件"},
    {"holdToRecord", "Hold to record voice", "按住录音", "長按以錄語音"},
    {"tabFiles", "Files", "文件", "文件"},
    {"tabEmoji", "Emoji", "表情", "表情"},
    {"tabSpecial", "Special", "特别消息", "特別消息"},
    {"filesHint", "Select files to send", "选择要发送的文件", "擇將送之文件"},
    {"pickFile", "Pick File", "选择文件", "選擇文件"},
    {"pickFromServer", "Pick from Server", "从服务器选择", "從服務器選擇"},
    {"specialSoon", "Special messages coming soon", "特别消息即将推出", "特別消息即將推出"},
    {"recordVoice", "Record voice", "录制语音", "錄語音"},
    {"replyingTo", "Replying to ", "回复 ", "回覆 "},
    {"me", "Me", "我", "吾"},
    {"unknown", "Unknown", "未知", "未知"},
    {"fileBody", "[File]", "[文件]", "［案］"},
    {"cancelReply", "Cancel reply", "取消回复", "罷回覆"},
    {"pickImage", "Pick Image", "选择图片", "擇圖"},
    {"pickVideo", "Pick Video", "选择视频", "擇影"},
    {"pickAudio", "Pick Audio", "选择音频", "擇音"},
    {"uploadFile", "Upload File", "上传文件", "傳文件"},
};

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
} // namespace

MessageComposerState::MessageComposerState(QObject *parent) : QObject(parent)
{
    m_typingTimer.setSingleShot(true);
    connect(&m_typingTimer, &Timer::timeout, this, &MessageComposerState::stopTyping);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        // Only the settings this object exposes are passed on; other keys would make QML read them
        // again for nothing.
        if (key == settings::sendMode.key || key == settings::chatVoiceButtonInInputBar.key
            || key == settings::chatStickerRecentTab.key)
            emit settingsChanged();
    });
    connect(&FeatureFlags::instance(), &FeatureFlags::changed, this, &MessageComposerState::settingsChanged);
    // The toggle tooltip and the reply header contain translated words, so their signals are sent
    // along with the one for the text table.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
        emit replyChanged();
    });
    // The callback is looked up when a recording is sent, so one set later by setCallbacks() or
    // setChat() is the one used.
    m_voice.setOnSend([this](QString path, qint64 durationMs) -> QCoro::Task<void> {
        if (m_callbacks.sendVoice) {
            QCoro::Task<void> sending = m_callbacks.sendVoice(std::move(path), durationMs);
            co_await std::move(sending);
        }
    });
}

MessageComposerState::~MessageComposerState() { dispose(); }

int MessageComposerState::composerMaxLines(double screenHeight, double textScale)
{
    const double lineHeight = 16.0 * (textScale > 0 ? textScale : 1.0) * 1.4;
    const double n = std::floor(screenHeight * 0.3 / lineHeight);
    // std::clamp passes NaN through, and converting that to int is undefined, so the check has to
    // come before the cast.
    if (!std::isfinite(n))
        return 2;
    return static_cast<int>(std::clamp(n, 2.0, 5.0));
}

// The MIME type decides first, in any letter case. When it is missing or of another family, such
// as "application/pdf", the file name decides.
MessageType MessageComposerState::messageTypeForAttachment(const QVariantMap &record)
{
    const QString mime = record.value(QStringLiteral("mime_type")).toString().toLower();
    if (mime.startsWith(QLatin1String("image/")))
        return MessageType::image;
    if (mime.startsWith(QLatin1String("video/")))
        return MessageType::video;
    if (mime.startsWith(QLatin1String("audio/")))
        return MessageType::audio;
    return ChatDetailState::messageTypeForFileName(record.value(QStringLiteral("file_name")).toString());
}

void MessageComposerState::setCallbacks(ComposerCallbacks callbacks) { m_callbacks = std::move(callbacks); }

void MessageComposerState::setChat(ChatDetailState *chat)
{
    if (m_chat == chat)
        return;
    // Without this the previous chat would go on changing the text, room and reply target of the
    // new one.
    for (const QMetaObject::Connection &c : std::as_const(m_chatConnections))
        disconnect(c);
    m_chatConnections.clear();
    m_chat = chat;
    if (chat) {
        // The callbacks hold a guarded pointer because they can outlive the chat; once it is
        // destroyed they do nothing.
        QPointer<ChatDetailState> target(chat);
        ComposerCallbacks callbacks;
        callbacks.send = [target] {
            if (target)
                target->send();
        };
        callbacks.paste = [target](int start, int end) {
            if (target)
                target->pasteFromClipboard(start, end);
        };
        // This lambda is a coroutine, and its capture lives in the closure inside m_callbacks,
        // which may be replaced while it waits. So target is read only before the first
        // suspension; the same holds for the two coroutine callbacks below.
        callbacks.sendFiles = [target](QList<ClipboardAttachment> files) -> QCoro::Task<void> {
            if (target)
                co_await target->sendAttachments(std::move(files));
        };
        callbacks.sendServerFile = [target](QVariantMap record, MessageType type) -> QCoro::Task<void> {
            if (target)
                co_await target->sendServerFile(std::move(record), type);
        };
        callbacks.sendVoice = [target](QString path, qint64 durationMs) -> QCoro::Task<void> {
            if (target)
                co_await target->sendVoice(std::move(path), durationMs);
        };
        callbacks.cancelReply = [target] {
            if (target)
                target->clearReplyAndForward();
        };
        // The chat supplies no typing callback, so the one already set is carried over before the
        // whole struct is replaced.
        callbacks.sendTyping = m_callbacks.sendTyping;
        m_callbacks = std::move(callbacks);
        // Runs once below and again on each room key change, since the reply target belongs to the
        // room's own notifier rather than to the chat object.
        auto followRoom = [this] {
            if (!m_chat)
                return;
            setRoomKey(m_chat->roomKey());
            refreshReplyFromChat();
            if (ChatRoomStateNotifier *room = m_chat->roomStateNotifier())
                m_chatConnections << connect(room, &ChatRoomStateNotifier::replyTargetChanged, this,
                                             &MessageComposerState::refreshReplyFromChat);
        };
        m_chatConnections << connect(
            chat, &ChatDetailState::roomKeyChanged, this,
            followRoom) << connect(chat, &ChatDetailState::composerTextChanged, this, [this] {
            if (m_chat)
                setText(m_chat->composerText());
        }) << connect(chat, &ChatDetailState::composerCaretRequested, this, [this](int caret) {
            emit editRequested(m_text, caret);
        }) << connect(chat, &ChatDetailState::changed, this, &MessageComposerState::mentionCandidatesChanged);
        // The draft is taken over before followRoom(), whose setRoomKey() asks canSend() whether
        // to announce typing in the new room.
        setText(chat->composerText());
        followRoom();
    }
    emit chatChanged();
    emit mentionCandidatesChanged();
}

void MessageComposerState::refreshReplyFromChat()
{
    if (!m_chat)
        return;
    const std::optional<ChatRoomState> room = m_chat->roomState();
    // A chat without a room state clears the reply, so no target of an earlier room stays visible.
    setReplyTarget(room ? room->replyTarget() : std::nullopt);
}

void MessageComposerState::setRoomKey(const QString &roomKey)
{
    if (m_roomKey == roomKey)
        return;
    // The previous room hears that the typing ended before the new one hears it start.
    m_typingTimer.stop();
    if (m_typingActive) {
        sendTypingPacket(m_roomKey, false);
        m_typingActive = false;
    }
    m_roomKey = roomKey;
    emit roomKeyChanged();
    // A draft that can be sent counts as typing in the new room at once, without waiting for a key
    // press.
    if (canSend())
        updateTyping();
}

void MessageComposerState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Text and chat mirror each other. m_text is already set here, so the chat's
    // composerTextChanged comes back to the equality check above and ends there; the comparison in
    // this line stops the echo in the other direction.
    if (m_chat && m_chat->composerText() != text)
        m_chat->setComposerText(text);
    emit textChanged();
}

void MessageComposerState::setPanelExpanded(bool expanded)
{
    if (m_panelExpanded == expanded)
        return;
    m_panelExpanded = expanded;
    emit changed();
}

void MessageComposerState::setVoiceMode(bool on)
{
    if (m_voiceMode == on)
        return;
    m_voiceMode = on;
    emit changed();
}

// Sets both fields before a single changed(), so that bindings do not see voice mode together with
// an open panel, as two setter calls in a row would allow.
void MessageComposerState::enterVoiceMode()
{
    if (m_voiceMode && !m_panelExpanded)
        return;
    m_voiceMode = true;
    m_panelExpanded = false;
    emit changed();
}

QString MessageComposerState::toggleTooltip() const
{
    // Voice mode wins over the panel state, because the button then leaves voice mode.
    if (m_voiceMode)
        return lookupText(kTexts, QStringLiteral("leaveVoice"));
    return lookupText(kTexts, m_panelExpanded ? QStringLiteral("collapse") : QStringLiteral("more"));
}

QString MessageComposerState::sendMode() const { return SettingsStore::instance().get(settings::sendMode); }

bool MessageComposerState::voiceButtonShown() const
{
    return SettingsStore::instance().get(settings::chatVoiceButtonInInputBar);
}

bool MessageComposerState::stickerTabShown() const { return FeatureFlags::instance().sticker(); }

bool MessageComposerState::stickerRecentTab() const
{
    return SettingsStore::instance().get(settings::chatStickerRecentTab);
}

QStringList MessageComposerState::panelTabs() const
{
    QStringList tabs{QStringLiteral("files")};
    if (stickerTabShown())
        tabs << QStringLiteral("emoji");
    tabs << QStringLiteral("special");
    return tabs;
}

QVariantList MessageComposerState::mentionCandidates() const
{
    return m_chat ? m_chat->mentionCandidateList() : QVariantList();
}

void MessageComposerState::setReplyTarget(const std::optional<ChatMessage> &target)
{
    // Clearing an empty target, or setting the same record again, is no change and sends no
    // signal.
    if (!target && !m_replyTarget)
        return;
    if (target && m_replyTarget && target->isSameRecord(*m_replyTarget))
        return;
    m_replyTarget = target;
    emit replyChanged();
}

QVariantMap MessageComposerState::reply() const
{
    // Even without a reply the map has a key, so QML can tell the empty state from a reply and one
    // reply from another.
    if (!m_replyTarget)
        return {{QStringLiteral("key"), QStringLiteral("no-message-action")}};
    const ChatMessage &target = *m_replyTarget;
    QString name;
    if (target.isMe())
        name = lookupText(kTexts, QStringLiteral("me"));
    else if (target.senderName() && !target.senderName()->isEmpty())
        name = *target.senderName();
    else
        name = lookupText(kTexts, QStringLiteral("unknown"));
    // A file message shows a translated placeholder instead of its text.
    const QString body = target.type() == MessageType::file ? lookupText(kTexts, QStringLiteral("fileBody"))
                                                            : target.text();
    return {{QStringLiteral("key"), QStringLiteral("reply-") + target.id()},
            {QStringLiteral("header"), lookupText(kTexts, QStringLiteral("replyingTo")) + name},
            {QStringLiteral("body"), body}};
}

void MessageComposerState::setScreenHeight(double height)
{
    if (m_screenHeight == height)
        return;
    m_screenHeight = height;
    emit maxLinesChanged();
}

void MessageComposerState::setTextScale(double scale)
{
    if (m_textScale == scale)
        return;
    m_textScale = scale;
    emit maxLinesChanged();
}

QVariantMap MessageComposerState::texts() const { return L10n::instance().texts(kTexts); }

// Returns true when the key is used up here and false when the field should handle it itself.
bool MessageComposerState::handleKey(int key, int modifiers, bool autoRepeat, int selectionStart, int selectionEnd,
                                     bool composing)
{
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // On macOS Qt reports the Command key as Control and the Control key as Meta; accepting both
    // lets either one work.
    const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool ctrlEnterMode = sendMode() == QLatin1String("ctrlEnter");
    // In "ctrlEnter" mode Ctrl+Enter sends and plain Enter breaks the line; in the other mode it
    // is the reverse. Shift or Alt turns either into a line break.
    const bool sendChord = isEnterKey(key) && (ctrlEnterMode ? command : !command) && !shift && !alt;
    if (autoRepeat) {
        // A held send chord sends once; its repeats must not break lines into the emptied field,
        // nor may a held paste chord reach the field's own paste.
        return (sendChord && !composing) || isAttachmentPasteKey(key, mods);
    }
    if (isAttachmentPasteKey(key, mods)) {
        paste(selectionStart, selectionEnd);
        return true;
    }
    // While an input method is composing, Enter belongs to it, for instance to confirm a candidate
    // word, and must neither send nor break the line.
    if (!isEnterKey(key) || composing)
        return false;
    if (sendChord) {
        // The chord is used up even when there is nothing to send; otherwise the field would put a
        // line break in its place.
        if (canSend())
            send();
        return true;
    }
    // Every other Enter breaks the line here rather than in the field, which would put a line
    // separator for Shift+Enter and nothing for Alt+Enter.
    insertNewline(selectionStart, selectionEnd);
    return true;
}

// The text is stored first, so that updateTyping() and whoever handles editRequested find it in
// m_text. The signal carries the caret because textChanged does not.
void MessageComposerState::applyEdit(const QString &text, int caret)
{
    setText(text);
    updateTyping();
    emit editRequested(text, caret);
}

void MessageComposerState::insertNewline(int selectionStart, int selectionEnd)
{
    insertAtSelection(QStringLiteral("\n"), selectionStart, selectionEnd);
}

// The base for line breaks and stickers: replaces the selection in m_text and puts the caret where
// the paste helper says.
void MessageComposerState::insertAtSelection(const QString &text, int selectionStart, int selectionEnd)
{
    const PastedText edited = pasteIntoSelection(m_text, selectionStart, selectionEnd, text);
    applyEdit(edited.text, edited.caret);
}

void MessageComposerState::insertSticker(const QString &packPrefix, const QString &slug, int selectionStart,
                                         int selectionEnd)
{
    // The pack prefix "cats" and the slug "wave" give ":cats+wave:".
    insertAtSelection(u':' + packPrefix + u'+' + slug + u':', selectionStart, selectionEnd);
}

void MessageComposerState::send()
{
    if (!m_disposed && canSend() && m_callbacks.send)
        m_callbacks.send();
}

void MessageComposerState::paste(int selectionStart, int selectionEnd)
{
    if (!m_disposed && m_callbacks.paste)
        m_callbacks.paste(selectionStart, selectionEnd);
}

void MessageComposerState::cancelReply()
{
    if (m_callbacks.cancelReply)
        m_callbacks.cancelReply();
}

// Takes the room as a parameter, so the caller decides which room hears the packet. A typing
// callback, when set, replaces the realtime socket.
void MessageComposerState::sendTypingPacket(const QString &roomKey, bool started)
{
    if (roomKey.isEmpty())
        return;
    if (m_callbacks.sendTyping)
        m_callbacks.sendTyping(roomKey, started);
    else
        ChatWsService::instance().sendTyping(roomKey, started);
}

// Called on each edit made here. The first one sends the start packet, the following ones only
// restart the idle timer, and text that cannot be sent ends the typing at once.
void MessageComposerState::updateTyping()
{
    if (m_disposed)
        return;
    const AuthState &auth = AuthState::instance();
    // Without a signed-in user and a loaded profile no typing is announced.
    if (!auth.uid() || !auth.profile())
        return;
    m_typingTimer.stop();
    if (!canSend()) {
        stopTyping();
        return;
    }
    if (!m_typingActive) {
        sendTypingPacket(m_roomKey, true);
        // Set even when the room key is still empty and no packet went out. When the key arrives,
        // setRoomKey() resets the flag and the start is then sent to the real room.
        m_typingActive = true;
    }
    m_typingTimer.start(kTypingIdleMs);
}

// Also the idle timer's handler. The flag makes repeated calls harmless: an end packet follows
// only a start.
void MessageComposerState::stopTyping()
{
    m_typingTimer.stop();
    if (!m_typingActive)
        return;
    sendTypingPacket(m_roomKey, false);
    m_typingActive = false;
}

void MessageComposerState::pickAndSendFile(const QString &kind)
{
    runDetached(pickAndSend(kind), QStringLiteral("MessageComposer.pickAndSendFile"));
}

// kind is taken by value because the coroutine goes on after its caller has returned; a reference
// could dangle by then.
QCoro::Task<void> MessageComposerState::pickAndSend(QString kind)
{
    auto *picker = platform::channel<platform::FilePickerChannel>(platform::names::kFilePicker);
    if (m_disposed || !picker || !picker->isAvailable()) {
        appLogger().warning(QStringLiteral("MessageComposer: no file dialog"),
                            picker ? picker->unavailableReason() : QStringLiteral("not registered"));
        co_return;
    }
    platform::FilePickOptions options;
    if (kind == QLatin1String("image")) {
        options.type = platform::PickType::Image;
        // An image may arrive without a path, so its bytes are requested too; video and audio are
        // left to their path on disk.
        options.withData = true;
    } else if (kind == QLatin1String("video")) {
        options.type = platform::PickType::Video;
    } else if (kind == QLatin1String("audio")) {
        options.type = platform::PickType::Audio;
    } else if (kind != QLatin1String("file")) {
        // "file" keeps the default options; an unknown kind ends here, before a dialog opens.
        co_return;
    }
    // The composer may be destroyed while the dialog is open. After the wait, self must be tested
    // first, since reading m_disposed or m_callbacks of a destroyed object would be undefined.
    QPointer self(this);
    QCoro::Task<std::optional<QList<platform::PickedFile>>> asking = picker->pickFiles(options);
    const std::optional<QList<platform::PickedFile>> picked = co_await std::move(asking);
    if (!self || m_disposed || !picked || picked->isEmpty() || !m_callbacks.sendFiles)
        co_return;
    // Only the first picked file is sent. When the dialog gives no name, the last part of the path
    // serves as one.
    const platform::PickedFile &file = picked->first();
    ClipboardAttachment attachment{
        file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name, file.size, {}, file.path};
    // Bytes are copied only when there is no path, so a large image that lies on disk is not held
    // in memory twice.
    if (kind == QLatin1String("image") && file.bytes && !file.bytes->isEmpty() && file.path.isEmpty())
        attachment.bytes = *file.bytes;
    // Only an image may come as bytes alone; the other kinds need the file on disk.
    if (attachment.path.isEmpty() && (kind != QLatin1String("image") || attachment.bytes.isEmpty()))
        co_return;
    QCoro::Task<void> sending = m_callbacks.sendFiles({attachment});
    // No member is used after this wait, so the composer may go away while the file is being sent.
    co_await std::move(sending);
}

void MessageComposerState::sendServerFile(const QVariantMap &record)
{
    if (m_disposed || !m_callbacks.sendServerFile)
        return;
    // The message type is worked out here from the record, so the callback receives both and need
    // not inspect the file.
    runDetached(m_callbacks.sendServerFile(record, messageTypeForAttachment(record)),
                QStringLiteral("MessageComposer.sendServerFile"));
}

void MessageComposerState::dispose()
{
    // The destructor calls this again after an explicit dispose(); the second call must do
    // nothing.
    if (m_disposed)
        return;
    // Sends the end packet while the callbacks and the room key are still in place, so the room
    // does not go on showing the user as typing. Setting the flag next keeps updateTyping() from
    // starting again.
    stopTyping();
    m_disposed = true;
    m_voice.dispose();
    for (const QMetaObject::Connection &c : std::as_const(m_chatConnections))
        disconnect(c);
    m_chatConnections.clear();
}

} // namespace pm
