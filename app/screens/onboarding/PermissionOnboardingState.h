// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OnboardingPageState.h"
#include "PermissionService.h"
#include "core/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// One row of the permission page.
struct PermissionTile {
    PmPermissionKind kind;
    QString icon;
    QString title;
    QString description;
    QString statusText;
    bool granted = false;
    bool selected = false;
    bool enabled = true;
};

class PermissionTileModel : public RecordListModel<PermissionTile> {
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        IconRole,
        TitleRole,
        DescriptionRole,
        StatusTextRole,
        GrantedRole,
        SelectedRole,
        EnabledRole
    };
    explicit PermissionTileModel(QObject *parent = nullptr);
};

/// State of the permission onboarding page: the status of notification, camera and microphone,
/// which of them the user wants requested, and the one finish (request or skip).
class PermissionOnboardingState : public pm::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    // Texts: "title", "skip", "intro", "note", "confirm".
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// One row per kind: kind, icon, title, description, statusText, granted, selected, enabled.
    Q_PROPERTY(pm::ListModelBase *tiles READ tiles CONSTANT)
public:
    explicit PermissionOnboardingState(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] PermissionTileModel *tiles() { return &m_tiles; }
    [[nodiscard]] bool isSelected(PmPermissionKind kind) const { return m_selection.contains(kind); }
    [[nodiscard]] PmPermissionStatus statusOf(PmPermissionKind kind) const;

    /// Opening: the statuses are loaded once.
    Q_INVOKABLE void open();
    /// A row's switch; ignored for a granted kind and while finishing.
    Q_INVOKABLE void setSelected(int kind, bool selected);
    /// "Confirm and request" (true) or "Skip" (false); only the first press counts.
    Q_INVOKABLE void finish(bool request);

    QCoro::Task<void> loadStatuses();
    QCoro::Task<void> runFinish(bool request);

private:
    void syncTiles();

    PermissionTileModel m_tiles;
    QMap<PmPermissionKind, PmPermissionStatus> m_statuses;
    QSet<PmPermissionKind> m_selection{PmPermissionKind::notification};
    bool m_loading = true;
    bool m_busy = false;
    bool m_opened = false;
};

} // namespace pm
