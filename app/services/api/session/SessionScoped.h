// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SessionCredentials.h"

#include <QString>

namespace pm {

/// What a session-scoped service is handed when a session starts: the server it speaks to,
/// the signed-in account and the credentials at that moment.
struct SessionContext {
    QString baseUrl;
    qint64 uid = 0;
    SessionCredentials credentials;

    friend bool operator==(const SessionContext &, const SessionContext &) = default;
};

/// A service that lives for one session. attach() gets the session's context; detach() ends
/// it, and the service keeps nothing of that context afterwards: the next account's attach()
/// must never find the previous one.
class SessionScoped {
public:
    virtual ~SessionScoped() = default;
    /// The name it logs under.
    [[nodiscard]] virtual QString name() const = 0;
    virtual void attach(const SessionContext &context) = 0;
    virtual void detach() = 0;
};

} // namespace pm
