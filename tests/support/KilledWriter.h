// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A writer process run until it has reported enough, then killed (SIGKILL) a little later: the
// kill tests' driver. Only what it reported counts as written, so the checks do not depend on
// how fast the machine is.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace pm::test {

/// Runs program with args, hands each line it prints to onLine, and kills it once reached()
/// holds (checked after each read), delayUs later. Lines printed before it died are handed too.
inline void runUntilKilled(const QString &program, const QStringList &args,
                           const std::function<void(const QByteArray &line)> &onLine,
                           const std::function<bool()> &reached, int delayUs)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(program, args);
    if (!writer.waitForStarted(30000)) {
        ADD_FAILURE() << "writer did not start";
        return;
    }
    QByteArray pending;
    const auto absorb = [&] {
        pending += writer.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            onLine(pending.left(end));
    };
    const QDeadlineTimer deadline(60000);
    while (!reached()) {
        if (!writer.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            ADD_FAILURE() << "writer stopped reporting: " << writer.exitCode();
            break;
        }
        absorb();
    }
    if (delayUs > 0)
        QThread::usleep(static_cast<unsigned long>(delayUs));
    writer.kill();
    EXPECT_TRUE(writer.waitForFinished(30000));
    absorb();
}

} // namespace pm::test
