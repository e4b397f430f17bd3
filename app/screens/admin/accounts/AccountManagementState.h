// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AccountRules.h"
#include "core/RecordListModel.h"
#include "screens/admin/common/AdminSession.h"
#include "services/admin/AdminAccountsApi.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

/// What the account list reaches outside itself; the defaults are the live services.
struct AccountManagementPorts {
    /// The signed-in profile's role ("" without a profile) and uid text.
    std::function<std::optional<std::pair<QString, QString>>()> viewer;
    std::function<std::optional<std::pair<qint64, QString>>()> signer;
    std::function<QString()> baseUrl;
    admin::Confirm confirm;
    std::function<void(QString)> notify;
    static AccountManagementPorts live();
};

/// One card: the account and what the viewer may do with it.
struct AccountRow {
    UserProfile profile;
    QString role;
    admin::AccountActions actions;
};

class AccountListModel : public RecordListModel<AccountRow> {
public:
    enum Role {
        UidRole = Qt::UserRole + 1,
        UsernameRole,
        EmailRole,
        RoleRole,
        SubtitleRole,
        CreatedRole,
        AvatarRole,
        CanEditRole,
        CanChangeRoleRole,
        CanBanRole,
        CanPunishRole,
        CanDevicesRole,
        CanDeleteRole,
    };
    explicit AccountListModel(QObject *parent = nullptr);
};

/// The creation date of a card: seconds since the epoch as a local year-month-day, anything
/// else as it stands.
[[nodiscard]] QString accountCreatedText(const QString &createTime);
/// Whether an account matches the lower-cased search text q (username, e-mail or the uid as text).
[[nodiscard]] bool accountMatches(const UserProfile &account, const QString &q);

/// The administrators' list of accounts, page by page, with the local search, the pager and the
/// account actions behind the menu.
class AccountManagementState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool admin READ admin NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    /// "", "unauthorized" or "loadFailed".
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *accounts READ accounts CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool showsPager READ showsPager NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoOn READ canGoOn NOTIFY changed)
    Q_PROPERTY(QString pagerText READ pagerText NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    /// The roles the viewer may hand out: {role, label}.
    Q_PROPERTY(QVariantList roleChoices READ roleChoices NOTIFY changed)
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)

public:
    explicit AccountManagementState(QObject *parent = nullptr);
    explicit AccountManagementState(AccountManagementPorts ports, QObject *parent = nullptr);
    ~AccountManagementState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool admin() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool creating() const { return m_creating; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] ListModelBase *accounts() { return &m_model; }
    [[nodiscard]] const AccountListModel &model() const { return m_model; }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] bool showsPager() const;
    [[nodiscard]] bool canGoBack() const { return m_currentPage >= 2; }
    [[nodiscard]] bool canGoOn() const { return m_pagination && m_pagination->hasMore; }
    [[nodiscard]] QString pagerText() const;
    [[nodiscard]] int currentPage() const { return int(m_currentPage); }
    [[nodiscard]] QVariantList roleChoices() const;
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);

    Q_INVOKABLE void load(int page = 1);
    Q_INVOKABLE void reload() { load(int(m_currentPage)); }
    Q_INVOKABLE void previousPage() { load(int(m_currentPage - 1)); }
    Q_INVOKABLE void nextPage() { load(int(m_currentPage + 1)); }

    /// The create dialog's check: field name -> message, empty when the form may be sent.
    Q_INVOKABLE QVariantMap createErrors(const QVariantMap &form) const;
    Q_INVOKABLE QVariantMap editErrors(const QVariantMap &form) const;
    /// The prefill of the edit dialog for an account.
    Q_INVOKABLE QVariantMap editPrefill(const QString &uid) const;
    Q_INVOKABLE void create(const QVariantMap &form);
    Q_INVOKABLE void edit(const QString &uid, const QVariantMap &form);
    /// The role sheet's rows for an account: {role, label, current}.
    Q_INVOKABLE QVariantList roleRows(const QString &uid) const;
    Q_INVOKABLE QString roleSheetTitle(const QString &uid) const;
    Q_INVOKABLE void changeRole(const QString &uid, const QString &role);
    Q_INVOKABLE void toggleBan(const QString &uid);
    Q_INVOKABLE void confirmDelete(const QString &uid);
    /// The uid to open the punishments sheet for; -1 when it is no integer or not allowed.
    Q_INVOKABLE qint64 punishTarget(const QString &uid) const;
    Q_INVOKABLE void viewDevices(const QString &uid);
    Q_INVOKABLE void close();

    QCoro::Task<void> loadNow(qint64 page);
    QCoro::Task<void> createNow(QVariantMap form);
    QCoro::Task<void> editNow(QString uid, QVariantMap form);
    QCoro::Task<void> changeRoleNow(QString uid, QString role);
    QCoro::Task<void> toggleBanNow(QString uid);
    QCoro::Task<void> deleteNow(QString uid);

signals:
    void changed();
    void textsChanged();
    void routerChanged();

private:
    void showRows();
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] QString roleLabel(const QString &role) const;
    [[nodiscard]] std::optional<UserProfile> account(const QString &uid) const;
    [[nodiscard]] admin::AccountActions actionsFor(const UserProfile &account) const;
    [[nodiscard]] QString viewerRole() const;
    /// Sends one change of an existing account and tells its outcome; reloads the page after a success.
    QCoro::Task<void> runChange(QCoro::Task<bool> call, QString done, QString failed, const char *logName);
    [[nodiscard]] bool gone() const { return m_closed; }

    AccountManagementPorts m_ports;
    AccountListModel m_model;
    QList<UserProfile> m_users;
    std::optional<api::Pagination> m_pagination;
    bool m_loading = true;
    bool m_creating = false;
    QString m_error;
    QString m_searchText;
    qint64 m_currentPage = 1;
    QPointer<router::AppRouter> m_router;
    bool m_closed = false;
};

} // namespace pm
