// SPDX-License-Identifier: GPL-3.0-or-later
// Two real copies of the program on one port: the second hands over and ends.
#include "AwaitTask.h"
#include "TestApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

// Starts the built client binary as child processes and judges it from outside, by its stderr log,
// its exit status and the files it leaves. A ClientProcess launches its child on construction,
// gathers stderr through a Qt signal and answers questions by searching that log. The log
// therefore moves on only while Qt handles events, so the tests wait for a line or for the end
// before they count. Two children meet by sharing a port from freePort; whether they also share a
// home folder decides if the second hands over or starts normally.
class ClientProcess {
public:
    ClientProcess(quint16 port, const QString &home)
    {
        // Starts from the caller's environment, so that search paths and the like still reach the
        // child; just the variables named below differ.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELLMAR_SINGLE_INSTANCE_PORT"), QString::number(port));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The child's own leak report would change its exit code; leaks are not what this checks.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:detect_odr_violation=0"));
        // An inherited value is dropped, which leaves the --home argument as the profile folder
        // the test names.
        env.remove(QStringLiteral("PELLMAR_HOME"));
        m_process.setProcessEnvironment(env);
        // Keeps stdout out of m_log, so that the counts below are about stderr alone.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Connected before start, so no early output is missed. The lambda holds this, so the
        // object must stay where it was built.
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_log += m_process.readAllStandardError(); });
        m_process.start(QStringLiteral(PM_CLIENT_BINARY), {QStringLiteral("--home"), home});
    }
    ~ClientProcess()
    {
        // A failed ASSERT leaves the test early, so this is what ends a child that still runs. It
        // happens while both members exist: m_log is destroyed before m_process, and the stderr
        // lambda writes to it.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Counts occurrences of the text anywhere in the log, not whole lines. The whole log is
    // decoded on each call, so a UTF-8 character split between two reads still comes out right.
    [[nodiscard]] int count(const QString &line) const { return QString::fromUtf8(m_log).count(line); }
    bool waitFor(const QString &line, int ms = 30000)
    {
        return pm::test::waitUntil([&] { return count(line) > 0; }, ms);
    }
    // A child that could not be started is also NotRunning, so this alone does not show that it
    // ran; the log counts do.
    bool waitFinished(int ms = 30000)
    {
        return pm::test::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, ms);
    }
    QProcess &process() { return m_process; }
    // Puts the program path and QProcess's error text first, so a child that never started still
    // gives a failure message that says something.
    [[nodiscard]] std::string log() const
    {
        return (m_process.program() + QStringLiteral(" [") + m_process.errorString() + QStringLiteral("]\n"))
                   .toStdString()
            + m_log.toStdString();
    }

private:
    QProcess m_process;
    QByteArray m_log;
};

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free one. The probe closes on return, which leaves the port
    // for the client to bind.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

const QString kStarted = QStringLiteral("Pellmar Client started!");

TEST(TwoProcesses, SecondCopyOfTheProfileHandsOverAndExitsWhileTheFirstComesToTheFront)
{
    const quint16 port = freePort();
    QTemporaryDir home;
    ClientProcess first(port, home.path());
    // The listener must be up before the second copy starts, or that copy would find nobody to
    // hand over to.
    ASSERT_TRUE(first.waitFor(QStringLiteral("Pellmar single-instance listener started on port %1.").arg(port)))
        << first.log();
    ASSERT_TRUE(first.waitFor(kStarted)) << first.log();
    const QFileInfo key(QDir(home.path()).filePath(QStringLiteral("support/single_instance.key")));
    ASSERT_TRUE(key.exists()) << first.log();
    // Qt also reports the ReadUser and WriteUser bits for the current user. With these masked out
    // the rest must equal 0600 exactly, so a single group or other bit fails.
    EXPECT_EQ(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);

    ClientProcess second(port, home.path());
    ASSERT_TRUE(second.waitFinished()) << second.log();
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0) << second.log();
    EXPECT_EQ(
        second.count(QStringLiteral("Another Pellmar instance is already running; notifying it to show the window.")),
        1)
        << second.log();
    // Said on the terminal in plain words too.
    EXPECT_EQ(second.count(QStringLiteral("Pellmar Client is already running; showing its window.\n")), 1)
        << second.log();
    EXPECT_EQ(second.count(QStringLiteral("Exiting secondary Pellmar instance.")), 1) << second.log();
    EXPECT_EQ(second.count(kStarted), 0) << second.log();

    ASSERT_TRUE(first.waitFor(QStringLiteral("window brought to the front"))) << first.log();
    // The condition is never true, so the full 300 ms pass while events are handled. A repeated
    // signal would show in that time and break the counts of exactly one below.
    pm::test::waitUntil([] { return false; }, 300); // nothing more arrives
    EXPECT_EQ(first.count(QStringLiteral("Received show-window signal from a second Pellmar instance")), 1)
        << first.log();
    EXPECT_EQ(first.count(QStringLiteral("window brought to the front")), 1) << first.log();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(TwoProcesses, ACopyOfAnotherProfileOnTheSamePortStartsNormally)
{
    const quint16 port = freePort();
    QTemporaryDir homeA;
    QTemporaryDir homeB;
    ClientProcess first(port, homeA.path());
    // The first copy is up before the other one starts, so the other finds the port in use.
    ASSERT_TRUE(first.waitFor(kStarted)) << first.log();

    ClientProcess other(port, homeB.path());
    ASSERT_TRUE(other.waitFor(kStarted)) << other.log();
    EXPECT_EQ(
        other.count(QStringLiteral("Single instance probe: the program on port %1 is not a Pellmar Client of this user "
                                   "and profile; starting normally.")
                        .arg(port)),
        1)
        << other.log();
    // The other copy cannot listen on the port the first one holds, yet it started all the same: a
    // failed bind must not stop it.
    EXPECT_EQ(other.count(QStringLiteral("Failed to bind single-instance listener on port %1").arg(port)), 1)
        << other.log();
    EXPECT_EQ(other.count(QStringLiteral("already running")), 0) << other.log();
    EXPECT_EQ(other.process().state(), QProcess::Running);
    EXPECT_EQ(first.count(QStringLiteral("Received show-window signal")), 0) << first.log();
    EXPECT_EQ(first.count(QStringLiteral("window brought to the front")), 0) << first.log();
}

// The program ended by a signal closes through its quit path, and it has left nothing that another
// local user could read: every folder it made is 0700 and every file 0600, whatever the umask.
TEST(TwoProcesses, ASignalEndsTheProgramThroughItsQuitPathLeavingOnlyPrivateFiles)
{
    // The child inherits the umask when it is started, so it is set just before and put back just
    // after, as it applies to this whole process. Under 022 new files would by default be 0644 and
    // folders 0755, so private modes must come from the program itself.
    const mode_t before = ::umask(022); // as a desktop session starts programs
    QTemporaryDir home;
    ClientProcess client(freePort(), home.path());
    ::umask(before);
    ASSERT_TRUE(client.waitFor(kStarted)) << client.log();
    ::kill(pid_t(client.process().processId()), SIGTERM);
    ASSERT_TRUE(client.waitFinished()) << client.log();
    // A process killed by an unhandled SIGTERM is reported as CrashExit, so a normal exit shows
    // that the signal was caught.
    EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit) << client.log();
    EXPECT_EQ(client.process().exitCode(), 0) << client.log();
    EXPECT_EQ(client.count(QStringLiteral("Quit requested by signal %1").arg(SIGTERM)), 1) << client.log();
    EXPECT_EQ(client.count(QStringLiteral("Closed for quit")), 1) << client.log();

    // Hidden and System bring in dot files and special entries too, which a plain listing would
    // leave out.
    QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // The permissions of a link are read from its target, which may lie outside the home
        // folder.
        if (info.isSymLink())
            continue;
        const auto mode = info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        EXPECT_EQ(mode,
                  info.isDir() ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                               : (QFile::ReadOwner | QFile::WriteOwner))
            << info.filePath().toStdString();
        // Counts regular files so that an empty home folder, where the loop checks nothing, cannot
        // pass.
        files += info.isFile();
    }
    EXPECT_GE(files, 2) << "the preferences and the hand-over key at least";
}

} // namespace
