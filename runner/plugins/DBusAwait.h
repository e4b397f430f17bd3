// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SecretServiceReplies.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace pm::runner {

/// Sends a D-Bus call without blocking the event loop and resumes with its reply (an error message on failure).
inline QCoro::Task<QDBusMessage> callAsync(QDBusConnection bus, QDBusMessage message, int timeoutMs = -1)
{
    QDBusPendingCall call = bus.asyncCall(message, timeoutMs);
    QDBusPendingCallWatcher watcher(call);
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return call.reply();
}

/// Whether a bus name has an owner now or can be started on demand by the bus.
inline QCoro::Task<bool> nameIsServed(QDBusConnection bus, QString name)
{
    if (!bus.isConnected())
        co_return false;
    const QString dbus = QStringLiteral("org.freedesktop.DBus");
    const QString path = QStringLiteral("/org/freedesktop/DBus");
    auto owner = QDBusMessage::createMethodCall(dbus, path, dbus, QStringLiteral("NameHasOwner"));
    owner << name;
    const QDBusMessage hasOwner = co_await callAsync(bus, owner);
    if (platform::nameOwnedFromReply(hasOwner.type() == QDBusMessage::ReplyMessage, hasOwner.arguments()))
        co_return true;
    const QDBusMessage list = QDBusMessage::createMethodCall(dbus, path, dbus, QStringLiteral("ListActivatableNames"));
    const QDBusMessage activatable = co_await callAsync(bus, list);
    co_return platform::nameActivatableFromReply(activatable.type() == QDBusMessage::ReplyMessage,
                                                 activatable.arguments(), name);
}

} // namespace pm::runner
