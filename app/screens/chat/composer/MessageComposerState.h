// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VoiceRecorderState.h"
#include "core/Clock.h"
#include "models/ChatEnums.h"
#include "models/ChatMessage.h"
#include "services/transfer/ClipboardAttachments.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

class ChatDetailState;

/// What the composer asks of the chat screen around it; each may be left empty.
struct ComposerCallbacks {
    /// Sends the screen's composer text.
    std::function<void()> send;
    /// The clipboard's files as attachments, else its text over this selection.
    std::function<void(int selectionStart, int selectionEnd)> paste;
    /// A picked file, sent as an attachment.
    std::function<QCoro::Task<void>(QList<ClipboardAttachment>)> sendFiles;
    std::function<QCoro::Task<void>(QVariantMap, MessageType)> sendServerFile;
    std::function<QCoro::Task<void>(QString path, qint64 durationMs)> sendVoice;
    std::function<void()> cancelReply;
    /// Outgoing typing of a room; empty: through the realtime socket.
    std::function<void(const QString &roomKey, bool started)> sendTyping;
};

/// The message composer below a chat: its key rules (send modes, line breaks, paste), the
/// outgoing typing packets, the Files / Emoji / Special panel, the voice mode, the reply strip
/// and the field's line limit. It sends nothing itself: every send goes to the chat screen.
class MessageComposerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The chat screen it serves: its room, text, mention candidates, reply target and sends.
    Q_PROPERTY(pm::ChatDetailState *chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(QString roomKey READ roomKey WRITE setRoomKey NOTIFY roomKeyChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
    Q_PROPERTY(bool panelExpanded READ panelExpanded WRITE setPanelExpanded NOTIFY changed)
    Q_PROPERTY(bool voiceMode READ voiceMode WRITE setVoiceMode NOTIFY changed)
    Q_PROPERTY(QString toggleTooltip READ toggleTooltip NOTIFY changed)
    Q_PROPERTY(QString sendMode READ sendMode NOTIFY settingsChanged)
    Q_PROPERTY(bool voiceButtonShown READ voiceButtonShown NOTIFY settingsChanged)
    Q_PROPERTY(bool stickerTabShown READ stickerTabShown NOTIFY settingsChanged)
    Q_PROPERTY(bool stickerRecentTab READ stickerRecentTab NOTIFY settingsChanged)
    Q_PROPERTY(QStringList panelTabs READ panelTabs NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidates NOTIFY mentionCandidatesChanged)
    /// The reply strip: "key" ("no-message-action" or "reply-" + local id), "header", "body".
    Q_PROPERTY(QVariantMap reply READ reply NOTIFY replyChanged)
    Q_PROPERTY(bool hasReply READ hasReply NOTIFY replyChanged)
    /// For the line limit: the screen's height and the user's text scale.
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY maxLinesChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY maxLinesChanged)
    Q_PROPERTY(int maxLines READ maxLines NOTIFY maxLinesChanged)
    Q_PROPERTY(pm::VoiceRecorderState *voice READ voice CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kTypingIdleMs = 6'000;

    explicit MessageComposerState(QObject *parent = nullptr);
    ~MessageComposerState() override;

    /// The field's line limit: floor(h × 0.3 / (16 × scale × 1.4)) within 2..5.
    [[nodiscard]] static int composerMaxLines(double screenHeight, double textScale);
    /// A server file record's message type: by its "mime_type" prefix, else by its "file_name".
    [[nodiscard]] static MessageType messageTypeForAttachment(const QVariantMap &record);

    void setCallbacks(ComposerCallbacks callbacks);
    [[nodiscard]] ChatDetailState *chat() const { return m_chat; }
    void setChat(ChatDetailState *chat);

    [[nodiscard]] const QString &roomKey() const { return m_roomKey; }
    void setRoomKey(const QString &roomKey);
    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool canSend() const { return !m_text.trimmed().isEmpty(); }
    [[nodiscard]] bool panelExpanded() const { return m_panelExpanded; }
    void setPanelExpanded(bool expanded);
    [[nodiscard]] bool voiceMode() const { return m_voiceMode; }
    void setVoiceMode(bool on);
    [[nodiscard]] QString toggleTooltip() const;
    [[nodiscard]] QString sendMode() const;
    [[nodiscard]] bool voiceButtonShown() const;
    [[nodiscard]] bool stickerTabShown() const;
    [[nodiscard]] bool stickerRecentTab() const;
    [[nodiscard]] QStringList panelTabs() const;
    [[nodiscard]] QVariantList mentionCandidates() const;
    void setReplyTarget(const std::optional<ChatMessage> &target);
    [[nodiscard]] bool hasReply() const { return m_replyTarget.has_value(); }
    [[nodiscard]] QVariantMap reply() const;
    [[nodiscard]] double screenHeight() const { return m_screenHeight; }
    void setScreenHeight(double height);
    [[nodiscard]] double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    [[nodiscard]] int maxLines() const { return composerMaxLines(m_screenHeight, m_textScale); }
    [[nodiscard]] VoiceRecorderState *voice() { return &m_voice; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool typingActive() const { return m_typingActive; }

    /// A key press in the field; true when the composer took it (the field then does nothing).
    /// composing: the input method is composing a character.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat, int selectionStart, int selectionEnd,
                               bool composing);
    /// Replaces the selection (at the end without one) with a line break.
    Q_INVOKABLE void insertNewline(int selectionStart, int selectionEnd);
    /// Replaces the selection (at the end without one) with text.
    Q_INVOKABLE void insertAtSelection(const QString &text, int selectionStart, int selectionEnd);
    /// A sticker chosen in the panel: ":" + pack prefix + "+" + slug + ":" at the caret; nothing is sent.
    Q_INVOKABLE void insertSticker(const QString &packPrefix, const QString &slug, int selectionStart,
                                   int selectionEnd);
    Q_INVOKABLE void send();
    Q_INVOKABLE void paste(int selectionStart, int selectionEnd);
    Q_INVOKABLE void cancelReply();
    /// Every change of the text or the caret.
    Q_INVOKABLE void updateTyping();
    Q_INVOKABLE void stopTyping();
    Q_INVOKABLE void togglePanel() { setPanelExpanded(!m_panelExpanded); }
    /// Voice mode on and the panel closed, in one change.
    Q_INVOKABLE void enterVoiceMode();
    Q_INVOKABLE void leaveVoiceMode() { setVoiceMode(false); }
    /// The file dialog for "image", "video", "audio" or "file"; the chosen file is sent.
    Q_INVOKABLE void pickAndSendFile(const QString &kind);
    QCoro::Task<void> pickAndSend(QString kind);
    /// A record the server-file dialog returned.
    Q_INVOKABLE void sendServerFile(const QVariantMap &record);
    /// The composer goes: typing stops, the voice recorder lets go.
    Q_INVOKABLE void dispose();

signals:
    void chatChanged();
    void roomKeyChanged();
    void textChanged();
    void changed();
    void settingsChanged();
    void mentionCandidatesChanged();
    void replyChanged();
    void maxLinesChanged();
    void textsChanged();
    /// The field is to show this text with the caret there.
    void editRequested(const QString &text, int caret);

private:
    void sendTypingPacket(const QString &roomKey, bool started);
    void applyEdit(const QString &text, int caret);
    void refreshReplyFromChat();

    ComposerCallbacks m_callbacks;
    QPointer<ChatDetailState> m_chat;
    QList<QMetaObject::Connection> m_chatConnections;
    QString m_roomKey;
    QString m_text;
    bool m_panelExpanded = false;
    bool m_voiceMode = false;
    bool m_typingActive = false;
    bool m_disposed = false;
    Timer m_typingTimer;
    std::optional<ChatMessage> m_replyTarget;
    double m_screenHeight = 800;
    double m_textScale = 1;
    VoiceRecorderState m_voice;
};

} // namespace pm
