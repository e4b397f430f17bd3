// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ForumRecords.h"
#include "models/UserProfile.h"
#include "services/forums/ForumSigner.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

/// The row buttons a member gets: an admin removes lower members, the owner also changes their
/// role; nobody acts on their own row or on the owner's.
struct ForumMemberActions {
    bool edit = false;
    bool remove = false;
    bool operator==(const ForumMemberActions &) const = default;
};
[[nodiscard]] ForumMemberActions forumMemberActions(qint64 myRole, qint64 memberRole, bool ownRow);
/// "Owner" above 99, "Admin" from 50, else "Member".
[[nodiscard]] QString forumRoleLabel(qint64 role);
/// The role editor's suggestions for the field's text: 50 and 0, those whose text holds it.
[[nodiscard]] QList<int> forumRoleSuggestions(const QString &text);
/// A typed uid or role: the trimmed text as a whole number, or none.
[[nodiscard]] std::optional<qint64> typedInteger(const QString &text);

struct ForumMemberRow {
    ForumMember member;
    QString name;
    QString subtitle;
    QString avatarUrl;
    ForumMemberActions actions;
    bool operator==(const ForumMemberRow &) const = default;
};

class ForumMemberListModel : public RecordListModel<ForumMemberRow> {
public:
    enum Role { UidRole = Qt::UserRole + 1, NameRole, SubtitleRole, AvatarRole, RoleRole, CanEditRole, CanRemoveRole };
    explicit ForumMemberListModel(QObject *parent = nullptr);
};

struct ForumMembersPorts {
    std::function<QCoro::Task<QString>()> baseUrl;
    std::function<std::optional<ForumSigner>()> signer;
    std::function<QCoro::Task<QList<ForumMember>>(qint64 uid, QString password, qint64 fid)> members;
    std::function<QCoro::Task<std::optional<UserProfile>>(QString base, qint64 uid)> profile;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid, qint64 target)> add;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid, qint64 target)> remove;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid, qint64 target, qint64 role)> changeRole;
    /// The remove alert: true when "Remove Member" was chosen.
    std::function<QCoro::Task<bool>()> confirmRemove;
    std::function<void(QString text)> snackbar;

    [[nodiscard]] static ForumMembersPorts live();
};

/// The state behind ForumMembersSheet: the members of one forum as the forum page loaded them, their
/// names filled in eight profiles at a time, and the invite, remove and role changes the signed-in
/// user's role allows. Every change that succeeds reloads the list; a refused one keeps it.
class ForumMembersState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString forumId MEMBER m_forumId NOTIFY inputsChanged)
    /// The signed-in user's membership row ({} when none), as the forum page knows it.
    Q_PROPERTY(QVariantMap myMember READ myMemberMap WRITE setMyMember NOTIFY inputsChanged)
    /// The forum page's last member list; setting it shows the rows and starts the profiles.
    Q_PROPERTY(QVariantList members WRITE setMembers READ memberMaps NOTIFY inputsChanged)
    Q_PROPERTY(pm::ListModelBase *rows READ rowsModel CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY inputsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr int kProfileBatch = 8;

    explicit ForumMembersState(QObject *parent = nullptr);
    explicit ForumMembersState(ForumMembersPorts ports, QObject *parent = nullptr);

    void setMyMember(const QVariantMap &row);
    void setMyMember(std::optional<ForumMember> member);
    [[nodiscard]] QVariantMap myMemberMap() const;
    void setMembers(const QVariantList &rows);
    void setMemberList(QList<ForumMember> members);
    [[nodiscard]] QVariantList memberMaps() const;
    [[nodiscard]] const QList<ForumMember> &memberList() const { return m_members; }
    [[nodiscard]] ForumMemberListModel &model() { return m_model; }
    [[nodiscard]] ListModelBase *rowsModel() { return &m_model; }
    [[nodiscard]] int count() const { return int(m_members.size()); }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] qint64 myRole() const { return m_myMember ? m_myMember->role : 0; }
    [[nodiscard]] bool canManage() const { return myRole() >= kForumAdminRole; }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QVariantMap texts() const;
    /// Times the rows were drawn again with newly found names.
    [[nodiscard]] int profileRedraws() const { return m_profileRedraws; }

    Q_INVOKABLE void reload();
    QCoro::Task<void> loadMembers();
    QCoro::Task<void> loadProfiles();
    /// The invite dialog's "Invite Member": false (the dialog stays) for a text that is no uid or
    /// without a signed-in user; else the invitation goes out and the dialog closes.
    Q_INVOKABLE bool invite(const QString &text);
    QCoro::Task<void> inviteNow(qint64 target);
    Q_INVOKABLE void removeMember(const QString &uid);
    QCoro::Task<void> removeNow(QString uid);
    /// The role editor closed with its field's text: a whole number is sent, anything else nothing.
    Q_INVOKABLE void changeRole(const QString &uid, const QString &roleText);
    QCoro::Task<void> changeRoleNow(QString uid, qint64 role);
    Q_INVOKABLE QVariantList suggestions(const QString &text) const;
    Q_INVOKABLE QString editTitle(const QString &uid) const;

signals:
    void inputsChanged();
    void changed();
    void textsChanged();

private:
    void redraw();
    /// Awaits a change: its toast, and a reload of the rows when it was done.
    QCoro::Task<void> settle(QCoro::Task<bool> change, const char *done, const char *failed);
    [[nodiscard]] QString nameOf(const ForumMember &m) const;

    ForumMembersPorts m_ports;
    QString m_forumId;
    std::optional<ForumMember> m_myMember;
    QList<ForumMember> m_members;
    QHash<QString, UserProfile> m_profiles;
    bool m_loading = false;
    int m_profileRedraws = 0;
    quint64 m_profileRun = 0;
    ForumMemberListModel m_model;
};

} // namespace pm
