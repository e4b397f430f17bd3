// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatRoomStateNotifier.h"
#include "HolderFamily.h"
#include "ReadCountThrottle.h"
#include "RemoteTyping.h"
#include "RoomMessagesNotifier.h"
#include "SendFailure.h"
#include "UploadProgressReporter.h"
#include "core/Clock.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"
#include "models/UserProfile.h"
#include "services/realtime/ChatDataListeners.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/MessageSendApi.h"
#include "services/transfer/AttachmentUpload.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

struct MessageActionFacts;
struct MessageActionItem;
enum class ActionPresentation;
class MessageScrollController;

/// Someone a mention in the composer can name.
struct MentionCandidate {
    QString uid; // decimal
    QString name;
    std::optional<QString> avatarUrl;
};

/// A chat a selection can go to as one merged-forward message.
struct MergeForwardTarget {
    QString roomKey;
    QString name;

    bool operator==(const MergeForwardTarget &) const = default;
};

/// The dialogs the message actions ask; the defaults are the window's alerts.
struct ChatDetailDialogs {
    /// "Recall message?": true only for "Recall".
    std::function<QCoro::Task<bool>()> confirmRecall;
    /// "Forward n messages to name?": true only for "Confirm".
    std::function<QCoro::Task<bool>(int, QString)> confirmMergeForward;
    /// The original of a recalled message: who sent it and what it said.
    std::function<QCoro::Task<void>(QString, QString)> showOriginal;
};
[[nodiscard]] ChatDetailDialogs alertDialogs();

/// The selection key of a message: its client id, else its server id, else its local id.
[[nodiscard]] QString messageSelectionKey(const ChatMessage &message);

/// A room's messages newest first, for a list drawn from the bottom up. A server id listed twice
/// shows once, at its older place; messages without one always show.
class NewestFirstRows : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit NewestFirstRows(QObject *parent = nullptr);
    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void indexMids() const;
    mutable QHash<qint64, int> m_firstRowOfMid;
    mutable bool m_midsStale = true;
    mutable bool m_hasDuplicates = false;
    QList<QMetaObject::Connection> m_sourceConnections;
};

/// The chat detail screen of one room: what opening a room resets and starts, the listeners it
/// keeps while shown, page loading, the scroll rules (stick to the newest message, the
/// back-to-bottom button, older pages near the top), read reports, group read counts, the title,
/// the group's members, role and enter hint, and the room's sync start. Every async step checks
/// that the screen still stands and, for loads, that it still shows the room of the same load
/// generation, so nothing of one room lands in another.
class ChatDetailState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString roomId READ roomId WRITE setRoomId NOTIFY roomKeyChanged)
    Q_PROPERTY(QString roomKey READ roomKey NOTIFY roomKeyChanged)
    Q_PROPERTY(pm::ChatRoomStateNotifier *roomState READ roomStateNotifier NOTIFY roomKeyChanged)
    Q_PROPERTY(pm::RoomMessagesNotifier *messages READ messagesNotifier NOTIFY roomKeyChanged)
    Q_PROPERTY(QAbstractItemModel *newestFirst READ newestFirst CONSTANT)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool routeCurrent READ routeCurrent WRITE setRouteCurrent NOTIFY routeCurrentChanged)
    Q_PROPERTY(QString composerText READ composerText WRITE setComposerText NOTIFY composerTextChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY changed)
    Q_PROPERTY(bool avatarFailed READ avatarFailed WRITE setAvatarFailed NOTIFY changed)
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
    Q_PROPERTY(bool loadingMessages READ loadingMessages NOTIFY changed)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY changed)
    Q_PROPERTY(bool hasMoreOlder READ hasMoreOlder NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY changed)
    Q_PROPERTY(bool stickToBottom READ stickToBottom NOTIFY changed)
    Q_PROPERTY(bool showBackToBottom READ showBackToBottom NOTIFY changed)
    Q_PROPERTY(bool socketAuthenticated READ socketAuthenticated NOTIFY changed)
    Q_PROPERTY(QString groupEnterHint READ groupEnterHint NOTIFY changed)
    Q_PROPERTY(bool showEnterHint READ showEnterHint NOTIFY changed)
    Q_PROPERTY(bool isGroupManager READ isGroupManager NOTIFY changed)
    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidateList NOTIFY changed)
    Q_PROPERTY(pm::RemoteTyping *remoteTyping READ remoteTyping CONSTANT)
    /// The room's failed messages that can be sent again, and what the bar over them says.
    Q_PROPERTY(int failedCount READ failedCount NOTIFY messagesChanged)
    Q_PROPERTY(QString failedText READ failedText NOTIFY messagesChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    /// The flashed message's mid, -1 for none.
    Q_PROPERTY(double highlightedMid READ highlightedMidOrNone NOTIFY highlightChanged)
    /// Selection keys of messages just appended, for their entrance effect.
    Q_PROPERTY(QStringList freshKeys READ freshKeyList NOTIFY freshKeysChanged)
    /// What the pinned bar shows (see pinnedBar()).
    Q_PROPERTY(QVariantMap pinnedBar READ pinnedBar NOTIFY pinnedBarChanged)
    Q_PROPERTY(bool showPinnedBar READ showPinnedBar NOTIFY pinnedBarChanged)
    Q_PROPERTY(bool showEssenceStrip READ showEssenceStrip NOTIFY changed)
    Q_PROPERTY(QString essenceText READ essenceText NOTIFY changed)
    Q_PROPERTY(bool showEnterHintBanner READ showEnterHintBanner NOTIFY changed)
    /// {key, name, pinned, isGroup} of the room, for the chat info page.
    Q_PROPERTY(QVariantMap roomSummaryMap READ roomSummaryMap NOTIFY changed)
    /// The room's summary is known (the title shows "Loading..." until then).
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    Q_PROPERTY(bool essenceEnabled READ essenceEnabled NOTIFY changed)
    /// The peer's uid of a direct room; null for groups and for keys that do not parse.
    Q_PROPERTY(QVariant peerUid READ peerUidValue NOTIFY changed)
    /// The typing line: its text (empty when nobody types) and the key its switch compares.
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingChanged)
    Q_PROPERTY(QString typingKey READ typingKey NOTIFY typingChanged)
    /// {id, senderName, progress} of each peer's upload in progress, shown after the newest message.
    Q_PROPERTY(QVariantList uploadPlaceholders READ uploadPlaceholders NOTIFY typingChanged)
public:
    static constexpr qint64 kDraftSaveDelayMs = 400;
    static constexpr qint64 kWeakNetworkSyncMs = 30'000;
    static constexpr qint64 kTypingSweepMs = 1'000;
    static constexpr double kNearBottomPx = 100;
    static constexpr double kAtBottomPx = 1;
    static constexpr double kOlderLoadPx = 50;
    static constexpr int kDefaultCooldownSeconds = 30;

    explicit ChatDetailState(QObject *parent = nullptr);
    ~ChatDetailState() override;

    /// The room key of a chat route's id: "U…" and "G…" as they stand, a whole decimal number n
    /// as "U" + n ("007" is "U7"), anything else unchanged.
    [[nodiscard]] static QString roomKeyForRouteId(const QString &routeId);
    /// The cooldown setting's text as whole seconds; 30 when it is not an integer.
    [[nodiscard]] static int cooldownSeconds(const QString &text);

    // --- Lifecycle (the view calls these) ------------------------------------------------------
    void classBegin() override {}
    /// The first resolution: the room is opened once its id is known.
    void componentComplete() override { initialise(); }
    /// Opens the room unless already done; the screen is live from then on.
    Q_INVOKABLE void initialise();
    /// Another page covers the screen: no listeners, no read reports.
    Q_INVOKABLE void deactivate();
    Q_INVOKABLE void reactivate();
    /// The screen goes: timers, listeners and subscriptions end, the draft is saved. Also run by
    /// the destructor; a second call does nothing.
    Q_INVOKABLE void dispose();
    [[nodiscard]] bool isMounted() const { return !m_disposed; }

    // --- Fields --------------------------------------------------------------------------------
    [[nodiscard]] const QString &roomId() const { return m_roomId; }
    /// A new id after the first resolution switches rooms, saving the previous room's draft.
    void setRoomId(const QString &id);
    [[nodiscard]] const QString &roomKey() const { return m_roomKey; }
    [[nodiscard]] ChatRoomStateNotifier *roomStateNotifier() const { return m_roomState.get(); }
    [[nodiscard]] RoomMessagesNotifier *messagesNotifier() const { return m_messages.get(); }
    [[nodiscard]] QAbstractItemModel *newestFirst() { return &m_newestFirst; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    [[nodiscard]] bool routeCurrent() const { return m_routeCurrent; }
    void setRouteCurrent(bool current);
    [[nodiscard]] const QString &composerText() const { return m_composerText; }
    void setComposerText(const QString &text);

    [[nodiscard]] const std::optional<ChatRoomSummary> &roomSummary() const { return m_roomSummary; }
    [[nodiscard]] QString title() const { return m_roomSummary ? m_roomSummary->name : QString(); }
    [[nodiscard]] QString avatarUrl() const;
    [[nodiscard]] bool isGroup() const { return m_roomSummary && m_roomSummary->type == ChatType::group; }
    [[nodiscard]] bool avatarFailed() const { return m_avatarFailed; }
    void setAvatarFailed(bool failed);
    [[nodiscard]] bool isActive() const { return m_isActive; }
    [[nodiscard]] bool initialised() const { return m_initialised; }
    [[nodiscard]] bool listenersAttached() const { return m_listenersAttached; }
    [[nodiscard]] int loadGeneration() const { return m_loadGeneration; }
    [[nodiscard]] bool loadingMessages() const { return m_loadingMessages; }
    [[nodiscard]] bool loadingOlder() const { return m_loadingOlder; }
    [[nodiscard]] bool hasMoreOlder() const { return m_hasMoreOlder; }
    [[nodiscard]] const std::optional<QString> &loadError() const { return m_loadError; }
    [[nodiscard]] QString loadErrorText() const { return m_loadError.value_or(QString()); }
    [[nodiscard]] bool stickToBottom() const { return m_stickToBottom; }
    [[nodiscard]] bool showBackToBottom() const { return m_showBackToBottom; }
    [[nodiscard]] bool socketAuthenticated() const { return m_socketAuthenticated; }
    [[nodiscard]] std::optional<qint64> lastReadMidReported() const { return m_lastReadMidReported; }
    [[nodiscard]] const ReadCountThrottle &readCountThrottle() const { return m_readCountThrottle; }
    [[nodiscard]] const QString &groupEnterHint() const { return m_groupEnterHint; }
    [[nodiscard]] bool showEnterHint() const { return m_showEnterHint; }
    [[nodiscard]] bool isGroupManager() const { return m_isGroupManager; }
    [[nodiscard]] const QList<MentionCandidate> &mentionCandidates() const { return m_mentionCandidates; }
    [[nodiscard]] QVariantList mentionCandidateList() const;
    [[nodiscard]] const QList<PinnedMessage> &pinnedMessages() const { return m_pinnedMessages; }
    /// For the pin operations: a new list of the group's pins.
    void setPinnedMessages(QList<PinnedMessage> pins);
    [[nodiscard]] const QList<qint64> &essenceMids() const { return m_essenceMids; }
    [[nodiscard]] bool essenceEnabled() const { return m_essenceEnabled; }
    [[nodiscard]] bool hasWeakNetworkTimer() const { return m_weakNetworkTimer != nullptr; }
    [[nodiscard]] QVariantMap texts() const;
    /// Who is typing or uploading in the room; gone once the screen is disposed.
    [[nodiscard]] RemoteTyping *remoteTyping() const { return m_remoteTyping; }
    [[nodiscard]] const UploadProgressReporter &uploadProgress() const { return m_uploadProgress; }

    // --- Operations ----------------------------------------------------------------------------
    void resetForRoom();
    void attachListeners();
    void detachListeners();
    void connectAndLoad();
    void startRoomSync();
    QCoro::Task<void> initSync(QString roomKey);
    void loadRoomHeader();
    void refreshRoom();
    QCoro::Task<void> loadGroupInfo(qint64 gid);
    void refreshPeerPresence();
    /// The first page; a load already running (first or older) wins.
    Q_INVOKABLE void reload() { runLoadMessages(); }
    QCoro::Task<void> loadMessages();
    QCoro::Task<void> loadOlderMessages();
    void scheduleFillViewport();
    void onScroll();
    [[nodiscard]] bool isNearBottom() const;
    [[nodiscard]] bool isAtBottom() const;
    Q_INVOKABLE void scrollToBottom(bool animate = true);
    /// After new rows: follows them to the newest, unless the list left the newest message
    /// before the frame in which the move would run.
    void followNewest();
    [[nodiscard]] bool canMarkRead() const;
    void markRead();
    /// Reports the newest message read unless its id is previousNewestId (nothing changed).
    void markReadIfNewest(const std::optional<QString> &previousNewestId = std::nullopt);
    void reportRead(qint64 mid);
    void refreshGroupReadCounts();
    void updatePinnedIndex();
    /// The group's pins and essence ids, one load per room at a time; results apply only while
    /// the screen still shows that room.
    void loadPinnedMessages();
    void loadEssence();
    QCoro::Task<void> loadPinned();
    QCoro::Task<void> loadEssenceList();
    /// Fetches the messages of pins the pinned bar has not got yet, one at a time.
    QCoro::Task<void> resolvePinnedMessages(QList<PinnedMessage> pins);
    /// A pinned or essence load of the room runs.
    [[nodiscard]] bool pinnedLoading() const { return m_pinnedLoadingRoom.has_value(); }
    [[nodiscard]] bool essenceLoading() const { return m_essenceLoadingRoom.has_value(); }
    [[nodiscard]] const QHash<qint64, std::optional<ChatMessage>> &pinnedMessageCache() const
    {
        return m_pinnedMessageCache;
    }

    void onSocketStateChanged();
    void onDataChanged();
    void onWindowFocusChanged();
    void onEssenceChanged(qint64 gid);
    /// A message the server refused or the socket could not deliver.
    void onSendError(const QString &clientMid, const QString &code);
    /// The wait and the fallback belong to ChatDataService, so a send outlives the screen.
    [[nodiscard]] static bool httpFallbackSent(const QString &clientMid);

    // --- What the other parts of the screen call -----------------------------------------------
    [[nodiscard]] std::optional<ChatRoomState> roomState() const;
    [[nodiscard]] ChatMessageList roomMessages() const;
    void setReplyTarget(const std::optional<ChatMessage> &message);
    Q_INVOKABLE void clearReplyAndForward() { setReplyTarget(std::nullopt); }
    /// Replies only to a message the server knows and that is not deleted.
    void startReply(const ChatMessage &message);
    Q_INVOKABLE void setPinnedIndex(int index);
    [[nodiscard]] bool canRecallMessage(const ChatMessage &message) const;

    // --- Message actions -----------------------------------------------------------------------
    static constexpr int kMaxMergeForward = 100;
    void setDialogs(ChatDetailDialogs dialogs) { m_dialogs = std::move(dialogs); }
    /// Confirmation, recall at the server, then the message marked deleted everywhere.
    QCoro::Task<void> recallMessage(ChatMessage message);
    /// The original of a recalled message, for the server's root user (the server decides).
    QCoro::Task<void> viewRecalledOriginal(ChatMessage message);
    QCoro::Task<void> togglePin(ChatMessage message);
    QCoro::Task<void> unpinFromSheet(qint64 pinId);
    QCoro::Task<void> toggleEssence(ChatMessage message);
    /// The message's text to the clipboard, told either way.
    void copyToClipboardWithToast(const ChatMessage &message);
    /// The selection as lines of text, oldest first.
    void copySelected();
    /// The selected messages of the room's list, oldest first.
    [[nodiscard]] ChatMessageList selectedMessages() const;
    /// The selection as one merged-forward message to the target; true when it was sent.
    QCoro::Task<bool> mergeForward(QString roomKey, QString name);
    /// The contacts, then the group chats, each once.
    [[nodiscard]] static QList<MergeForwardTarget> mergeForwardCandidates();
    Q_INVOKABLE void exitSelection();
    /// For the view: the actions on the message of this row key (the list's "key").
    Q_INVOKABLE void recall(const QString &key);
    Q_INVOKABLE void viewOriginal(const QString &key);
    Q_INVOKABLE void pin(const QString &key);
    Q_INVOKABLE void unpin(qint64 pinId);
    Q_INVOKABLE void essence(const QString &key);
    Q_INVOKABLE void copyMessage(const QString &key);
    Q_INVOKABLE void copySelection() { copySelected(); }
    /// {roomKey, name, isGroup} of each merge target.
    Q_INVOKABLE [[nodiscard]] QVariantList mergeForwardTargets() const;
    Q_INVOKABLE void mergeForwardTo(const QString &roomKey, const QString &name);
    Q_INVOKABLE void mergeForwardToThisChat();
    /// "Merge forward": the view shows the targets (mergeTargetRequested) and hands the chosen
    /// one to mergeForwardTo; dismissing the sheet does nothing.
    Q_INVOKABLE void mergeForwardToPickedTarget();
    /// Opens the forward picker for the message of this row key, when the server knows it and
    /// it is not deleted.
    Q_INVOKABLE void forwardMessage(const QString &key, QObject *router);
    /// The actions the message of this row key offers in a presentation ("hover", "menu",
    /// "sheet"): {kind, icon, label, highlighted, divider} in order; none while selecting.
    Q_INVOKABLE [[nodiscard]] QVariantList messageActions(const QString &key, const QString &presentation) const;
    /// Runs the action of that kind when the message still offers it; false when it does not.
    Q_INVOKABLE bool runMessageAction(const QString &key, const QString &kind, QObject *router = nullptr);
    [[nodiscard]] MessageActionFacts actionFacts(const ChatMessage &message, bool offersSelection) const;
    [[nodiscard]] QList<MessageActionItem> actionsOf(const ChatMessage &message, ActionPresentation presentation) const;
    /// The room's message of this row key: its cache key.
    [[nodiscard]] std::optional<ChatMessage> messageForKey(const QString &key) const;
    void updateMessageStatus(const QString &clientMid, MessageStatus status,
                             const std::optional<QString> &ackError = std::nullopt,
                             std::optional<qint64> mid = std::nullopt);
    void updateMessageMedia(const QString &clientMid, const MessageMedia &media);
    void removeLocalMessage(const ChatMessage &message);

    // --- Sending -------------------------------------------------------------------------------
    static constexpr qint64 kAckTimeoutMs = ChatDataService::kAckTimeoutMs;
    /// How much of a file on disk its type is told from.
    static constexpr qint64 kTypeSniffBytes = 8192;
    /// The message type a file name stands for, by its extension.
    [[nodiscard]] static MessageType messageTypeForFileName(const QString &fileName);
    /// The composer text, trimmed; nothing for blank text or without the credentials.
    QCoro::Task<void> sendText();
    /// Picked or pasted files, one after another through the attachment pipeline (limit,
    /// compression, upload); each gets its pending message as its upload starts.
    QCoro::Task<void> sendAttachments(QList<ClipboardAttachment> attachments);
    /// A file's message type: image when its content is a picture, else by its name.
    [[nodiscard]] static MessageType attachmentMessageType(const ClipboardAttachment &upload);
    QCoro::Task<void> sendVoice(QString path, std::optional<qint64> durationMs = std::nullopt);
    /// A file already on the server: "hash", "file_name", "size", "mime_type", "download_url".
    QCoro::Task<void> sendServerFile(QVariantMap info, MessageType type);
    QCoro::Task<void> sendFileMessage(QString roomKey, QString clientMid, QString fileHash, qint64 quote,
                                      qint64 forwarded = -1, std::optional<qint64> durationMs = std::nullopt);
    QCoro::Task<void> resendMessage(ChatMessage message);
    QCoro::Task<void> retryUpload(ChatMessage message, QString clientMid, qint64 forwarded, qint64 quote);
    /// Every failed message of the room in list order, each awaited; stops once the screen goes.
    QCoro::Task<void> retryAllFailed();
    void markSendFailed(const QString &clientMid, const QString &code);
    void showSendFailedToast();
    [[nodiscard]] static bool hasSendTimer(const QString &clientMid);
    /// For the view: the composer's send action, a failed bubble's resend, the bar's "Retry all",
    /// and the clipboard paste.
    Q_INVOKABLE void send();
    /// The failed message of this row key (the list's "key").
    Q_INVOKABLE void resend(const QString &key);
    Q_INVOKABLE void retryAll();
    /// The system's open dialog; each chosen file is sent.
    Q_INVOKABLE void pickFiles();
    QCoro::Task<void> pickAndSendFiles();
    [[nodiscard]] int failedCount() const;
    [[nodiscard]] QString failedText() const;
    /// The clipboard's files are sent; else its text replaces the composer's selection (at the
    /// end without one) and composerCaretRequested tells where the caret goes.
    Q_INVOKABLE void pasteFromClipboard(int selectionStart = -1, int selectionEnd = -1);
    /// The key press the composer's paste takes over from the field.
    Q_INVOKABLE [[nodiscard]] static bool isAttachmentPasteKey(int key, int modifiers);

    // --- Jumping to a message and following the list ------------------------------------------
    static constexpr double kRevealAlignment = 0.35;
    static constexpr qint64 kFlashMs = 1600;
    static constexpr int kMaxAttachFrames = 60;
    static constexpr int kMaxJumpPages = 30;
    static constexpr qint64 kLoadIdleWaitMs = 8000;
    static constexpr qint64 kLoadIdlePollMs = 100;
    static constexpr int kMaxFreshMessages = 10;
    static constexpr qint64 kFreshKeysMs = 500;
    static constexpr qint64 kGroupRefreshMs = 2000;
    static constexpr double kEstimateStepViewports = 5;

    [[nodiscard]] std::optional<qint64> highlightedMid() const { return m_highlightedMid; }
    [[nodiscard]] double highlightedMidOrNone() const { return double(m_highlightedMid.value_or(-1)); }
    [[nodiscard]] const QStringList &freshKeyList() const { return m_freshKeys; }
    [[nodiscard]] bool hasMessageKey(qint64 mid) const { return m_messageKeys.contains(mid); }
    /// Brings a loaded message into view (animated) and flashes it.
    Q_INVOKABLE void scrollToMessage(qint64 mid);
    /// Flashes the message for 1.6 s; none: nothing.
    void highlightMessage(std::optional<qint64> mid);
    /// Creates the row key of a message when missing; true when it did (the row carries it a
    /// frame later).
    bool ensureMessageKey(qint64 mid);
    /// Brings the message at this position of the room's list into view (no animation) and
    /// flashes it; a row that is not built is reached by the estimated scroll.
    void scrollToIndex(int position);
    /// Frame by frame towards a row that is not built, at most 5 viewports a frame.
    void scheduleEstimatedScroll(int position, std::optional<qint64> mid, int attempt = 0);
    /// The target's position in the room's list by mid, else id, else client id; -1 when absent.
    [[nodiscard]] int findMessageIndex(const ChatMessage &target) const;
    void setNavigating(bool on);
    /// Finds the message, loading up to 30 older pages, and scrolls to it; a room switch or a
    /// closed screen ends it quietly.
    QCoro::Task<void> jumpToMessage(ChatMessage target);
    /// For the view: the chat info page's result, in the message's local JSON form.
    Q_INVOKABLE void jumpToMessageJson(const QVariantMap &message);
    /// Waits up to 8 s for the running load; true when none runs any more.
    QCoro::Task<bool> waitForLoadIdle();
    void showNoMatchToast();
    /// The listener of the room's list: entrance effect, sticking to the newest message, the
    /// read report and the group refresh. Skips the scrolling and reading while a jump runs.
    void onMessagesChanged(const std::optional<ChatMessageList> &previous, const ChatMessageList &next);
    /// The selection keys of at most 10 messages appended after an unchanged previous list.
    [[nodiscard]] static QStringList newlyAppendedKeys(const ChatMessageList &previous, const ChatMessageList &next);
    /// Pins, essence and read counts again, 2 s after the last change.
    void scheduleGroupRefresh();
    [[nodiscard]] bool groupRefreshPending() const { return m_groupRefreshTimer.isActive(); }
    /// The chat info page closed: a group's info and essence again.
    Q_INVOKABLE void chatInfoClosed();
    /// Direct chats: starts a call and, when it starts, opens the call page through the router.
    Q_INVOKABLE bool startVideoCall(QObject *router = nullptr);
    /// Groups: asks the view for the essence page (essenceListRequested).
    Q_INVOKABLE void openEssenceList();
    /// The essence page of that group closed: its essence ids again while it is still shown.
    Q_INVOKABLE void essenceListClosed(qint64 gid);

    // --- Pinned bar, essence strip and enter hint ----------------------------------------------
    struct PinnedPreview {
        std::optional<ChatMessage> message;
        QString sender; // empty: none
    };
    /// The pin's message (cached, else the loaded one) and its sender's name.
    [[nodiscard]] PinnedPreview pinnedPreview(const PinnedMessage &pin) const;
    /// {index, count, position (" · i/n" or ""), mid, loaded, sender, text, attachment,
    /// attachmentName}; empty without pins.
    [[nodiscard]] QVariantMap pinnedBar() const;
    [[nodiscard]] bool showPinnedBar() const { return isGroup() && !m_pinnedMessages.isEmpty(); }
    [[nodiscard]] bool showEssenceStrip() const { return isGroup() && m_essenceEnabled && !m_essenceMids.isEmpty(); }
    /// "1 essence", n + " essences"; Chinese without a singular.
    [[nodiscard]] QString essenceText() const;
    [[nodiscard]] bool showEnterHintBanner() const
    {
        return isGroup() && !m_groupEnterHint.isEmpty() && m_showEnterHint;
    }
    /// Taps on the bar: the shown pin's message.
    Q_INVOKABLE void openPinnedBarMessage();
    /// {pinId, mid, sender, text} of every pin, and whether the user may unpin, for the sheet.
    Q_INVOKABLE [[nodiscard]] QVariantMap pinnedSheet() const;
    Q_INVOKABLE void dismissEnterHint();
    [[nodiscard]] QVariantMap roomSummaryMap() const;
    [[nodiscard]] bool hasSummary() const { return m_roomSummary.has_value(); }
    [[nodiscard]] QVariant peerUidValue() const;
    /// A group's profile page, "/group/" + gid with the group's name; nothing for other rooms.
    Q_INVOKABLE void openGroupProfile(QObject *router);

    // --- Layout ------------------------------------------------------------------------------
    /// "Select messages" for none, else "1 selected" / "n selected" in the window's language.
    Q_INVOKABLE [[nodiscard]] static QString selectionTitle(int count);
    /// The typing line of these entries ("typing" scope only), by the cached names.
    [[nodiscard]] static QString typingLine(const QList<RemoteTypingState> &entries, const QString &language);
    [[nodiscard]] QString typingText() const;
    [[nodiscard]] QString typingKey() const;
    /// The synthetic rows standing for the peers' uploads, one per "uploading" entry.
    [[nodiscard]] QList<ChatMessage> uploadPlaceholderMessages() const;
    [[nodiscard]] QVariantList uploadPlaceholders() const;

    // --- Drafts ------------------------------------------------------------------------------
    /// The composer text becomes the open room's chat draft.
    void saveDraftNow();
    void saveDraftFor(const QString &roomKey, const QString &text);
    /// Puts the room's draft into the composer, only while the room is still shown and the
    /// composer still empty.
    QCoro::Task<void> restoreDraft(QString roomKey);

signals:
    void roomKeyChanged();
    void windowChanged();
    void routeCurrentChanged();
    void composerTextChanged();
    /// The room's message list changed.
    void messagesChanged();
    /// The view is to offer mergeForwardTargets() for the selection's merged forward.
    void mergeTargetRequested();
    /// Any of the shown fields changed.
    void changed();
    void textsChanged();
    /// A paste put text into the composer: the caret goes to this place.
    void composerCaretRequested(int caret);
    void highlightChanged();
    void freshKeysChanged();
    void pinnedBarChanged();
    /// The view is to show the group's essence page; essenceListClosed(gid) when it closes.
    void essenceListRequested(qint64 gid, const QString &name);
    void typingChanged();

private:
    /// The text of key in the window's language.
    [[nodiscard]] static QString localText(const QString &key);
    void runLoadMessages();
    void runLoadOlderMessages();
    void watchRoom();
    void attachScrollListener();
    void detachScrollListener();
    void cancelWeakNetworkTimer();
    /// Tells the notifications which room this screen shows while it is the page in front.
    void updateViewedRoom();
    void onComposerTextChanged();
    /// Runs fn after the next frame of the window (the next event-loop turn without one),
    /// unless the screen went meanwhile.
    void afterFrame(std::function<void()> fn);
    [[nodiscard]] MessageScrollController *scrollController() const;
    [[nodiscard]] std::optional<qint64> ownUid() const;
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] static bool holdsCredentials();
    struct Credentials {
        qint64 uid = 0;
        QString password;
    };
    /// The signed-in uid and the saved password; none without either.
    [[nodiscard]] static std::optional<Credentials> credentials();
    /// The group id of a "G" room key.
    [[nodiscard]] static std::optional<qint64> groupIdOf(const QString &roomKey);
    /// What a group request needs: the credentials and the open group's id.
    struct GroupCall {
        Credentials creds;
        QString roomKey;
        qint64 gid = 0;
    };
    /// None on a closed screen, without the credentials, or outside a group.
    [[nodiscard]] std::optional<GroupCall> groupCall() const;
    /// The screen still stands and shows that room.
    [[nodiscard]] static bool showsRoom(const QPointer<ChatDetailState> &self, const QString &roomKey)
    {
        return self && !self->m_disposed && self->m_roomKey == roomKey;
    }
    /// Unpins at the server; then the pin leaves the list, or the list is loaded again.
    QCoro::Task<void> unpinPin(GroupCall call, qint64 pinId, bool reload);
    /// The room key's group load has ended: its marker goes unless a newer load took it.
    static void clearLoading(const QPointer<ChatDetailState> &self, std::optional<QString> ChatDetailState::*marker,
                             const QString &roomKey);
    [[nodiscard]] bool stillShows(const QString &key, int generation) const
    {
        return !m_disposed && key == m_roomKey && generation == m_loadGeneration;
    }
    void setRoomSummaryFromProfile(const UserProfile &profile);
    QCoro::Task<void> fetchPeerProfile(QString roomKey, int generation, qint64 uid, bool fromRefresh);
    void subscribeSendFailures();
    void unsubscribeSendFailures();
    QCoro::Task<void> refreshReadCount(QString roomKey, int generation, qint64 mid);

    // Sending
    /// Socket when last seen signed in and not forwarded (then the ack timer runs and none is
    /// returned), else the HTTP send's answer.
    QCoro::Task<std::optional<api::SendResult>> dispatchText(QString roomKey, QString clientMid, QString text,
                                                             qint64 quote, qint64 forwarded);
    /// The socket packet went out: ChatDataService waits for its acknowledgement.
    static void armAckTimer(const QString &roomKey, const SendFailureHttpFallback &request);
    /// The status of a send of roomKey, made whether or not the screen (self) still stands or
    /// still shows that room; only a live screen of that room also drops the message's timer.
    static void settleSend(const QPointer<ChatDetailState> &self, const QString &roomKey, const QString &clientMid,
                           MessageStatus status, const std::optional<QString> &ackError = std::nullopt,
                           std::optional<qint64> mid = std::nullopt);
    /// The HTTP outcome of a send: sent, refused with the server's code, or "send.rejected"
    /// (never over a message that meanwhile went through); tells the user on a live screen.
    static void settleHttp(const QPointer<ChatDetailState> &self, const QString &roomKey, const QString &clientMid,
                           const api::SendResult &result);
    /// An exception during a send: logged, the message failed with "send.network", and told.
    static void failOnNetwork(const QPointer<ChatDetailState> &self, const QString &roomKey, const QString &clientMid,
                              const QString &logText, const QString &error);
    static void storeMessageStatus(const QString &roomKey, const QString &clientMid, MessageStatus status,
                                   const std::optional<QString> &ackError, std::optional<qint64> mid);
    static void storeMessageMedia(const QString &roomKey, const QString &clientMid, const MessageMedia &media);
    /// The file message over HTTP, for a screen that may have gone meanwhile.
    static QCoro::Task<void> sendFileOverHttp(QPointer<ChatDetailState> self, QString roomKey, QString clientMid,
                                              QString fileHash, qint64 quote, qint64 forwarded,
                                              std::optional<qint64> durationMs);
    [[nodiscard]] AttachmentUploadCallbacks attachmentCallbacks();
    /// The pending message of an attachment whose upload starts.
    UploadTarget startAttachmentMessage(const ClipboardAttachment &upload);
    void onAttachmentUploaded(const FileAttachmentInfo &file, const UploadTarget &target);
    static QCoro::Task<void> sendUploadedAttachment(QPointer<ChatDetailState> self, QString roomKey, QString clientMid,
                                                    MessageMedia media, qint64 quote);
    /// An uploaded file's media onto its message, then its file message; for a screen that may
    /// have gone or moved on meanwhile.
    static QCoro::Task<void> sendUploaded(QPointer<ChatDetailState> self, QString roomKey, QString clientMid,
                                          MessageMedia uploaded, qint64 quote, qint64 forwarded);
    [[nodiscard]] ChatMessage pendingMessage(const QString &clientMid, const QString &text, MessageType type,
                                             std::optional<MessageMedia> media, bool textSend) const;
    [[nodiscard]] qint64 replyQuote() const;
    /// Uploads the message's file, then sends its file message; what goes wrong marks it failed.
    QCoro::Task<void> uploadAndSend(QString roomKey, QString clientMid, MessageMedia media, qint64 quote,
                                    qint64 forwarded, bool toastOnNoHash, QString failureLog);

    // Typing, upload progress and send failures
    void attachTypingListeners();
    void detachTypingListeners();
    /// Empties the remote typing table; raiseVersion tells the views when it held entries.
    void clearRemoteTyping(bool raiseVersion);
    void stopTyping();

    // Room and holders
    QString m_roomId;
    QString m_roomKey;
    HolderHandle<ChatRoomStateNotifier> m_roomState;
    HolderHandle<RoomMessagesNotifier> m_messages;
    NewestFirstRows m_newestFirst;
    QPointer<MessageScrollController> m_attachedScrollController;
    QList<QMetaObject::Connection> m_scrollConnections;
    QPointer<QQuickWindow> m_window;
    bool m_routeCurrent = true;
    QString m_viewedRoom; // the room this screen told the notifications it shows

    // Lifecycle
    bool m_isActive = true;
    bool m_initialised = false;
    bool m_resolved = false; // initialise ran, maybe before the room id was known
    bool m_disposed = false;
    bool m_listenersAttached = false;
    int m_loadGeneration = 0;

    // Per room
    std::optional<ChatRoomSummary> m_roomSummary;
    bool m_avatarFailed = false;
    QList<MentionCandidate> m_mentionCandidates;
    QString m_groupEnterHint;
    bool m_showEnterHint = true;
    bool m_isGroupManager = false;
    bool m_loadingMessages = false;
    // From the opening until the newest page is in: an older page before it would start from
    // whatever the room held already (a synced or pushed message) and the newest page would
    // then be turned away, leaving out every message between.
    bool m_firstPageDue = false;
    bool m_loadingOlder = false;
    bool m_hasMoreOlder = true;
    std::optional<QString> m_loadError;
    bool m_stickToBottom = true;
    bool m_showBackToBottom = false;
    bool m_socketAuthenticated = false;
    std::optional<qint64> m_lastReadMidReported;
    ReadCountThrottle m_readCountThrottle;
    QList<PinnedMessage> m_pinnedMessages;
    QHash<qint64, std::optional<ChatMessage>> m_pinnedMessageCache;
    std::optional<QString> m_pinnedLoadingRoom;
    std::optional<ChatMessageList> m_pinnedIndexSource;
    QHash<qint64, int> m_messageIndexByMid;
    QList<qint64> m_essenceMids;
    bool m_essenceEnabled = true;
    std::optional<QString> m_essenceLoadingRoom;
    ChatDetailDialogs m_dialogs = alertDialogs();

    // Jumps and the list listener
    std::optional<qint64> m_highlightedMid;
    Timer m_highlightTimer;
    QSet<qint64> m_messageKeys;
    QStringList m_freshKeys;
    Timer m_freshKeysTimer;
    Timer m_groupRefreshTimer;
    void cancelJumpTimers();
    /// Remembers the loaded messages of the pins the bar has not cached yet.
    void cachePinnedFromList();

    // Composer and drafts
    QString m_composerText;
    QPair<int, int> m_pasteSelection{-1, -1}; // where pasted text goes
    AttachmentUploader *m_attachments = nullptr;
    bool m_suppressDraftSave = false;
    Timer m_draftSaveTimer;
    Timer *m_weakNetworkTimer = nullptr;

    // Typing and uploads
    QPointer<RemoteTyping> m_remoteTyping;
    UploadProgressReporter m_uploadProgress;

    // Listeners and subscriptions
    std::optional<ListenerId> m_dataListener;
    QPointer<ChatDataService> m_dataListenerOwner;
    QSet<QString> m_peerFetches; // rooms whose peer profile is being fetched
    QList<QMetaObject::Connection> m_listenerConnections;
    QMetaObject::Connection m_sendFailureSubscription;
    QMetaObject::Connection m_fallbackFailureSubscription;
};

} // namespace pm
