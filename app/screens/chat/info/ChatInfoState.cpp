// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatInfoState.h"

#include "ChatExport.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/RoomRecords.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"
#include "services/store/LocalMessageStore.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>
#include <QSaveFile>

namespace pm {

namespace {
// Runs one room's chat info page, from reading its settings to writing its messages to a file. The
// view's calls start detached coroutines, which wait on a service, the message store or the save
// dialog and check that the page is still there before they touch it again. Room properties must
// be set before initialise(), which copies the stored settings and locks those setters. Pin and
// level change on screen first, alias and description only after a successful save. Export takes
// two steps: loadExport() keeps the messages, then writeExport() turns them into a file.
const LocalizedText kTexts[] = {
    {"editChat", "Edit Chat", "编辑聊天", "纂聊天"},
    {"noDescription", "No description yet", "暂无描述", "暫無描述"},
    {"pinChat", "Pin Chat", "置顶聊天", "置頂聊天"},
    {"pinChatSubtitle", "Pin this chat to the top of the list", "将此聊天固定在列表顶部", "置此聊天於列之頂"},
    {"groupManagement", "Group Management", "群组管理", "羣組管理"},
    {"notificationLevel", "Notification Level", "通知级别", "通知之級"},
    {"allMessages", "All Messages", "全部消息", "全數消息"},
    {"allMessagesSubtitle", "Receive notifications for all messages", "接收所有消息的通知", "收所有消息之通知"},
    {"mentionsOnly", "Mentions Only", "仅提及", "唯提及"},
    {"mentionsOnlySubtitle", "Only receive notifications when mentioned", "仅当有人提及您时接收通知",
     "唯有人提及君時收通知"},
    {"mute", "Mute", "静音", "靜音"},
    {"muteSubtitle", "Do not receive any notifications", "不接收任何通知", "不收任何通知"},
    {"searchMessages", "Search Messages", "搜索消息", "搜消息"},
    {"searchMessagesSubtitle", "Search for messages in this chat", "在此聊天中搜索消息", "於此聊中搜消息"},
    {"searchAll", "Search all chats", "搜索所有聊天", "搜索所有聊天"},
    {"export", "Export chat history", "导出聊天记录", "導出聊天記錄"},
    {"exportJson", "Export JSON", "导出 JSON", "導出 JSON"},
    {"exportCsv", "Export CSV", "导出 CSV", "導出 CSV"},
    {"alias", "Chat Alias", "聊天别名", "聊天之別名"},
    {"aliasHint", "Custom name visible only to you", "仅您可见的自定义名称", "惟君可見之自定名稱"},
    {"description", "Chat Description", "聊天描述", "聊天之述"},
    {"descriptionHint", "Custom description visible only to you", "仅您可见的自定义描述", "惟君可見之自定描述"},
    {"save", "Save", "保存", "存"},
    {"pinned", "Chat pinned", "已置顶聊天", "已置頂聊天"},
    {"unpinned", "Chat unpinned", "已取消置顶", "已取消置頂"},
    {"updated", "Chat information updated", "聊天信息已更新", "聊天之資已更"},
    {"failed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
    {"nothingToExport", "No messages to export", "暂无消息可导出", "暫無消息可導出"},
    {"exported", "Chat history exported", "聊天记录已导出", "聊天記錄已導出"},
    {"back", "Back", "返回", "返"},
    {"profile", "Profile", "资料", "資料"},
};
} // namespace

ChatInfoState::ChatInfoState(QObject *parent) : QObject(parent)
{
    // levelLabel is translated too but notifies through changed(), so a language switch needs both
    // signals; textsChanged() alone would leave the old label on screen.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
}

ChatInfoState::~ChatInfoState() { dispose(); }

QVariantMap ChatInfoState::texts() const { return L10n::instance().texts(kTexts); }

void ChatInfoState::toast(const QString &key)
{
    SnackbarService::instance().show(lookupText(kTexts, key), SnackbarService::Info);
}

QString ChatInfoState::levelText(int level)
{
    switch (level) {
    case 1: return lookupText(kTexts, QStringLiteral("mentionsOnly"));
    case 2: return lookupText(kTexts, QStringLiteral("mute"));
    default: return lookupText(kTexts, QStringLiteral("allMessages"));
    }
}

QString ChatInfoState::levelLabel() const { return levelText(m_notifyLevel); }

// Takes effect only before initialise(). Afterwards the key is frozen, so saves and exports keep
// addressing the room whose settings were read.
void ChatInfoState::setRoomKey(const QString &key)
{
    if (m_initialised || key == m_roomKey)
        return;
    m_roomKey = key;
    emit changed();
}

void ChatInfoState::setRoomName(const QString &name)
{
    if (m_initialised || name == m_roomName)
        return;
    m_roomName = name;
    emit changed();
}

void ChatInfoState::setRoomPinned(bool pinned)
{
    if (m_initialised || pinned == m_roomPinned)
        return;
    m_roomPinned = pinned;
    emit changed();
}

// The first letter of the key tells the kind of room, 'G' here and 'U' in peerUid(). At most one
// of the two has a value; any other key, the empty one included, gives neither.
std::optional<qint64> ChatInfoState::groupId() const
{
    return m_roomKey.startsWith(u'G') ? roomKeyId(m_roomKey) : std::nullopt;
}

std::optional<qint64> ChatInfoState::peerUid() const
{
    return m_roomKey.startsWith(u'U') ? roomKeyId(m_roomKey) : std::nullopt;
}

// Runs from componentComplete(), after QML has assigned the declared properties. With an empty key
// it returns before setting m_initialised, so the setters stay open and a later call can still do
// the work.
void ChatInfoState::initialise()
{
    if (m_initialised || m_roomKey.isEmpty())
        return;
    m_initialised = true;
    const RoomMeta meta = ChatDataService::instance().roomMeta(m_roomKey);
    // Either source is enough: a stored false does not override a summary that says pinned.
    m_isPinned = meta.isPinned || m_roomPinned;
    m_notifyLevel = int(meta.notifyLevel);
    m_alias = meta.alias.trimmed();
    m_title = m_alias.isEmpty() ? m_roomName : m_alias;
    m_description = meta.description;
    emit changed();
}

// --- Settings ----------------------------------------------------------------------------------

void ChatInfoState::setPinned(bool on) { runDetached(togglePin(on), QStringLiteral("ChatInfo.togglePin")); }

// Shared path of the pin switch and the level choice. The caller must put the same value in value
// and in changes: one goes to the member, the other to the server. The old value waits in the
// coroutine and is written back on refusal.
template <typename T>
QCoro::Task<bool> ChatInfoState::applyAtOnce(T ChatInfoState::*field, T value, api::RoomPreferenceChanges changes)
{
    QPointer self(this);
    const T before = this->*field;
    this->*field = value;
    emit changed();
    QCoro::Task<bool> updating = ChatDataService::instance().updateRoomPreferences(m_roomKey, changes);
    const bool ok = co_await updating;
    // self must be tested before any member is used, since the object can be destroyed during the
    // wait. Success needs no further write, as the field already holds the value.
    if (ok || !self || self->gone())
        co_return ok;
    self->*field = before;
    emit self->changed();
    toast(QStringLiteral("failed"));
    co_return false;
}

QCoro::Task<void> ChatInfoState::togglePin(bool on)
{
    QPointer self(this);
    QCoro::Task<bool> applying = applyAtOnce(&ChatInfoState::m_isPinned, on, {.isPinned = on});
    const bool ok = co_await applying;
    // Tested again although applyAtOnce() did so, because that returns true also when the page has
    // gone.
    if (ok && self && !self->gone())
        toast(on ? QStringLiteral("pinned") : QStringLiteral("unpinned"));
}

void ChatInfoState::chooseLevel(int level) { runDetached(updateLevel(level), QStringLiteral("ChatInfo.updateLevel")); }

QCoro::Task<void> ChatInfoState::updateLevel(int level)
{
    QCoro::Task<bool> applying = applyAtOnce(&ChatInfoState::m_notifyLevel, level, {.notifyLevel = level});
    // The result is dropped: applyAtOnce() has already rolled back and reported a refusal.
    co_await applying;
}

void ChatInfoState::saveEdit(const QString &alias, const QString &description)
{
    runDetached(save(alias, description), QStringLiteral("ChatInfo.save"));
}

// Takes its texts by value, because the coroutine outlives the saveEdit() call and its references.
// Only m_saving changes before the answer, so a refusal has no texts to restore.
QCoro::Task<bool> ChatInfoState::save(QString alias, QString description)
{
    QPointer self(this);
    const QString newAlias = alias.trimmed();
    const QString newDescription = description.trimmed();
    m_saving = true;
    emit changed();
    QCoro::Task<bool> updating = ChatDataService::instance().updateRoomPreferences(
        m_roomKey, {.alias = newAlias, .description = newDescription});
    const bool ok = co_await updating;
    if (!self || self->gone())
        co_return ok;
    self->m_saving = false;
    if (!ok) {
        emit self->changed();
        toast(QStringLiteral("failed"));
        co_return false;
    }
    self->m_alias = newAlias;
    self->m_title = newAlias.isEmpty() ? self->m_roomName : newAlias;
    self->m_description = newDescription;
    emit self->changed();
    // The new title and the cleared m_saving are in place before this signal, so a directly
    // connected handler reads the finished state.
    emit self->editSaved();
    toast(QStringLiteral("updated"));
    co_return true;
}

// --- Export ------------------------------------------------------------------------------------

void ChatInfoState::exportHistory() { runDetached(loadExport(), QStringLiteral("ChatInfo.loadExport")); }

QCoro::Task<bool> ChatInfoState::loadExport()
{
    QPointer self(this);
    ChatMessageList messages;
    try {
        QCoro::Task<QList<ChatMessage>> loading = LocalMessageStore::instance().loadMessages(m_roomKey);
        messages = co_await loading;
    } catch (...) {
        appLogger().error(QStringLiteral("LocalMessageStore loadMessages error"), currentFailureText());
    }
    if (!self || self->gone())
        co_return false;
    // writeExport() reads this copy, so messages that arrive while the user picks a format are not
    // in the file. An empty result replaces an earlier copy as well.
    self->m_exportMessages = messages;
    if (messages.isEmpty()) {
        toast(QStringLiteral("nothingToExport"));
        co_return false;
    }
    emit self->exportFormatRequested();
    co_return true;
}

void ChatInfoState::exportAs(const QString &format)
{
    runDetached(writeExport(format), QStringLiteral("ChatInfo.writeExport"));
}

// The format is matched case-sensitively: "CSV" or an empty string returns false with no message
// and no log entry.
QCoro::Task<bool> ChatInfoState::writeExport(QString format)
{
    QPointer self(this);
    const bool csv = format == QStringLiteral("csv");
    if (!csv && format != QStringLiteral("json"))
        co_return false;
    try {
        // Built before the first wait. Once the dialog is open the export needs nothing more from
        // the page, so the file is still written if the page goes meanwhile.
        const QByteArray bytes = csv ? chatHistoryCsv(m_exportMessages) : chatHistoryJson(m_exportMessages);
        auto *dialogs = platform::channel<platform::FileSelectorChannel>(platform::names::kFileSelector);
        if (!dialogs || !dialogs->isAvailable())
            throw std::runtime_error("no save dialog: "
                                     + (dialogs ? dialogs->unavailableReason() : QString()).toStdString());
        platform::FileDialogOptions options;
        options.suggestedName = chatExportFileName(m_roomKey, csv ? QStringLiteral("csv") : QStringLiteral("json"));
        options.filters = {{csv ? QStringLiteral("CSV") : QStringLiteral("JSON"),
                            {csv ? QStringLiteral("csv") : QStringLiteral("json")}}};
        QCoro::Task<std::optional<QString>> asking = dialogs->savePath(options);
        const std::optional<QString> chosen = co_await asking;
        // Leaving the dialog without a path is not an error: no log entry, no message.
        if (!chosen || chosen->isEmpty())
            co_return false;
        // QSaveFile writes to a temporary file and replaces the target only in commit(). If a step
        // fails, the exception drops the object uncommitted and an existing file at that path
        // stays as it was.
        QSaveFile out(*chosen);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw std::runtime_error("cannot write the export: " + out.errorString().toStdString());
    } catch (...) {
        appLogger().error(QStringLiteral("ChatInfo export failed"), currentFailureText());
        if (self && !self->gone())
            toast(QStringLiteral("failed"));
        co_return false;
    }
    if (self && !self->gone())
        toast(QStringLiteral("exported"));
    co_return true;
}

} // namespace pm
