// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "screens/onboarding/PermissionService.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// One row of the permission status card.
struct PermissionStatusRow {
    PmPermissionKind kind;
    QString icon;
    QString title;
    QString description;
    PmPermissionStatus status;
    QString statusText;
    bool requesting = false;
};

class PermissionStatusRowModel : public RecordListModel<PermissionStatusRow> {
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        IconRole,
        TitleRole,
        DescriptionRole,
        StatusRole,
        StatusTextRole,
        GrantedRole,
        BlockedRole,
        RequestingRole
    };
    explicit PermissionStatusRowModel(QObject *parent = nullptr);
};

/// A status the user can only change in the system settings.
[[nodiscard]] bool permissionBlocked(PmPermissionStatus status);

/// State of the permission status card: the four kinds with their status, reloaded whenever the
/// app comes back to the foreground, and the tap on a row (request it, the battery prompt, or the
/// system settings). One request at a time; a query or request that fails counts as unknown.
class PermissionStatusState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "title", "subtitle".
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// The kind whose request runs, or -1.
    Q_PROPERTY(int requestingKind READ requestingKind NOTIFY changed)
    /// kind, icon, title, description, status, statusText, granted, blocked, requesting.
    Q_PROPERTY(pm::ListModelBase *rows READ rows CONSTANT)
public:
    explicit PermissionStatusState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] int requestingKind() const { return m_requesting ? static_cast<int>(*m_requesting) : -1; }
    [[nodiscard]] PermissionStatusRowModel *rows() { return &m_rows; }
    [[nodiscard]] PmPermissionStatus statusOf(PmPermissionKind kind) const;

    /// Reads the four statuses at once; the last load to finish is what shows.
    QCoro::Task<void> loadStatuses();
    Q_INVOKABLE void reload() { loadStatuses(); }
    Q_INVOKABLE void onKindTap(int kind);
    /// The battery prompt page opened by a tap was closed.
    Q_INVOKABLE void batteryPromptClosed() { loadStatuses(); }

signals:
    void changed();
    void textsChanged();
    /// The view pushes the battery optimisation prompt and calls batteryPromptClosed afterwards.
    void batteryPromptRequested();

private:
    QCoro::Task<void> requestKind(PmPermissionKind kind);
    void syncRows();

    PermissionStatusRowModel m_rows;
    QMap<PmPermissionKind, PmPermissionStatus> m_statuses;
    bool m_loading = true;
    std::optional<PmPermissionKind> m_requesting;
    Qt::ApplicationState m_appState;
};

} // namespace pm
