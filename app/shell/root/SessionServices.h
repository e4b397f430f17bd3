// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RootPorts.h"
#include "services/api/session/SessionScoped.h"

#include <vector>

namespace pm::root {

/// The session services in their orders: attached in `attachOrder` when a session stands,
/// detached in `detachOrder` when it ends, and `closeOrder` detached when the window goes.
struct SessionServiceOrder {
    std::vector<SessionScoped *> attachOrder;
    std::vector<SessionScoped *> detachOrder;
    std::vector<SessionScoped *> closeOrder;
};

/// Runs the session services in their orders.
class SessionServices final : public SessionServicesPort {
public:
    explicit SessionServices(SessionServiceOrder order) : m_order(std::move(order)) {}
    void attachAll(const SessionContext &context) override;
    void detachAll() override;
    void windowClosing() override;
    [[nodiscard]] const SessionServiceOrder &order() const { return m_order; }

private:
    SessionServiceOrder m_order;
};

/// A session service that is not built yet: each of its steps says so in the log. An empty
/// step name means the service has nothing to do there.
class NotBuiltSessionService final : public SessionScoped {
public:
    NotBuiltSessionService(QString name, QString attachStep, QString detachStep)
        : m_name(std::move(name)), m_attachStep(std::move(attachStep)), m_detachStep(std::move(detachStep))
    {}
    [[nodiscard]] QString name() const override { return m_name; }
    void attach(const SessionContext &context) override;
    void detach() override;

private:
    void skipped(const QString &step) const;
    QString m_name;
    QString m_attachStep;
    QString m_detachStep;
};

/// The program's session services, in order (SessionWiring.cpp).
SessionServices &sessionServices();

} // namespace pm::root
