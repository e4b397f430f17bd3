// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RootPorts.h"

namespace pm::root {

/// The session services that later work builds; each step says so in the log.
class LoggingSessionServices : public SessionServicesPort {
public:
    void run(const QString &step) override;
};

} // namespace pm::root
