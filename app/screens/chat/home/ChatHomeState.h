// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/session/SingleFlight.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// The chat home page: its Messages and Contacts tabs (the last one chosen is kept for the
/// process), the invitation and friend-request badges, the loading line, the new-chat entries the
/// server allows, the add-friend lookup, and keeping the chat services running for the signed-in
/// user while the page stands.
class ChatHomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString inviteBadge READ inviteBadge NOTIFY changed)
    Q_PROPERTY(QString friendBadge READ friendBadge NOTIFY changed)
    Q_PROPERTY(bool canAddFriend READ canAddFriend NOTIFY featuresChanged)
    Q_PROPERTY(bool canCreateGroup READ canCreateGroup NOTIFY featuresChanged)
    Q_PROPERTY(bool showNewChatButton READ showNewChatButton NOTIFY featuresChanged)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY lookingUpChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ChatHomeState(QObject *parent = nullptr);
    ~ChatHomeState() override;

    /// The tab every new chat home opens on: the one last chosen in this process.
    [[nodiscard]] static int lastTabIndex();
    static void resetLastTabIndexForTests();

    [[nodiscard]] int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString inviteBadge() const { return badgeText(m_inviteCount); }
    [[nodiscard]] QString friendBadge() const { return badgeText(m_friendCount); }
    [[nodiscard]] bool canAddFriend() const;
    [[nodiscard]] bool canCreateGroup() const;
    [[nodiscard]] bool showNewChatButton() const { return canAddFriend() || canCreateGroup(); }
    [[nodiscard]] bool lookingUp() const { return m_lookingUp; }
    /// A pull to refresh runs: its indicator stays up, and another pull waits for it.
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] QVariantMap texts() const;
    /// A badge of n: nothing below 1, n up to 99, "99+" from 100 on.
    [[nodiscard]] static QString badgeText(qint64 count);

    /// Starts the chat services for the signed-in user: joins a restart already running, and
    /// never attaches the chat store again when the session's start did so for this user.
    static QCoro::Task<void> refreshServices();
    /// The chat list and the friends' presence again, both at once.
    Q_INVOKABLE void pullRefresh();
    /// The rooms again from the server, after a group was made here.
    Q_INVOKABLE void reloadRooms();
    QCoro::Task<void> runPullRefresh();
    /// The add-friend dialog's text: a whole decimal number is a uid, anything else a user name.
    /// Ends in profileFound or in "User not found".
    Q_INVOKABLE void addFriend(const QString &entry);
    QCoro::Task<void> runAddFriend(QString entry);

signals:
    void tabIndexChanged();
    void changed();
    void featuresChanged();
    void textsChanged();
    void lookingUpChanged();
    void refreshingChanged();
    /// The profile page of this uid is to open.
    void profileFound(const QString &uid);

private:
    static QCoro::Task<bool> restart();
    void onServicesChanged();
    void onAuthChanged();

    int m_tabIndex = 0;
    bool m_signedIn = false;
    bool m_loading = false;
    bool m_refreshing = false;
    qint64 m_inviteCount = 0;
    qint64 m_friendCount = 0;
    bool m_lookingUp = false;
    std::optional<quint64> m_dataListener;
};

} // namespace pm
