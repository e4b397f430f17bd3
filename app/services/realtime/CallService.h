// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>

#include <functional>

namespace pm {

/// The calls the chat screens start. Calls themselves are not built yet: a start only lets the
/// call page open, and that page says so.
class CallService : public QObject, public Service<CallService> {
    Q_OBJECT
    friend class Service<CallService>;
    CallService() = default;

public:
    /// Starts an outgoing call to the user; false when none could start.
    bool startCall(qint64 uid);
    /// Tests: what a start answers.
    void setStarterForTests(std::function<bool(qint64)> starter) { m_starter = std::move(starter); }

private:
    std::function<bool(qint64)> m_starter;
};

} // namespace pm
