// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

namespace pm::platform {

/// Where databases live and which SQLite the program runs (the app opens files through SQLite's C API).
class SqliteChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// The databases folder below the application-support folder, created when missing; empty on failure.
    [[nodiscard]] virtual QString databasesPath() const = 0;
    /// e.g. "3.40.1"
    [[nodiscard]] virtual QString libraryVersion() const = 0;
};

} // namespace pm::platform
