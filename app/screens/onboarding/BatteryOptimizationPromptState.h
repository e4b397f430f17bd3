// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OnboardingPageState.h"
#include "PermissionService.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// State of the battery optimisation prompt: the kind's status, the request behind "Confirm" and
/// "Cancel" with its "Don't ask again".
class BatteryOptimizationPromptState : public pm::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    // Texts: "title", "granted", "notGranted", "stillOn", "dontAskAgain", "confirm", "cancel".
    Q_PROPERTY(bool granted READ granted NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool dontAskAgain READ dontAskAgain WRITE setDontAskAgain NOTIFY changed)
public:
    explicit BatteryOptimizationPromptState(QObject *parent = nullptr);

    [[nodiscard]] PmPermissionStatus status() const { return m_status; }
    [[nodiscard]] bool granted() const { return m_status == PmPermissionStatus::granted; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool dontAskAgain() const { return m_dontAskAgain; }
    void setDontAskAgain(bool on);

    /// Opening: the current status of the battery optimisation kind.
    Q_INVOKABLE void loadStatus();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    /// The app bar's back: to the page underneath, or to the start when there is none.
    Q_INVOKABLE void back();

    QCoro::Task<void> runLoadStatus();
    QCoro::Task<void> runConfirm();
    QCoro::Task<void> runCancel();

private:
    PmPermissionStatus m_status = PmPermissionStatus::unknown;
    bool m_busy = false;
    bool m_dontAskAgain = false;
};

} // namespace pm
