// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace pm::test {

/// The freedesktop notification server's side of the protocol, recording what it is sent.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as it arrived. replaces is the id the caller wants to overwrite, 0 for a new
    // notification; id is the answer given, which later signals and close requests refer to.
    struct Shown {
        QString app;
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;
    };
    QList<Shown> shown;
    QList<uint> closeRequests;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

    bool serveOn(QDBusConnection bus)
    {
        // The object is exported before the name is claimed, so a client that sees the service
        // appear finds the object in place. If the export fails, && leaves the name unclaimed.
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // Qt D-Bus sends the return value as the first output and the non-const references after it,
    // in their order here.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("pellmar-tests");
        version = QStringLiteral("1.0");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifyd");
    }
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        // A replacing call keeps its id and uses up no number: a first new call gets 7, replacing
        // 7 answers 7 again, and the next new call gets 8.
        const uint id = replaces != 0 ? replaces : m_next++;
        shown.append(Shown{app, replaces, summary, body, actions, hints, timeout, id});
        return id;
    }
    void CloseNotification(uint id)
    {
        closeRequests << id;
        // Sent for unknown ids too. In the protocol, reason 3 stands for a close asked for through
        // CloseNotification.
        emit NotificationClosed(id, 3);
    }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
    void NotificationReplied(uint id, const QString &text);

private:
    uint m_next = 7;
};

/// org.freedesktop.ScreenSaver's inhibition calls.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QList<std::pair<QString, QString>> inhibits; // application, reason
    QList<uint> released;

    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this, QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        inhibits.append({application, reason});
        // The entry is already appended, so the first cookie is 41 and the second 42.
        return 40 + uint(inhibits.size());
    }
    // Recorded without a look at inhibits, so a repeated or unknown cookie shows up as well.
    void UnInhibit(uint cookie) { released << cookie; }
};

} // namespace pm::test
