// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen: the actions on messages already in the room (recall and its original,
// pins, essence, copying, merged forward). The server checks every right itself; the screen only
// shows what it answered.
#include "ChatDetailState.h"

#include "ForwardTargets.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/PlatformRegistry.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/MessageActionsApi.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"

#include <QCoreApplication>

#include <algorithm>

namespace pm {

namespace {

// %1 in "mergeText" is the number of messages, %2 the target's name.
const LocalizedText kTexts[] = {
    {"recallTitle", "Recall message?", "撤回消息？", "撤回消息乎？"},
    {"recallText", "This removes the message content for everyone. This action cannot be undone.",
     "消息内容将对所有人移除，且无法恢复。", "消息之文將為眾人所移，且不可復。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"recall", "Recall", "撤回", "撤回"},
    {"recallFailed", "Could not recall the message", "消息撤回失败", "消息撤回未成"},
    {"originalFailed", "Failed to load the original message", "加载原文失败", "載原文未成"},
    {"originalEmpty", "No original content available", "没有可用的原文内容", "無可用之原文"},
    {"originalTitle", "Original Recalled Message", "撤回消息原文", "已撤回消息之原文"},
    {"sender", "Sender", "发送者", "發者"},
    {"content", "Content", "内容", "內容"},
    {"essenceFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
    {"nothingToCopy", "No messages to copy", "没有可复制的消息", "無可複製之訊息"},
    {"copied", "Copied to clipboard", "已复制到剪贴板", "已複至剪貼板"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"image", "[Image]", "[图片]", "［圖］"},
    {"video", "[Video]", "[视频]", "［影］"},
    {"audio", "[Audio]", "[音频]", "［音］"},
    {"file", "[File]", "[文件]", "［案］"},
    {"mergedLine", "Merged forward · ", "合并转发 · ", "合併轉發 · "},
    {"groupChat", "Group chat", "群聊", "群聊"},
    {"tooMany", "Up to 100 messages can be forwarded at once", "一次最多转发 100 条消息", "一次至多轉發一百條訊息"},
    {"onlyText", "Only text messages can be merged and forwarded", "仅文本消息可合并转发", "僅文本訊息可合併轉發"},
    {"mergeTitle", "Merge forward?", "合并转发？", "合併轉發？"},
    {"mergeText", "Forward %1 messages to %2?", "转发 %1 条消息到 %2？", "轉發 %1 條訊息至 %2？"},
    {"confirm", "Confirm", "确认", "確認"},
    {"mergeSent", "Merged forward sent", "合并转发已发送", "合併轉發已發送"},
    {"mergeFailed", "Could not merge forward messages", "合并转发失败", "合併轉發失敗"},
};

// Looks a label up by its key in kTexts, in the language L10n holds at the moment of the call. A
// text already handed out therefore does not follow a later language change.
QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }

// The type is checked before the value because QVariant::toBool also converts other types, such as
// the string "yes" or the number 1. An alert that ends without a bool answer counts as not
// confirmed.
bool isTrue(const QVariant &v) { return v.metaType().id() == QMetaType::Bool && v.toBool(); }

// The strings come by value because a coroutine that suspends must own what it uses later;
// references to the caller's temporaries could dangle by then.
QCoro::Task<bool> confirmByAlert(QString title, QString message, QString yes, bool destructive)
{
    AlertOptions o;
    o.title = std::move(title);
    o.message = std::move(message);
    // Cancel carries false and the confirming action carries true, which is the value isTrue looks
    // for in the answer. The last flag marks a confirmation that destroys something, as recall
    // does and merged forward does not.
    o.actions = {AlertAction{text("cancel"), false}, AlertAction{std::move(yes), true, true, destructive}};
    const QVariant value = co_await AlertService::instance().showPellmarAlert(std::move(o));
    co_return isTrue(value);
}

/// The text through the platform clipboard; false when it did not take it.
bool writeClipboard(const QString &value)
{
    auto *clipboard = platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    // The channel pointer may be null as well as unavailable, so the log picks its reason
    // accordingly: a channel that exists names its own, a null one counts as not registered.
    if (!clipboard || !clipboard->isAvailable()) {
        appLogger().warning(QStringLiteral("ChatDetail copy: no clipboard"),
                            clipboard ? clipboard->unavailableReason() : QStringLiteral("not registered"));
        return false;
    }
    return clipboard->setText(value);
}

// A failed copy is shown as an error and a successful one as plain information. Single and
// multiple copying both report through here.
void showCopyOutcome(bool copied)
{
    SnackbarService::instance().show(copied ? text("copied") : text("copyFailed"),
                                     copied ? SnackbarService::Info : SnackbarService::Error);
}

/// The line a selected message copies as; empty for one that copies as nothing.
QString copyLine(const ChatMessage &m)
{
    switch (m.type()) {
    case MessageType::text: return m.text().trimmed();
    case MessageType::image: return text("image");
    case MessageType::video: return text("video");
    case MessageType::audio: return text("audio");
    case MessageType::file:
        // Trimming matters when the file has no name: "[File]" plus a space plus nothing becomes
        // "[File]", while a named one gives "[File] report.pdf".
        return (text("file") + u' ' + (m.media() ? m.media()->fileName.value_or(QString()) : QString())).trimmed();
    case MessageType::mergedForward: {
        // A missing source name and an empty one are treated alike, so a merged message from an
        // unnamed room copies as "Merged forward · Group chat" in English.
        const std::optional<QString> source = m.mergedForward() ? m.mergedForward()->sourceRoomName : std::nullopt;
        return (text("mergedLine") + (source && !source->isEmpty() ? *source : text("groupChat"))).trimmed();
    }
    }
    // Reached for a type with no case above. The empty result makes copySelected leave the message
    // out.
    return {};
}

} // namespace

// Builds the dialogs as callables, so ChatDetailState asks its questions through m_dialogs without
// knowing the alert service. The lambdas capture nothing, so a suspended dialog coroutine does not
// depend on the lambda object that started it.
ChatDetailDialogs alertDialogs()
{
    ChatDetailDialogs d;
    d.confirmRecall = [] { return confirmByAlert(text("recallTitle"), text("recallText"), text("recall"), true); };
    d.confirmMergeForward = [](int count, QString name) {
        // The count is filled in first and the name last: 3 and "Team" give "Forward 3 messages to
        // Team?". In this order a name that itself contains something like %1 is left as it is.
        return confirmByAlert(text("mergeTitle"), text("mergeText").arg(count).arg(name), text("confirm"), false);
    };
    d.showOriginal = [](QString sender, QString shown) -> QCoro::Task<void> {
        AlertOptions o;
        o.title = text("originalTitle");
        o.message = text("sender") + QStringLiteral(": ") + sender + QStringLiteral("\n\n") + text("content")
            + QStringLiteral(":\n") + shown;
        // Lets the user select the recalled text inside the alert.
        o.selectableMessage = true;
        // The toolkit's own word for closing, in the language Qt was given.
        o.actions = {AlertAction{QCoreApplication::translate("QPlatformTheme", "Close"), true, true}};
        (void)co_await AlertService::instance().showPellmarAlert(std::move(o));
    };
    return d;
}

// The key under which a message is held in the selection: the client mid if there is one, else the
// server's mid, else the id. Code that adds to or tests selectedKeys must use this same function,
// since selectedMessages compares against its result.
QString messageSelectionKey(const ChatMessage &message)
{
    if (message.hasClientMid())
        return *message.clientMid();
    if (message.mid())
        return QString::number(*message.mid());
    return message.id();
}

// --- Looking messages up -------------------------------------------------------------------------

std::optional<ChatMessage> ChatDetailState::messageForKey(const QString &key) const
{
    // Keys from the view are compared with cacheKey, not with messageSelectionKey. The first match
    // is returned as a copy, so it stays usable when the room's list changes later.
    for (const ChatMessage &m : roomMessages())
        if (m.cacheKey() == key)
            return m;
    return std::nullopt;
}

// Resolves the selected keys against the room's present messages. A key whose message is no longer
// in the list is dropped silently, so the result can be shorter than the selection.
ChatMessageList ChatDetailState::selectedMessages() const
{
    const std::optional<ChatRoomState> state = roomState();
    if (!state || state->selectedKeys().isEmpty())
        return {};
    ChatMessageList out;
    for (const ChatMessage &m : roomMessages())
        if (state->selectedKeys().contains(messageSelectionKey(m)))
            out << m;
    // Orders by time, because copying and merged forward follow this order and not the order of
    // tapping. The sort is stable: messages with equal timestamps keep their order in the room.
    std::stable_sort(out.begin(), out.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.timestampMs() < b.timestampMs(); });
    return out;
}

void ChatDetailState::exitSelection()
{
    if (m_roomState)
        m_roomState->exitSelection();
}

// --- Recall ---------------------------------------------------------------------------------------

QCoro::Task<void> ChatDetailState::recallMessage(ChatMessage message)
{
    if (m_disposed || !canRecallMessage(message))
        co_return;
    // The screen can be destroyed while a coroutine waits. After each co_await, self is tested
    // first, then m_disposed for a screen that still exists but has been closed.
    QPointer self(this);
    QCoro::Task<bool> asking = m_dialogs.confirmRecall();
    const bool confirmed = co_await std::move(asking);
    if (!self || self->m_disposed || !confirmed)
        co_return;
    const std::optional<Credentials> creds = credentials();
    // Credentials are read after the dialog, so a session that ended while the question was open
    // stops the recall here.
    if (!creds)
        co_return;
    const qint64 mid = *message.mid();
    // Remembers the room the recall belongs to, since the user may open another one while the
    // request runs.
    const QString roomKey = self->m_roomKey;
    QCoro::Task<std::optional<Json>> recalling = api::recallMessage(creds->uid, creds->password, mid);
    const std::optional<Json> recalled = co_await std::move(recalling);
    if (!self || self->m_disposed)
        co_return;
    if (!recalled) {
        SnackbarService::instance().show(text("recallFailed"));
        co_return;
    }
    // The store is updated before the room is compared, so the recall is recorded even if the user
    // has moved on. When the answer does not name who deleted the message, the own uid is used.
    ChatDataService::instance().applyRecall(mid, api::recallDeletedAtMs(*recalled),
                                            api::recallDeletedBy(*recalled).value_or(creds->uid), roomKey);
    if (self->m_roomKey != roomKey)
        co_return;
    const std::optional<ChatRoomState> state = self->roomState();
    // A reply that is being written to the recalled message loses its target. An empty mid in the
    // target does not equal the number, so a target without one is left alone.
    if (state && state->replyTarget() && state->replyTarget()->mid() == mid)
        self->setReplyTarget(std::nullopt);
    // The recalled message may be among the pins, so a group asks for its pin list again.
    if (isGroupRoomKey(roomKey))
        self->loadPinnedMessages();
}

// Loads the content of a recalled message and shows it in a dialog. The answer is used for that
// dialog alone: neither the store nor the message is changed.
QCoro::Task<void> ChatDetailState::viewRecalledOriginal(ChatMessage message)
{
    // Like every other action it needs the saved password: without it nothing is sent.
    const std::optional<Credentials> creds = credentials();
    if (m_disposed || !creds || !message.mid())
        co_return;
    QPointer self(this);
    QCoro::Task<std::optional<Json>> loading = api::getRecalledOriginal(creds->uid, creds->password, *message.mid());
    const std::optional<Json> original = co_await std::move(loading);
    if (!self || self->m_disposed)
        co_return;
    if (!original) {
        SnackbarService::instance().show(text("originalFailed"));
        co_return;
    }
    const QString sender = rec::get(*original, "sender_uid") ? rec::looseText(*rec::get(*original, "sender_uid"))
                                                             : QString();
    // An answer without a content type is treated as plain text.
    const QString contentType = rec::get(*original, "content_type")
        ? rec::looseText(*rec::get(*original, "content_type"))
        : QStringLiteral("plain");
    const QString content = rec::get(*original, "content") ? rec::looseText(*rec::get(*original, "content"))
                                                           : QString();
    QString shown;
    if (contentType == QLatin1String("file")) {
        const Json *name = rec::get(*original, "file_name");
        // A file shows two lines, its name and then its content; without a file_name the content
        // takes the place of the name.
        shown = (name ? rec::looseText(*name) : content) + u'\n' + content;
    } else {
        // An empty text is replaced by a notice, so the dialog does not open with nothing under
        // the content label.
        shown = content.isEmpty() ? text("originalEmpty") : content;
    }
    QCoro::Task<void> showing = self->m_dialogs.showOriginal(sender, shown);
    co_await std::move(showing);
}

// --- Pins and essence -----------------------------------------------------------------------------

QCoro::Task<void> ChatDetailState::togglePin(ChatMessage message)
{
    const std::optional<GroupCall> call = groupCall();
    if (!call || !message.mid())
        co_return;
    const qint64 mid = *message.mid();
    // A pin is found by the message's mid but removed by its own pin id, so the loaded pin list is
    // what decides between pinning and unpinning.
    const auto pinned = std::find_if(m_pinnedMessages.cbegin(), m_pinnedMessages.cend(),
                                     [&](const PinnedMessage &p) { return p.messageId == mid; });
    if (pinned == m_pinnedMessages.cend()) {
        QPointer self(this);
        QCoro::Task<bool> pinning = api::pinMessage(call->creds.uid, call->creds.password, call->gid, mid);
        const bool done = co_await std::move(pinning);
        // Pinning answers with success alone and not with the new pin, so the list has to be
        // loaded to learn its id. A screen now on another room is left untouched.
        if (done && showsRoom(self, call->roomKey))
            self->loadPinnedMessages();
        co_return;
    }
    // The call data and pin id are passed by value, so nothing refers into m_pinnedMessages once
    // the coroutine is suspended and the list may change.
    QCoro::Task<void> unpinning = unpinPin(*call, pinned->pinId, false);
    co_await std::move(unpinning);
}

// Takes the pin id directly, without looking for the message, so it also works for a pin whose
// message is not among the loaded ones. The list is loaded afresh afterwards.
QCoro::Task<void> ChatDetailState::unpinFromSheet(qint64 pinId)
{
    if (const std::optional<GroupCall> call = groupCall()) {
        QCoro::Task<void> unpinning = unpinPin(*call, pinId, true);
        co_await std::move(unpinning);
    }
}

// Both ways of unpinning end here. With reload the server's list is fetched; without it the pin is
// removed from a local copy.
QCoro::Task<void> ChatDetailState::unpinPin(GroupCall call, qint64 pinId, bool reload)
{
    QPointer self(this);
    QCoro::Task<bool> unpinning = api::unpinMessage(call.creds.uid, call.creds.password, call.gid, pinId);
    const bool done = co_await std::move(unpinning);
    if (!done || !showsRoom(self, call.roomKey))
        co_return;
    if (reload) {
        self->loadPinnedMessages();
        co_return;
    }
    // The bar drops the pin at once; the list is not asked for again.
    QList<PinnedMessage> pins = self->m_pinnedMessages;
    pins.removeIf([&](const PinnedMessage &p) { return p.pinId == pinId; });
    // The count is taken before the list is moved away, as a moved-from list can no longer be
    // relied on for its size.
    const int count = int(pins.size());
    self->setPinnedMessages(std::move(pins));
    // Keeps the shown index inside the shortened list. With three pins and index 2, removing one
    // leaves count 2, so the index becomes 1; with no pins left it becomes 0.
    if (self->m_roomState && self->m_roomState->pinnedIndex() >= count)
        self->setPinnedIndex(std::max(0, count - 1));
}

QCoro::Task<void> ChatDetailState::toggleEssence(ChatMessage message)
{
    const std::optional<GroupCall> call = groupCall();
    if (!call || !message.mid())
        co_return;
    const qint64 mid = *message.mid();
    // The direction is fixed before the request, so the list is later changed in the way the
    // server was asked, even if m_essenceMids was reloaded meanwhile.
    const bool remove = m_essenceMids.contains(mid);
    QPointer self(this);
    QCoro::Task<bool> changing = remove ? api::removeEssence(call->creds.uid, call->creds.password, call->gid, mid)
                                        : api::addEssence(call->creds.uid, call->creds.password, call->gid, mid);
    const bool done = co_await std::move(changing);
    if (!self || self->m_disposed)
        co_return;
    // A failure is reported even when another room is open by now; the room check below guards
    // only the change of the list.
    if (!done) {
        SnackbarService::instance().show(text("essenceFailed"));
        co_return;
    }
    if (!showsRoom(self, call->roomKey))
        co_return;
    // The add looks at the list once more because it may have gained this mid during the request.
    // Each mid should appear once.
    if (remove)
        self->m_essenceMids.removeAll(mid);
    else if (!self->m_essenceMids.contains(mid))
        self->m_essenceMids.append(mid);
    emit self->changed();
}

// --- Copying --------------------------------------------------------------------------------------

void ChatDetailState::copyToClipboardWithToast(const ChatMessage &message)
{
    // A single message is copied with its text untouched, whereas copySelected trims text messages
    // and uses labels for the other types.
    if (m_disposed || message.isDeleted())
        return;
    showCopyOutcome(writeClipboard(message.text()));
}

void ChatDetailState::copySelected()
{
    QStringList lines;
    for (const ChatMessage &m : selectedMessages()) {
        if (m.isDeleted())
            continue;
        const QString line = copyLine(m);
        if (!line.isEmpty())
            lines << line;
    }
    // Deleted messages and blank texts give no line, so a selection made up of them ends here and
    // the clipboard keeps what it had.
    if (lines.isEmpty()) {
        SnackbarService::instance().show(text("nothingToCopy"));
        return;
    }
    const bool copied = writeClipboard(lines.join(u'\n'));
    if (!m_disposed)
        showCopyOutcome(copied);
}

// --- Merged forward -------------------------------------------------------------------------------

QList<MergeForwardTarget> ChatDetailState::mergeForwardCandidates()
{
    const ChatDataService &data = ChatDataService::instance();
    QList<MergeForwardTarget> out;
    for (const ForwardTarget &t : forwardCandidates(data.contacts(), data.rooms()))
        out.append({t.roomKey, t.name});
    return out;
}

// Yields true when the server accepted the forward; a refusal, a cancelled question or a failure
// yields false. The selection is left as it was in those cases, so the user can correct it and try
// again.
QCoro::Task<bool> ChatDetailState::mergeForward(QString roomKey, QString name)
{
    const ChatMessageList selected = selectedMessages();
    if (m_disposed || selected.isEmpty())
        co_return false;
    if (selected.size() > kMaxMergeForward) {
        SnackbarService::instance().show(text("tooMany"));
        co_return false;
    }
    // One unsuitable message refuses the whole selection; nothing is left out behind the user's
    // back.
    if (std::any_of(selected.cbegin(), selected.cend(),
                    [](const ChatMessage &m) { return m.type() != MessageType::text || m.isDeleted(); })) {
        SnackbarService::instance().show(text("onlyText"));
        co_return false;
    }
    QList<qint64> mids;
    // The request names messages by the server's mid, so one without a mid cannot be included. The
    // list keeps the time order of the selection.
    for (const ChatMessage &m : selected)
        if (m.mid())
            mids << *m.mid();
    if (mids.isEmpty())
        co_return false;
    QPointer self(this);
    QCoro::Task<bool> asking = m_dialogs.confirmMergeForward(int(selected.size()), name);
    const bool confirmed = co_await std::move(asking);
    if (!self || self->m_disposed || !confirmed)
        co_return false;
    const std::optional<Credentials> creds = credentials();
    if (!creds)
        co_return false;
    // The roomKey here is the target's, not that of the room on screen. The merged message gets a
    // fresh client mid of its own.
    QCoro::Task<std::optional<Json>> sending = api::redirectMessages(creds->uid, creds->password, roomKey, mids,
                                                                     api::newClientMid());
    const std::optional<Json> reply = co_await std::move(sending);
    if (!self || self->m_disposed)
        co_return false;
    if (!reply) {
        SnackbarService::instance().show(text("mergeFailed"));
        co_return false;
    }
    self->exitSelection();
    SnackbarService::instance().show(text("mergeSent"));
    co_return true;
}

QVariantList ChatDetailState::mergeForwardTargets() const
{
    QVariantList out;
    for (const MergeForwardTarget &t : mergeForwardCandidates())
        out << QVariantMap{{QStringLiteral("roomKey"), t.roomKey},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("isGroup"), isGroupRoomKey(t.roomKey)}};
    return out;
}

// Starts the forward without waiting for it, so the outcome reaches the user through the snackbars
// in mergeForward and the bool result is dropped.
void ChatDetailState::mergeForwardTo(const QString &roomKey, const QString &name)
{
    if (!m_disposed && !roomKey.isEmpty())
        runDetached(mergeForward(roomKey, name), QStringLiteral("ChatDetail.mergeForward"));
}

void ChatDetailState::mergeForwardToPickedTarget()
{
    if (!m_disposed)
        emit mergeTargetRequested();
}

void ChatDetailState::mergeForwardToThisChat()
{
    // The summary supplies the name for the question, so nothing happens until the room has one.
    if (m_roomSummary)
        mergeForwardTo(m_roomKey, m_roomSummary->name);
}

// --- What the view calls --------------------------------------------------------------------------

void ChatDetailState::forwardMessage(const QString &key, QObject *router)
{
    // The cast gives null for an object that is not an AppRouter, which the test below turns into
    // no action. The message also needs a mid and must not be deleted.
    auto *navigator = qobject_cast<router::AppRouter *>(router);
    const std::optional<ChatMessage> m = messageForKey(key);
    if (m_disposed || !navigator || !m || !m->mid() || m->isDeleted())
        return;
    navigator->push(QStringLiteral("/forward"), QVariant::fromValue(*m));
}

void ChatDetailState::recall(const QString &key)
{
    // A key with no matching message is ignored. The found message is copied into the coroutine,
    // which may outlive the list it came from.
    if (const std::optional<ChatMessage> m = messageForKey(key))
        runDetached(recallMessage(*m), QStringLiteral("ChatDetail.recall"));
}

void ChatDetailState::viewOriginal(const QString &key)
{
    if (const std::optional<ChatMessage> m = messageForKey(key))
        runDetached(viewRecalledOriginal(*m), QStringLiteral("ChatDetail.viewRecalledOriginal"));
}

void ChatDetailState::pin(const QString &key)
{
    if (const std::optional<ChatMessage> m = messageForKey(key))
        runDetached(togglePin(*m), QStringLiteral("ChatDetail.togglePin"));
}

void ChatDetailState::unpin(qint64 pinId) { runDetached(unpinFromSheet(pinId), QStringLiteral("ChatDetail.unpin")); }

void ChatDetailState::essence(const QString &key)
{
    if (const std::optional<ChatMessage> m = messageForKey(key))
        runDetached(toggleEssence(*m), QStringLiteral("ChatDetail.toggleEssence"));
}

void ChatDetailState::copyMessage(const QString &key)
{
    if (const std::optional<ChatMessage> m = messageForKey(key))
        copyToClipboardWithToast(*m);
}

} // namespace pm
