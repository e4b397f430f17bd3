// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

namespace pm::test {

/// A D-Bus session bus of one test's own: nothing is activatable on it, so a service exists only
/// when the test starts one. Parallel tests never see each other's services.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString dir = m_dir.path();
        QFile config(dir + QStringLiteral("/bus.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/socket</listen>
  <servicedir>%1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                         .arg(dir)
                         .toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        for (const QString &name : m_names)
            QDBusConnection::disconnectFromBus(name);
        for (auto &p : m_children) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }

    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }
    [[nodiscard]] QString address() const { return m_address; }

    /// A new connection to this bus (each one is its own peer).
    QDBusConnection connect()
    {
        const QString name = QStringLiteral("pm-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

    /// The environment a child program needs to talk on this bus.
    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        return env;
    }

    /// Starts a program on this bus; it is stopped with the bus.
    QProcess &start(const QString &program, const QStringList &arguments, QProcessEnvironment env)
    {
        m_children.push_back(std::make_unique<QProcess>());
        QProcess &p = *m_children.back();
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        p.waitForStarted(5000);
        return p;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

} // namespace pm::test
