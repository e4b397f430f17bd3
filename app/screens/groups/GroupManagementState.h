// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PendingAnswer.h"
#include "core/JsonType.h"
#include "core/RecordListModel.h"
#include "shell/alerts/AlertService.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

/// One member row: the title carries " (me)" for the viewer; subtitle "Owner", "Admin" or none.
struct GroupMemberRowView {
    qint64 uid = 0;
    QString name;
    QString role;
    QString title;
    QString subtitle;
    QString avatarUrl;
    bool hasMenu = false;
    bool operator==(const GroupMemberRowView &) const = default;
};

class GroupMemberRows : public RecordListModel<GroupMemberRowView> {
public:
    enum Role { UidRole = Qt::UserRole + 1, NameRole, RoleRole, TitleRole, SubtitleRole, AvatarRole, MenuRole };
    explicit GroupMemberRows(QObject *parent = nullptr);
};

/// One pending join request or invitation as its row shows it.
struct GroupJoinRequestRow {
    qint64 rid = 0;
    QString username;
    QString subtitle;
    bool operator==(const GroupJoinRequestRow &) const = default;
};

class GroupJoinRequestRows : public RecordListModel<GroupJoinRequestRow> {
public:
    enum Role { RidRole = Qt::UserRole + 1, UsernameRole, SubtitleRole };
    explicit GroupJoinRequestRows(QObject *parent = nullptr);
};

/// What the management page asks outside the server: a yes from an alert, an image file, the
/// server's upload limit. The defaults are the window's alerts and the file picker.
struct GroupManagementPorts {
    std::function<QCoro::Task<bool>(AlertOptions)> confirm;
    std::function<QCoro::Task<std::optional<QString>>()> pickImage;
    std::function<QCoro::Task<std::optional<qint64>>(QString baseUrl)> maxUploadSize;
    [[nodiscard]] static GroupManagementPorts live();
};

namespace group_management {
/// The rank of the first member map whose "uid" is viewer; none when it is not listed.
[[nodiscard]] std::optional<int> rankOf(const QList<Json> &members, qint64 viewer);
/// A member map's uid, a number truncated; none without one.
[[nodiscard]] std::optional<qint64> memberUid(const Json &member);
/// The join request row's second line: who invited (or a direct request) and the trimmed note.
[[nodiscard]] QString joinRequestSubtitle(const Json &request);
} // namespace group_management

/// The group management page of one group: members, roles, settings by the viewer's rank, join
/// requests, invitations, the avatar, transfer, leaving and dissolving.
class GroupManagementState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(qint64 gid READ gid WRITE setGid NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(int myRoleRank READ myRoleRankOrMinus NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool showJoinRequests READ showJoinRequests NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(int avatarVersion READ avatarVersion NOTIFY changed)
    Q_PROPERTY(QString introduction READ introduction NOTIFY changed)
    Q_PROPERTY(QString enterHint READ enterHint NOTIFY changed)
    Q_PROPERTY(QVariantMap switches READ switches NOTIFY changed)
    Q_PROPERTY(QStringList pendingKeys READ pendingKeys NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *members READ members CONSTANT)
    Q_PROPERTY(pm::ListModelBase *joinRequests READ joinRequests CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit GroupManagementState(QObject *parent = nullptr);
    GroupManagementState(GroupManagementPorts ports, QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] qint64 gid() const { return m_gid; }
    /// The page's group; set once, which starts the first load.
    void setGid(qint64 gid);
    [[nodiscard]] QString groupName() const { return m_groupName; }
    void setGroupName(const QString &name);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] std::optional<int> myRoleRank() const { return m_rank; }
    [[nodiscard]] int myRoleRankOrMinus() const { return m_rank.value_or(-1); }
    [[nodiscard]] bool isOwner() const { return m_rank == 2; }
    [[nodiscard]] bool showJoinRequests() const { return m_rank.value_or(0) >= 1 && !m_requests.isEmpty(); }
    [[nodiscard]] QString avatarUrl() const { return m_avatarUrl; }
    [[nodiscard]] int avatarVersion() const { return m_avatarVersion; }
    [[nodiscard]] QString introduction() const;
    [[nodiscard]] QString enterHint() const;
    /// The four switches' shown positions by key.
    [[nodiscard]] QVariantMap switches() const;
    [[nodiscard]] bool switchOn(const QString &key) const;
    [[nodiscard]] QStringList pendingKeys() const;
    [[nodiscard]] bool isPending(const QString &key) const { return m_pending.contains(key); }
    [[nodiscard]] ListModelBase *members() { return &m_memberRows; }
    [[nodiscard]] ListModelBase *joinRequests() { return &m_requestRows; }
    [[nodiscard]] const QList<Json> &memberMaps() const { return m_members; }
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void load(bool silent = false);
    Q_INVOKABLE void toggleSetting(const QString &key, bool value);
    Q_INVOKABLE void editJoinHint();
    Q_INVOKABLE void editIntroduction();
    Q_INVOKABLE void inviteMember();
    Q_INVOKABLE void handleJoinRequest(qint64 rid, bool approved);
    Q_INVOKABLE void toggleAdmin(qint64 uid, bool isAdminNow);
    Q_INVOKABLE void removeMember(qint64 uid);
    Q_INVOKABLE void pickNewOwner();
    Q_INVOKABLE void transferOwnership(qint64 uid);
    Q_INVOKABLE void leaveGroup();
    Q_INVOKABLE void dissolveGroup();
    Q_INVOKABLE void uploadAvatar();
    Q_INVOKABLE void openProfile(qint64 uid);
    /// The view's answers to textRequested and ownerPickRequested; cancel gives none.
    Q_INVOKABLE void answerText(const QString &text);
    Q_INVOKABLE void cancelText();
    Q_INVOKABLE void answerOwner(qint64 uid);
    Q_INVOKABLE void cancelOwner();

    QCoro::Task<void> runLoad(bool silent = false);
    QCoro::Task<void> runToggleSetting(QString key, bool value);
    QCoro::Task<void> runEditText(QString key);
    QCoro::Task<void> runInviteMember();
    QCoro::Task<void> runHandleJoinRequest(qint64 rid, bool approved);
    QCoro::Task<void> runToggleAdmin(qint64 uid, bool isAdminNow);
    QCoro::Task<void> runRemoveMember(qint64 uid);
    QCoro::Task<void> runPickNewOwner();
    QCoro::Task<void> runTransferOwnership(qint64 uid);
    QCoro::Task<void> runLeaveGroup();
    QCoro::Task<void> runDissolveGroup();
    QCoro::Task<void> runUploadAvatar();

signals:
    void changed();
    void textsChanged();
    /// The view opens its text dialog with {title, hint, confirmLabel, initialText, maxLines,
    /// allowEmpty, icon} and answers with answerText or cancelText.
    void textRequested(const QVariantMap &prompt);
    /// The view shows the owner picker with [{uid, name, subtitle, avatarUrl}] and answers with
    /// answerOwner or cancelOwner.
    void ownerPickRequested(const QVariantList &candidates);
    /// The group is gone for this user (left or dissolved): the page closes.
    void closeRequested();

private:
    struct Credentials {
        qint64 uid = 0;
        QString password;
    };
    [[nodiscard]] static Credentials credentials();
    QCoro::Task<std::optional<QString>> askText(QVariantMap prompt);
    QCoro::Task<bool> simpleChange(QCoro::Task<bool> change, bool silentReload);
    void show(const char *key) const;
    void rebuildRows();
    [[nodiscard]] QString memberAvatar(qint64 uid) const;
    void leaveToChats();

    GroupManagementPorts m_ports;
    QPointer<router::AppRouter> m_router;
    qint64 m_gid = 0;
    bool m_gidSet = false;
    QString m_groupName;
    bool m_loading = true;
    bool m_loadFailed = false;
    std::optional<Json> m_settings;
    QList<Json> m_members;
    QList<Json> m_requests;
    std::optional<int> m_rank;
    std::optional<QString> m_baseUrl;
    QString m_avatarUrl;
    int m_avatarVersion = 0;
    QSet<QString> m_pending;
    GroupMemberRows m_memberRows;
    GroupJoinRequestRows m_requestRows;
    groups::PendingAnswer<QString> m_textAnswer;
    groups::PendingAnswer<qint64> m_ownerAnswer;
};

} // namespace pm
