// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/session/SessionScoped.h"
#include "shell/router/RouteTable.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm::root {

/// What the root view reads and drives of the session. The app's session object stands behind it;
/// tests put a scripted one in its place.
class SessionPort : public QObject {
    Q_OBJECT
public:
    enum class RestoreStatus { Idle, Restoring, Succeeded, Failed };
    enum class RestoreFailure { None, Credentials, DuplicateSession, Network, TokenExpired };

    using QObject::QObject;
    [[nodiscard]] virtual bool signedIn() const = 0;
    /// The standing session's context; none while signed out.
    [[nodiscard]] virtual std::optional<SessionContext> sessionContext() const = 0;
    /// What the route guards read: profile, uid, saved uid, saved password or token, role.
    [[nodiscard]] virtual router::SessionFacts routeFacts() const = 0;
    [[nodiscard]] virtual bool hasSavedUser() const = 0;
    [[nodiscard]] virtual RestoreStatus restoreStatus() const = 0;
    [[nodiscard]] virtual RestoreFailure restoreFailure() const = 0;
    [[nodiscard]] virtual bool sessionExpired() const = 0;
    virtual void clearSessionExpired() = 0;
    /// "OK" on the failure card: back to idle and tell the listeners.
    virtual void dismissRestoreFailure() = 0;
    [[nodiscard]] virtual QString serverNote() const = 0;
    virtual QCoro::Task<bool> restoreSavedSession() = 0;
    /// The server key check before a restore: false only when the user refused a changed key.
    virtual QCoro::Task<bool> verifyBeforeRestore() = 0;
    virtual QCoro::Task<void> logout() = 0;

signals:
    /// Sign-in, sign-out, restore and expiry changes.
    void sessionChanged();
    /// Any change of the session record (the server note among them).
    void changed();
};

/// The session services, attached and detached in their fixed orders by the root view.
class SessionServicesPort {
public:
    virtual ~SessionServicesPort() = default;
    /// A session stands: every service is handed its context.
    virtual void attachAll(const SessionContext &context) = 0;
    /// The session ended.
    virtual void detachAll() = 0;
    /// The window goes away: the services that poll stop.
    virtual void windowClosing() = 0;
};

} // namespace pm::root
