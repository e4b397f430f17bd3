// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Log.h"

#include <algorithm>

namespace pm::test {

/// How many lines of this level and message the logger kept since the last clearRecent().
inline int countLogged(LogLevel level, const QString &message)
{
    const auto entries = appLogger().recent();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const LogEntry &e) { return e.level == level && e.message == message; }));
}

/// How many lines of this level whose message starts with prefix the logger kept.
inline int countLoggedStartingWith(LogLevel level, const QString &prefix)
{
    const auto entries = appLogger().recent();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry &e) {
        return e.level == level && e.message.startsWith(prefix);
    }));
}

} // namespace pm::test
