// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/UserProfile.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

namespace user_profile {
/// The "Joined" value of a create_time: its whole seconds as "yyyy-MM-dd HH:mm:ss" ("—" for 0 or
/// less); a text that is not a number shows as it is (logged).
[[nodiscard]] QString joinedText(const QString &createTime);
} // namespace user_profile

/// "/user/:userId": a user's public profile and, for another user, the friendship with the
/// signed-in user and the actions it allows (request with a greeting, direct chat, block).
class UserProfileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    /// The route named nobody (an id that is no whole number above 0): nothing loads.
    Q_PROPERTY(bool invalidUser READ invalidUser NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString profileUid READ profileUid NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString sign READ sign NOTIFY changed)
    Q_PROPERTY(QString introduction READ introduction NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString joined READ joined NOTIFY changed)
    Q_PROPERTY(bool isSelf READ isSelf NOTIFY changed)
    Q_PROPERTY(QString actionRow READ actionRow NOTIFY changed)
    Q_PROPERTY(bool showMenu READ showMenu NOTIFY changed)
    Q_PROPERTY(QString menuAction READ menuAction NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool markdownIntroduction READ markdownIntroduction NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit UserProfileState(QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString userId() const { return m_userId; }
    /// Takes the route's id and loads the profile.
    void setUserId(const QString &userId);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool invalidUser() const { return m_invalid; }
    [[nodiscard]] bool hasProfile() const { return !m_loading && !m_failed && m_profile.has_value(); }
    [[nodiscard]] QString username() const { return m_profile ? m_profile->username : QString(); }
    [[nodiscard]] QString profileUid() const { return m_profile ? m_profile->uid : QString(); }
    [[nodiscard]] QString email() const { return m_profile ? m_profile->email : QString(); }
    [[nodiscard]] QString sign() const { return m_profile ? m_profile->personalSign.value_or(QString()) : QString(); }
    [[nodiscard]] QString introduction() const
    {
        return m_profile ? m_profile->introduction.value_or(QString()) : QString();
    }
    [[nodiscard]] QString avatarUrl() const
    {
        return m_profile ? m_profile->avatarUrl().value_or(QString()) : QString();
    }
    [[nodiscard]] QString joined() const { return m_joined; }
    [[nodiscard]] bool isSelf() const;
    /// "" (none), "addFriend", "blockedByPeer" (the disabled explanation) or "sendMessage".
    [[nodiscard]] QString actionRow() const;
    [[nodiscard]] bool showMenu() const;
    /// "unblock" while the signed-in user blocks this one, else "block".
    [[nodiscard]] QString menuAction() const
    {
        return m_blockedByMe.value_or(false) ? QStringLiteral("unblock") : QStringLiteral("block");
    }
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] bool markdownIntroduction() const;
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] std::optional<bool> isFriend() const { return m_isFriend; }
    [[nodiscard]] std::optional<bool> blockedByMe() const { return m_blockedByMe; }
    [[nodiscard]] std::optional<bool> blockedByPeer() const { return m_blockedByPeer; }

    /// Asks "Block?"; true only for "Block". The default is the window's alert.
    void setConfirmBlock(std::function<QCoro::Task<bool>()> confirm) { m_confirmBlock = std::move(confirm); }

    Q_INVOKABLE void load();
    /// The "Add Friend" button: asks the view for a greeting (greetingRequested).
    Q_INVOKABLE void addFriend();
    /// The greeting dialog's answer.
    Q_INVOKABLE void sendFriendRequest(const QString &greeting);
    Q_INVOKABLE void block();
    Q_INVOKABLE void unblock();
    Q_INVOKABLE void copyUid();
    Q_INVOKABLE void copyEmail();
    Q_INVOKABLE void share();
    Q_INVOKABLE void sendMessage();
    Q_INVOKABLE void close();

    QCoro::Task<void> runLoad();
    QCoro::Task<void> runSendFriendRequest(QString greeting);
    QCoro::Task<void> runBlock();
    QCoro::Task<void> runUnblock();

signals:
    void changed();
    void routerChanged();
    void textsChanged();
    void greetingRequested();

private:
    QCoro::Task<void> copy(QString text, QString confirmKey);
    [[nodiscard]] std::optional<qint64> numericProfileUid() const;

    QPointer<router::AppRouter> m_router;
    QString m_userId;
    bool m_loading = true;
    bool m_failed = false;
    bool m_invalid = false;
    std::optional<UserProfile> m_profile;
    QString m_joined;
    std::optional<bool> m_isFriend;
    std::optional<bool> m_blockedByMe;
    std::optional<bool> m_blockedByPeer;
    bool m_sending = false;
    quint64 m_loadNumber = 0;
    std::function<QCoro::Task<bool>()> m_confirmBlock;
};

} // namespace pm
