// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/RoomRecords.h"
#include "services/realtime/ChatDataListeners.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

/// The rows of the chat list, one per room summary, matched by room key so that a change of one
/// room (its unread count, its last message) updates that row only.
class ChatListRows : public RecordListModel<ChatRoomSummary> {
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        AvatarRole,
        IsGroupRole,
        LastTextRole,
        TimeLabelRole,
        UnreadRole,
        BadgeRole,
        CompactBadgeRole,
        PeerUidRole,
        PinnedRole,
    };
    explicit ChatListRows(QObject *parent = nullptr);
};

/// The contacts the collapsed rail lists.
class ContactRows : public RecordListModel<ContactEntry> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, NameRole, AvatarRole, UidRole };
    explicit ContactRows(QObject *parent = nullptr);
};

/// The room key of a location "/chat/<key>"; none for any other location.
[[nodiscard]] std::optional<QString> chatRoomIdFromLocation(const QString &location);

/// The chat list of the chat home: the pinned section and the other rooms as the chat store
/// keeps them, the skeleton while the first list loads, the row of the open room, the pin and
/// local-clear actions, and the first rooms and contacts of the collapsed rail. Shows what
/// ChatDataService holds; loads nothing itself.
class ChatListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *pinnedRooms READ pinnedRooms CONSTANT)
    Q_PROPERTY(pm::ListModelBase *otherRooms READ otherRooms CONSTANT)
    Q_PROPERTY(pm::ListModelBase *railRooms READ railRooms CONSTANT)
    Q_PROPERTY(pm::ListModelBase *railContacts READ railContacts CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool showSkeleton READ showSkeleton NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(bool pinnedExpanded READ pinnedExpanded WRITE setPinnedExpanded NOTIFY pinnedExpandedChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY locationChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr int kSkeletonRows = 10;
    static constexpr int kRailEntries = 10;

    explicit ChatListState(QObject *parent = nullptr);
    ~ChatListState() override;

    [[nodiscard]] ListModelBase *pinnedRooms() { return &m_pinned; }
    [[nodiscard]] ListModelBase *otherRooms() { return &m_others; }
    [[nodiscard]] ListModelBase *railRooms() { return &m_railRooms; }
    [[nodiscard]] ListModelBase *railContacts() { return &m_railContacts; }
    [[nodiscard]] const ChatListRows &pinnedRows() const { return m_pinned; }
    [[nodiscard]] const ChatListRows &otherRows() const { return m_others; }
    [[nodiscard]] const ChatListRows &railRoomRows() const { return m_railRooms; }
    [[nodiscard]] const ContactRows &railContactRows() const { return m_railContacts; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool showSkeleton() const { return m_loading && m_empty; }
    [[nodiscard]] bool showEmpty() const { return !m_loading && m_empty; }
    [[nodiscard]] bool pinnedExpanded() const;
    void setPinnedExpanded(bool on);
    [[nodiscard]] QString location() const { return m_location; }
    void setLocation(const QString &location);
    [[nodiscard]] QString selectedKey() const { return chatRoomIdFromLocation(m_location).value_or(QString()); }
    [[nodiscard]] QVariantMap texts() const;

    /// Asks "Clear Local Chat Data"; true only for "Clear". The default is the window's alert.
    void setConfirmClear(std::function<QCoro::Task<bool>()> confirm) { m_confirmClear = std::move(confirm); }

    /// Pins the room when it is not pinned, else unpins it; tells the outcome.
    Q_INVOKABLE void togglePin(const QString &roomKey);
    /// After the user confirms: the room's local messages go; tells the outcome.
    Q_INVOKABLE void clearLocalChatData(const QString &roomKey);
    QCoro::Task<void> runTogglePin(QString roomKey);
    QCoro::Task<void> runClearLocal(QString roomKey);

    /// The rows as the chat store holds them now.
    void rebuild();

signals:
    void changed();
    void pinnedExpandedChanged();
    void locationChanged();
    void textsChanged();

private:
    ChatListRows m_pinned;
    ChatListRows m_others;
    ChatListRows m_railRooms;
    ContactRows m_railContacts;
    bool m_loading = false;
    bool m_empty = true;
    QString m_location;
    std::optional<ListenerId> m_listener;
    std::function<QCoro::Task<bool>()> m_confirmClear;
};

} // namespace pm
