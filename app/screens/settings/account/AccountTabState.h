// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/UserProfile.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

/// The role chip of the account tab: the role text and which of the four looks it takes
/// ("root", "admin", "banned" or "user" for any other role).
struct RoleChip {
    QString text;
    QString look;
};
[[nodiscard]] RoleChip roleChipOf(const QString &stat);

/// The notification badge: none below 1, the count to 99, "99+" from 100.
[[nodiscard]] QString badgeTextOf(qsizetype count);

/// What the tab reaches beyond the session: the ticket counter and where it changes.
struct AccountTabPorts {
    /// Unread staff replies on the user's tickets; 0 on any failure.
    std::function<QCoro::Task<int>(qint64 uid, QString password)> ticketUnread;
    /// The ticket inbox's own counter and its change signal, when the service runs.
    std::function<std::optional<int>()> inboxUnread;
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> onChange)> watchInbox;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, QString sign)> changeSign;
    [[nodiscard]] static AccountTabPorts live();
};

/// The account tab: the signed-in user's card, the entries that lead to the account's pages,
/// and logout; the signed-out view when there is no profile.
class AccountTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    /// uid, username, sign, avatarUrl, roleText, roleLook.
    Q_PROPERTY(QVariantMap profile READ profileMap NOTIFY profileChanged)
    Q_PROPERTY(bool admin READ admin NOTIFY profileChanged)
    Q_PROPERTY(int ticketUnread READ ticketUnread NOTIFY ticketUnreadChanged)
    Q_PROPERTY(QString helpSubtitle READ helpSubtitle NOTIFY ticketUnreadChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY badgeChanged)
    Q_PROPERTY(bool lockAvailable READ lockAvailable NOTIFY lockChanged)

public:
    explicit AccountTabState(QObject *parent = nullptr);
    explicit AccountTabState(AccountTabPorts ports, QObject *parent = nullptr);
    ~AccountTabState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] bool hasProfile() const { return m_profile.has_value(); }
    [[nodiscard]] QVariantMap profileMap() const;
    [[nodiscard]] bool admin() const { return m_profile && m_profile->isAdminRole(); }
    [[nodiscard]] int ticketUnread() const { return m_ticketUnread; }
    [[nodiscard]] QString helpSubtitle() const;
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] static bool lockAvailable();

    /// The start: the profile as held, a refresh, and the ticket counter.
    Q_INVOKABLE void start();
    QCoro::Task<void> refreshProfile();
    QCoro::Task<void> loadTicketUnread();
    /// Opens "/tickets"; the count is read again once the tab is back on top.
    Q_INVOKABLE void openHelpAndFeedback();
    Q_INVOKABLE void confirmLogout();
    QCoro::Task<void> runLogout();
    Q_INVOKABLE void saveSignature(const QString &text);
    QCoro::Task<void> runSaveSignature(QString text);
    Q_INVOKABLE void lockNow();

signals:
    void textsChanged();
    void routerChanged();
    void profileChanged();
    void ticketUnreadChanged();
    void badgeChanged();
    void lockChanged();

private:
    void takeProfile();
    void setTicketUnread(int count);

    AccountTabPorts m_ports;
    QPointer<router::AppRouter> m_router;
    QMetaObject::Connection m_routerWatch;
    QMetaObject::Connection m_inboxWatch;
    std::optional<UserProfile> m_profile;
    int m_ticketUnread = 0;
    bool m_awaitingTickets = false;
};

} // namespace pm
