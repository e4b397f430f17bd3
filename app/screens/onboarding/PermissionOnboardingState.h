// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionService.h"
#include "OnboardingPageState.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// State of the permission onboarding page: the status of notification, camera and microphone,
/// which of them the user wants requested, and the one finish (request or skip).
class PermissionOnboardingState : public pm::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    // Texts: "title", "skip", "intro", "note", "confirm".
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// One map per row: kind, icon, title, description, statusText, granted, selected, enabled.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
public:
    explicit PermissionOnboardingState(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QVariantList tiles() const;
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
    QMap<PmPermissionKind, PmPermissionStatus> m_statuses;
    QSet<PmPermissionKind> m_selection{PmPermissionKind::notification};
    bool m_loading = true;
    bool m_busy = false;
    bool m_opened = false;
};

} // namespace pm
