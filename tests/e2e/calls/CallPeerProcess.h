// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The other client of a two-process call: call_peer, signed in to this test's fake server as its
// own account. Lines it prints are read in order; each wait takes the first match after the last.

#include "AwaitTask.h"
#include "FakeCrypto.h"
#include "TestApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <optional>

namespace pm::test {

// Starts the peer program and lets a test talk to it line by line. Signal handlers append its
// output to m_lines while a wait runs, and next searches that list forward from the shared cursor
// m_read. A wait also uses up the lines it passes over, so tests must ask for lines in the order
// they are printed.
class CallPeerProcess {
public:
    CallPeerProcess(const QString &testHome, quint16 port, qint64 uid, const QString &password, int toneHz)
    {
        const QString home = QDir(testHome).filePath(QStringLiteral("peer"));
        QDir().mkpath(home);
        const QString ca = QDir(testHome).filePath(QStringLiteral("test-ca.pem"));
        QFile pem(ca);
        if (pem.open(QIODevice::WriteOnly))
            pem.write(fake::TestPki::shared().caCertificate.toPem());
        // Closed before the process starts, because the peer reads the certificate during its own
        // start-up.
        pem.close();
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // Takes complete lines only; a partial one stays in the process buffer until its
            // newline comes. Trimming removes that newline, so waitLine can compare for equality.
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_errors += QString::fromUtf8(m_process.readAllStandardError()); });
        m_process.setProgram(buildDir() + QStringLiteral("/tests/e2e/calls/call_peer"));
        m_process.setArguments(
            {home, QString::number(port), QString::number(uid), password, QString::number(toneHz), ca});
        m_process.start();
        m_process.waitForStarted(10'000);
    }
    ~CallPeerProcess()
    {
        // Asks for an orderly end first, which lets the peer finish its call teardown, and kills
        // it only after 20 seconds.
        send("quit");
        if (!m_process.waitForFinished(20'000)) {
            m_process.kill();
            m_process.waitForFinished(10'000);
        }
    }
    CallPeerProcess(const CallPeerProcess &) = delete;
    CallPeerProcess &operator=(const CallPeerProcess &) = delete;

    void send(const char *command)
    {
        // The newline completes the command; the peer runs nothing before it.
        m_process.write(QByteArray(command) + '\n');
        m_process.waitForBytesWritten(5'000);
    }
    /// The next line equal to this one.
    bool waitLine(const QString &line, int deadlineMs = 30'000)
    {
        return next([&](const QString &l) { return l == line; }, deadlineMs).has_value();
    }
    std::optional<QString> nextLineStartingWith(const QString &start, int deadlineMs = 30'000)
    {
        return next([&](const QString &l) { return l.startsWith(start); }, deadlineMs);
    }
    /// Everything it said, for a failure's message.
    [[nodiscard]] QString transcript() const
    {
        return m_lines.join(u'\n') + QStringLiteral("\n-- stderr (last 4000) --\n") + m_errors.right(4000);
    }

private:
    std::optional<QString> next(const std::function<bool(const QString &)> &match, int deadlineMs)
    {
        std::optional<QString> found;
        waitUntil(
            [&] {
                for (; m_read < m_lines.size(); ++m_read) {
                    if (match(m_lines[m_read])) {
                        // The cursor moves past the match. With "ready", "state 1 -1", "ringing
                        // 7", a wait for "ringing 7" uses up all three, and a later wait for
                        // "state" sees only newer lines.
                        found = m_lines[m_read++];
                        return true;
                    }
                }
                // A peer that is no longer running ends the wait before the deadline; found stays
                // empty and the caller gets no value.
                return m_process.state() == QProcess::NotRunning;
            },
            deadlineMs);
        return found;
    }

    QProcess m_process;
    QStringList m_lines;
    qsizetype m_read = 0;
    QString m_errors;
};

} // namespace pm::test
