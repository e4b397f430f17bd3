// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatListState.h"

#include "ChatListFormat.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>
#include <QUrl>

namespace pm {

namespace {
// Mirrors the rooms and contacts held by ChatDataService into four row models for QML and runs the
// pin and local-clear actions. The data flows one way: a store change calls the listener,
// rebuild() splits and trims the lists, and update() touches just the rows that differ. The
// actions change no row themselves; they call the store, and new rows come back through the
// listener. Each action is a coroutine that can outlive this object, so it holds a QPointer and
// checks it after waiting.
const LocalizedText kTexts[] = {
    {"empty", "No chats yet", "还没有会话", "尚無會話"},
    {"pinnedSection", "Pinned", "置顶会话", "置頂會話"},
    {"pin", "Pin Chat", "置顶聊天", "置頂聊天"},
    {"unpin", "Unpin Chat", "取消置顶", "罷置頂"},
    {"clear", "Clear Local Chat Data", "清除本地聊天数据", "清除本地聊天資料"},
    {"clearText", "This will delete all cached messages for this chat. Server messages won't be affected. Continue?",
     "这将删除此聊天的所有缓存消息。服务器消息不受影响。继续吗？",
     "此操作將刪除該聊天之所有快取消息。伺服器之消息不受影響。繼續乎？"},
    {"cancel", "Cancel", "取消", "罷"},
    {"clearButton", "Clear", "清除", "清"},
    {"cleared", "Local chat data cleared", "本地聊天数据已清除", "本地聊天資料已清"},
    {"pinned", "Chat pinned", "已置顶聊天", "已置頂聊天"},
    {"unpinned", "Chat unpinned", "已取消置顶", "已取消置頂"},
    {"failed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
};

/// Most changes touch one room: the rows that differ are replaced in place while the order
/// stands; only a changed order goes through the full comparison.
template <typename Model, typename Row>
void update(Model &model, const QList<Row> &rows)
{
    // Equal lists end here, so a store change that left this model's rows alone touches nothing in
    // the view.
    const QList<Row> &current = model.rows();
    if (current == rows)
        return;
    // The key field is named differently in the two row types, and `if constexpr` compiles just
    // the branch that fits Row.
    const auto keyOf = [](const Row &r) {
        if constexpr (std::is_same_v<Row, ContactEntry>)
            return r.roomKey;
        else
            return r.key;
    };
    // The sizes are compared first because this form of std::equal reads as many entries of rows
    // as current has, and would run past the end of a shorter list.
    const bool sameOrder = current.size() == rows.size()
        && std::equal(current.cbegin(), current.cend(), rows.cbegin(),
                      [&](const Row &a, const Row &b) { return keyOf(a) == keyOf(b); });
    if (!sameOrder) {
        model.setRows(rows);
        return;
    }
    // Here both lists have the same keys at the same positions, so an index means the same room in
    // both. When the unread count of the fifth room goes from 2 to 3, only index 4 is replaced.
    for (int i = 0; i < rows.size(); ++i)
        if (!(current.at(i) == rows.at(i)))
            model.replaceRecord(i, rows.at(i));
}

// Reads the language at each call, so a message shown after a wait uses the language set by then.
QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }

QCoro::Task<bool> confirmClearByAlert()
{
    AlertOptions o;
    o.title = text("clear");
    o.message = text("clearText");
    o.actions = {AlertAction{text("cancel"), false}, AlertAction{text("clearButton"), true, true, true}};
    const QVariant value = co_await AlertService::instance().showPellmarAlert(std::move(o));
    // Only a bool that is true counts as consent. A result of another type, such as an empty
    // QVariant, is taken as a no.
    co_return value.metaType().id() == QMetaType::Bool &&value.toBool();
}

// An absent value becomes an invalid QVariant, which QML can tell apart from an empty string.
QVariant optionalText(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }
} // namespace

std::optional<QString> chatRoomIdFromLocation(const QString &location)
{
    const QUrl url(location);
    if (!url.isValid())
        return std::nullopt;
    // Only the path is split, so a query does not end up in the key: "/chat/U42?tab=1" gives
    // "chat" and "U42", hence "U42". "/chat" has one segment and gives none, while segments after
    // the second are ignored.
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    if (segments.size() < 2 || segments.at(0) != QLatin1String("chat"))
        return std::nullopt;
    return segments.at(1);
}

// The roles are computed from the record when they are read; labels and badges are not stored in
// it. With 120 unread, "badge" gives "120" while "compactBadge" gives "99+".
ChatListRows::ChatListRows(QObject *parent)
    : RecordListModel(
        {
            {KeyRole, "key", [](const ChatRoomSummary &r) { return QVariant(r.key); }},
            {NameRole, "name", [](const ChatRoomSummary &r) { return QVariant(r.name); }},
            {AvatarRole, "avatarUrl", [](const ChatRoomSummary &r) { return optionalText(r.avatarUrl); }},
            {IsGroupRole, "isGroup", [](const ChatRoomSummary &r) { return QVariant(r.type == ChatType::group); }},
            {LastTextRole, "lastText", [](const ChatRoomSummary &r) { return optionalText(r.lastText); }},
            {TimeLabelRole, "timeLabel",
             [](const ChatRoomSummary &r) {
                 return r.lastTimeMs ? QVariant(formatChatListTime(*r.lastTimeMs, nowMs(), L10n::instance().language()))
                                     : QVariant(QString());
             }},
            {UnreadRole, "unread", [](const ChatRoomSummary &r) { return QVariant(r.unreadCount); }},
            {BadgeRole, "badge", [](const ChatRoomSummary &r) { return QVariant(chatListBadgeText(r.unreadCount)); }},
            {CompactBadgeRole, "compactBadge",
             [](const ChatRoomSummary &r) { return QVariant(compactBadgeText(r.unreadCount)); }},
            {PeerUidRole, "peerUid",
             [](const ChatRoomSummary &r) {
                 // A group has no peer, whatever its key looks like. A direct room "U42" gives 42;
                 // a key that does not parse gives an invalid QVariant, which
                 // PresenceDotState::setUid turns into no uid.
                 const auto uid = r.type == ChatType::group ? std::nullopt : directPeerUid(r.key);
                 return uid ? QVariant(*uid) : QVariant();
             }},
            {PinnedRole, "pinned", [](const ChatRoomSummary &r) { return QVariant(r.isPinned); }},
        },
        [](const ChatRoomSummary &r) { return r.key; }, parent)
{}

ContactRows::ContactRows(QObject *parent)
    : RecordListModel(
        {
            {KeyRole, "key", [](const ContactEntry &c) { return QVariant(c.roomKey); }},
            {NameRole, "name", [](const ContactEntry &c) { return QVariant(c.name); }},
            {AvatarRole, "avatarUrl", [](const ContactEntry &c) { return optionalText(c.avatarUrl); }},
            // The profile route takes the key without its "U" (the key itself when it has none).
            {UidRole, "profileId",
             [](const ContactEntry &c) { return QVariant(c.roomKey.startsWith(u'U') ? c.roomKey.mid(1) : c.roomKey); }},
        },
        [](const ContactEntry &c) { return c.roomKey; }, parent)
{}

ChatListState::ChatListState(QObject *parent)
    : QObject(parent), m_pinned(this), m_others(this), m_railRooms(this), m_railContacts(this),
      m_confirmClear(&confirmClearByAlert)
{
    QPointer self(this);
    // The listener belongs to the store and not to this QObject, so Qt does not disconnect it; the
    // id is kept for the destructor, and the QPointer covers a call that comes after destruction.
    m_listener = ChatDataService::instance().addListener([self] {
        if (self)
            self->rebuild();
    });
    // A new language changes the labels but not the records, so update() would find the lists
    // equal and keep the old text on screen. Emptying the three room models first makes rebuild()
    // insert their rows again. The contact rows hold no translated text and stay.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        // Time labels are words of the language too.
        m_pinned.setRows({});
        m_others.setRows({});
        m_railRooms.setRows({});
        rebuild();
    });
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, &ChatListState::pinnedExpandedChanged);
    // The listener reports later changes only; this call takes in what the store holds already.
    rebuild();
}

ChatListState::~ChatListState()
{
    // At shutdown the store may be gone before this object, so its existence is checked before
    // instance() is used.
    if (m_listener && ChatDataService::exists())
        ChatDataService::instance().removeListener(*m_listener);
}

void ChatListState::rebuild()
{
    const ChatDataService &data = ChatDataService::instance();
    QList<ChatRoomSummary> pinned;
    QList<ChatRoomSummary> others;
    others.reserve(data.rooms().size());
    // Both parts keep the store's order. With 12 rooms of which 2 are pinned, pinned gets 2 and
    // others 10, while the rail takes the first 10 of the whole list, pinned ones included.
    for (const ChatRoomSummary &room : data.rooms())
        (room.isPinned ? pinned : others).append(room);
    update(m_pinned, pinned);
    update(m_others, others);
    update(m_railRooms, data.rooms().mid(0, kRailEntries));
    update(m_railContacts, data.contacts().mid(0, kRailEntries));
    const bool loading = data.isLoadingRooms();
    const bool empty = data.rooms().isEmpty();
    // The skeleton and the empty state both derive from these two flags, so one signal after both
    // are set keeps QML from seeing a half-updated pair.
    if (loading != m_loading || empty != m_empty) {
        m_loading = loading;
        m_empty = empty;
        emit changed();
    }
}

bool ChatListState::pinnedExpanded() const
{
    // The settings store holds this value and no copy is kept here, which is why the constructor
    // forwards its changed signal.
    return SettingsStore::instance().get(settings::chatPinnedSectionExpanded);
}

void ChatListState::setPinnedExpanded(bool on)
{
    if (on == pinnedExpanded())
        return;
    runDetached(SettingsStore::instance().set(settings::chatPinnedSectionExpanded.key.toString(), on),
                QStringLiteral("ChatList.setPinnedExpanded"));
    emit pinnedExpandedChanged();
}

void ChatListState::setLocation(const QString &location)
{
    if (location == m_location)
        return;
    // selectedKey is derived from the location and shares its signal, so the highlighted row
    // follows without a field of its own.
    m_location = location;
    emit locationChanged();
}

QVariantMap ChatListState::texts() const { return L10n::instance().texts(kTexts); }

void ChatListState::togglePin(const QString &roomKey)
{
    // Returns to QML at once; the outcome is reported by the coroutine through the snackbar.
    runDetached(runTogglePin(roomKey), QStringLiteral("ChatList.togglePin"));
}

void ChatListState::clearLocalChatData(const QString &roomKey)
{
    runDetached(runClearLocal(roomKey), QStringLiteral("ChatList.clearLocalChatData"));
}

// The key is taken by value because the coroutine needs it after the caller's string may be gone.
QCoro::Task<void> ChatListState::runTogglePin(QString roomKey)
{
    QPointer self(this);
    const auto &rooms = ChatDataService::instance().rooms();
    const auto room = std::find_if(rooms.cbegin(), rooms.cend(),
                                   [&](const ChatRoomSummary &r) { return r.key == roomKey; });
    // A key the store does not list ends the action without a message.
    if (room == rooms.cend())
        co_return;
    // The target state is fixed before the wait, as the store may change its rooms meanwhile and
    // leave the iterator and reference stale.
    const bool pin = !room->isPinned;
    try {
        const bool ok = co_await ChatDataService::instance().setRoomPinned(roomKey, pin);
        if (!self)
            co_return;
        if (ok)
            SnackbarService::instance().show(text(pin ? "pinned" : "unpinned"), SnackbarService::Success);
        else
            SnackbarService::instance().showError(text("failed"));
    } catch (...) {
        // The text is fetched inside the handler, where the exception is still the current one.
        const QString failure = currentFailureText();
        if (self)
            SnackbarService::instance().showError(text("failed") + QStringLiteral(": ") + failure);
    }
}

QCoro::Task<void> ChatListState::runClearLocal(QString roomKey)
{
    QPointer self(this);
    const bool confirmed = co_await m_confirmClear();
    // If the page went away while the question was open, nothing is cleared, even after a yes.
    if (!self || !confirmed)
        co_return;
    try {
        auto clearing = ChatDataService::instance().clearLocalRoomData(roomKey);
        co_await clearing;
        // Once confirmed, the clearing does not depend on this object; its absence only drops the
        // message.
        if (self)
            SnackbarService::instance().show(text("cleared"), SnackbarService::Success);
    } catch (...) {
        const QString failure = currentFailureText();
        if (self)
            SnackbarService::instance().showError(text("failed") + QStringLiteral(": ") + failure);
    }
}

} // namespace pm
