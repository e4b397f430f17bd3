// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace pm {

/// The permissions the app may ask for; the order fixes the index.
enum class PmPermissionKind { notification = 0, batteryOptimization = 1, camera = 2, microphone = 3 };

/// What the system answered for one kind; the order fixes the index.
enum class PmPermissionStatus {
    granted = 0,
    denied = 1,
    permanentlyDenied = 2,
    restricted = 3,
    notApplicable = 4,
    unknown = 5
};

/// "PmPermissionKind.camera", "PmPermissionStatus.notApplicable": the form log lines use.
[[nodiscard]] QString printed(PmPermissionKind kind);
[[nodiscard]] QString printed(PmPermissionStatus status);
/// The kind's title, its purpose and a status text, in the window's language.
[[nodiscard]] QString permissionTitle(PmPermissionKind kind);
[[nodiscard]] QString permissionPurpose(PmPermissionKind kind);
[[nodiscard]] QString permissionStatusText(PmPermissionStatus status);
/// The kind's icon glyph (Material Icons).
[[nodiscard]] QString permissionIcon(PmPermissionKind kind);

/// Asks the system about permissions. This desktop build has none of them: every kind answers
/// notApplicable at once, and asking shows no dialog.
class PermissionService : public QObject, public Service<PermissionService> {
    Q_OBJECT
    friend class Service<PermissionService>;

public:
    using Answer = std::function<QCoro::Task<PmPermissionStatus>(PmPermissionKind)>;
    /// A platform that really asks puts its own answers here; empty ones keep notApplicable.
    struct Backend {
        Answer statusOf;
        Answer request;
        std::function<QCoro::Task<bool>()> openAppSettings;
    };
    void setBackend(Backend backend) { m_backend = std::move(backend); }

    QCoro::Task<PmPermissionStatus> statusOf(PmPermissionKind kind);
    /// The status after asking.
    QCoro::Task<PmPermissionStatus> request(PmPermissionKind kind);
    /// Opens this app's page of the system settings; false when there is none or it failed
    /// (logged). Never throws.
    QCoro::Task<bool> openAppSettings();

private:
    PermissionService() = default;
    Backend m_backend;
};

} // namespace pm
