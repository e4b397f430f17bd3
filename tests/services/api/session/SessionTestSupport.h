// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace pm::test {

inline platform::PreferencesChannel &prefs()
{
    auto *p = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    EXPECT_NE(p, nullptr);
    return *p;
}

/// Lines logged since the last clearRecent() that contain text.
inline int logCount(const QString &text)
{
    int n = 0;
    for (const LogEntry &e : Logger::instance().recent()) {
        if (e.message.contains(text))
            ++n;
    }
    return n;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace pm::test
