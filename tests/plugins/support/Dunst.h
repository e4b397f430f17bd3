// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrivateBus.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace pm::test {

/// dunst and dunstctl on a private bus and the test display (PM_TEST_DISPLAY).
inline QProcessEnvironment dunstEnvironment(const PrivateBus &bus)
{
    QProcessEnvironment e = bus.environment();
    e.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("PM_TEST_DISPLAY"));
    return e;
}

/// What dunstctl prints for the arguments, trimmed.
inline QString dunstctl(const PrivateBus &bus, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(dunstEnvironment(bus));
    p.start(QStringLiteral("dunstctl"), args);
    p.waitForFinished(10'000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace pm::test
