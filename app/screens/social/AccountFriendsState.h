// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SocialSupport.h"

#include "core/RecordListModel.h"
#include "models/UserProfile.h"
#include "services/realtime/ChatDataListeners.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// One blocked user as the card and the sheet show it.
struct BlockedRow {
    qint64 uid = 0;
    QString name;      // the profile's username, else "U" and the uid
    QString avatarUrl; // versioned; empty without a profile or picture
    bool busy = false; // the sheet's unblock of this uid is in flight
    bool operator==(const BlockedRow &) const = default;
};

/// Rows by uid: uid, name, avatarUrl, handle ("@U" and the uid), route and busy.
class BlockedRows : public RecordListModel<BlockedRow> {
public:
    explicit BlockedRows(QObject *parent = nullptr);
};

/// The friends and blocked users of the account tab: the friends from the chat store with
/// presence (online first), the blocked list once per section with the missing profiles looked up
/// in batches. Answers that come back after the section went, or under another account, drop.
class AccountFriendsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *friends READ friends CONSTANT)
    Q_PROPERTY(pm::ListModelBase *blocked READ blocked CONSTANT)
    Q_PROPERTY(QString friendsSummary READ friendsSummary NOTIFY changed)
    Q_PROPERTY(QString blockedSummary READ blockedSummary NOTIFY changed)
    Q_PROPERTY(bool loadingBlocked READ loadingBlocked NOTIFY changed)
    Q_PROPERTY(QString blockedEmptyText READ blockedEmptyText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit AccountFriendsState(QObject *parent = nullptr);
    ~AccountFriendsState() override;

    [[nodiscard]] social::FriendRows *friends() { return &m_friends; }
    [[nodiscard]] BlockedRows *blocked() { return &m_blocked; }
    [[nodiscard]] int onlineCount() const { return m_onlineCount; }
    [[nodiscard]] QString friendsSummary() const;
    [[nodiscard]] QString blockedSummary() const;
    [[nodiscard]] bool loadingBlocked() const { return m_loadingBlocked; }
    [[nodiscard]] bool blockedFailed() const { return m_blockedFailed; }
    [[nodiscard]] QString blockedEmptyText() const;
    [[nodiscard]] QVariantMap texts() const { return social::texts(); }
    [[nodiscard]] const std::optional<QList<qint64>> &blockedUids() const { return m_blockedUids; }
    /// The rows of the blocked list as they stand (the sheet copies them when it opens).
    [[nodiscard]] QList<BlockedRow> blockedRows() const { return m_blocked.rows(); }
    /// The friends online first, as they stand (the sheet keeps this order while it is open).
    [[nodiscard]] QList<ContactEntry> friendsNow() const;

    /// After the section's first frame: the contact list once when it is empty, then the
    /// blocked list. Later calls do nothing.
    Q_INVOKABLE void start();
    /// A sheet of the section opens: the sheets take their rows as they stand now.
    Q_INVOKABLE void openingSheet() { emit sheetOpening(); }
    QCoro::Task<void> loadBlocked();
    /// False without a signed-in account or when the server refused; on success the uid leaves
    /// the card.
    QCoro::Task<bool> unblock(qint64 uid);

signals:
    void changed();
    void textsChanged();
    void sheetOpening();

private:
    void rebuildFriends();
    void rebuildBlocked();

    social::FriendRows m_friends;
    BlockedRows m_blocked;
    int m_onlineCount = 0;
    std::optional<QList<qint64>> m_blockedUids;
    QHash<qint64, std::optional<UserProfile>> m_profiles;
    bool m_loadingBlocked = false;
    bool m_blockedFailed = false;
    bool m_started = false;
    std::optional<ListenerId> m_listener;
};

/// The friends sheet: the friends in the order they had when it opened; presence changes
/// update the subtitles only, and a pull reloads the contacts without moving the rows.
class FriendsSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::AccountFriendsState *section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(pm::ListModelBase *friends READ friends CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit FriendsSheetState(QObject *parent = nullptr);

    [[nodiscard]] AccountFriendsState *section() const { return m_section; }
    void setSection(AccountFriendsState *section);
    [[nodiscard]] social::FriendRows *friends() { return &m_rows; }
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] QVariantMap texts() const { return social::texts(); }
    /// The sheet opens: it takes the section's friends as they are now.
    void snapshot();
    Q_INVOKABLE void refresh();

signals:
    void sectionChanged();
    void refreshingChanged();
    void textsChanged();

private:
    void updateSubtitles();

    QPointer<AccountFriendsState> m_section;
    QMetaObject::Connection m_opening;
    QList<ContactEntry> m_order;
    social::FriendRows m_rows;
    bool m_refreshing = false;
};

/// The blocked sheet: its own copy of the list made when it opens, one unblock in flight at a
/// time (a second moves the indicator), a row dropped once its unblock went through.
class BlockedSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::AccountFriendsState *section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(pm::ListModelBase *blocked READ blocked CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit BlockedSheetState(QObject *parent = nullptr);

    [[nodiscard]] AccountFriendsState *section() const { return m_section; }
    void setSection(AccountFriendsState *section);
    [[nodiscard]] BlockedRows *blocked() { return &m_rows; }
    [[nodiscard]] std::optional<qint64> inFlight() const { return m_inFlight; }
    [[nodiscard]] QVariantMap texts() const { return social::texts(); }
    /// The sheet opens: it takes its own copy of the section's list.
    void snapshot();
    Q_INVOKABLE void unblock(qint64 uid);
    QCoro::Task<void> runUnblock(qint64 uid);

signals:
    void sectionChanged();
    void textsChanged();

private:
    void showRows();

    QPointer<AccountFriendsState> m_section;
    QMetaObject::Connection m_opening;
    QList<BlockedRow> m_list;
    std::optional<qint64> m_inFlight;
    BlockedRows m_rows;
};

} // namespace pm
