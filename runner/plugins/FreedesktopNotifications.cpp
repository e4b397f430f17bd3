// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreedesktopNotifications.h"

#include "DBusAwait.h"
#include "core/Log.h"

#include <QDBusArgument>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace pm::runner {

using namespace pm::platform;

namespace {
// Shows desktop notifications through the session bus and turns the server's signals back into
// responses for the app. The constructor subscribes to the signals; initialize() fills m_info with
// what the server can do, and show() runs it first when m_info is empty. A shown notification is
// kept in two maps, from server id to the app's data and from app id to server id, which have to
// change together. The signal slots look up the server id there and ignore ids they don't find.
const QString kInterface = QString::fromLatin1(FreedesktopNotifications::kService);
const QString kInlineReply = QStringLiteral("inline-reply");
const QString kDefaultAction = QStringLiteral("default");

// The return type matters as much as the value: a uchar inside a QVariant travels as a D-Bus byte,
// while an int would travel as another type.
uchar urgencyByte(NotificationUrgency urgency)
{
    switch (urgency) {
    case NotificationUrgency::Low: return 0;
    case NotificationUrgency::Normal: return 1;
    case NotificationUrgency::Critical: return 2;
    }
    // Reached only by a value outside the enumerators, which is then treated as Normal.
    return 1;
}
} // namespace

// Without a bus the reason is set and nothing is subscribed. With one, the reason stays empty, so
// isAvailable() is true even before a server has been looked for.
FreedesktopNotifications::FreedesktopNotifications(QString name, QDBusConnection bus)
    : LocalNotificationsChannel(std::move(name)), m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        markMissing(QStringLiteral("no D-Bus session bus: ") + m_bus.lastError().message());
        return;
    }
    const QString service = kInterface;
    const QString path = QString::fromLatin1(kPath);
    // Signals are matched against the name's current owner, so another client cannot fake them.
    m_bus.connect(service, path, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, kInterface, QStringLiteral("NotificationReplied"), this,
                  SLOT(onReplied(uint, QString)));
    m_bus.connect(service, path, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
    // A restarted server hands out its ids afresh: what we knew about the old ones no longer holds.
    auto *watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Runs whenever the owner changes, also when a server appears or leaves. Resetting m_info
    // makes the next show() ask the new server for its capabilities.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        m_byServerId.clear();
        m_serverIdByApp.clear();
        m_info.reset();
    });
}

QDBusMessage FreedesktopNotifications::call(const QString &method) const
{
    return QDBusMessage::createMethodCall(kInterface, QString::fromLatin1(kPath), kInterface, method);
}

// A non-empty reason is what makes isAvailable() false, so callers must pass some text.
void FreedesktopNotifications::markMissing(const QString &why)
{
    m_unavailableReason = why;
    m_info.reset();
}

// False until initialize() has succeeded, because the answer comes from the stored capabilities.
bool FreedesktopNotifications::supportsTextInput() const
{
    return m_info && m_info->capabilities.contains(kInlineReply);
}

// Asks in turn whether the name is served, who serves it and what it can do. A name that can
// merely be activated counts as served. Success fills m_info; a failure found after the bus check
// goes through markMissing().
QCoro::Task<bool> FreedesktopNotifications::initialize()
{
    QPointer self(this);
    if (!m_bus.isConnected())
        co_return false;
    const bool served = co_await nameIsServed(m_bus, kInterface);
    if (!served) {
        if (self)
            markMissing(QStringLiteral("no notification server owns %1 on the session bus").arg(kInterface));
        co_return false;
    }
    const QDBusMessage info = co_await callAsync(m_bus, call(QStringLiteral("GetServerInformation")));
    const QDBusMessage caps = co_await callAsync(m_bus, call(QStringLiteral("GetCapabilities")));
    if (!self)
        co_return false;
    // The four strings are read by index below, so a shorter reply has to be rejected here.
    if (info.type() != QDBusMessage::ReplyMessage || info.arguments().size() < 4
        || caps.type() != QDBusMessage::ReplyMessage || caps.arguments().isEmpty()) {
        const QString error = info.type() == QDBusMessage::ErrorMessage ? info.errorMessage() : caps.errorMessage();
        markMissing(QStringLiteral("the notification server did not answer: ") + error);
        co_return false;
    }
    const QVariantList a = info.arguments();
    m_info = NotificationServerInfo{a.at(0).toString(), a.at(1).toString(), a.at(2).toString(), a.at(3).toString(),
                                    caps.arguments().constFirst().toStringList()};
    // Undoes an earlier markMissing(), so a server that appears later makes the channel available
    // again.
    m_unavailableReason.clear();
    co_return true;
}

QCoro::Task<bool> FreedesktopNotifications::requestPermission()
{
    // The freedesktop interface asks no permission: a running server is the answer.
    if (m_info)
        co_return true;
    const bool found = co_await initialize();
    co_return found;
}

// Returns true only once the server has answered with an id and both maps hold it. Any earlier
// exit leaves the request unrecorded.
QCoro::Task<bool> FreedesktopNotifications::show(NotificationRequest request)
{
    QPointer self(this);
    if (!m_info) {
        const bool found = co_await initialize();
        if (!self || !found)
            co_return false;
    }

    // A flat list of alternating keys and labels. With the text action "answer"/"Reply" and the
    // plain action "read"/"Mark read" it becomes default, openLabel, inline-reply, Reply, read,
    // Mark read.
    QStringList actions;
    QString textActionKey;
    if (m_info->capabilities.contains(QStringLiteral("actions"))) {
        actions << kDefaultAction << request.openLabel;
        for (const NotificationAction &action : request.actions) {
            if (action.textInput) {
                // Only servers with inline replies can take text; elsewhere the action is left out.
                if (!supportsTextInput() || !textActionKey.isEmpty())
                    continue;
                // The server knows the reply action only by the fixed inline-reply key, so just
                // one fits. The app's own key is kept for onReplied() to report.
                textActionKey = action.key;
                actions << kInlineReply << action.label;
            } else if (action.key != kDefaultAction && action.key != kInlineReply && !action.key.isEmpty()) {
                // Reserved and empty keys are left out because onActionInvoked() gives them
                // another meaning: an empty actionId stands for a click on the notification
                // itself.
                actions << action.key << action.label;
            }
        }
    }

    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(urgencyByte(request.urgency)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(PM_APP_ID));
    if (!request.category.isEmpty())
        hints.insert(QStringLiteral("category"), request.category);
    if (!request.sound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    if (!request.imagePath.isEmpty() && QFileInfo(request.imagePath).isFile())
        hints.insert(QStringLiteral("image-path"), QUrl::fromLocalFile(request.imagePath).toString());

    // Message text comes from other people: where the server reads markup, it must stay text.
    const QString body = m_info->capabilities.contains(QStringLiteral("body-markup")) ? request.body.toHtmlEscaped()
                                                                                      : request.body;
    // Zero asks for a new notification; a known server id asks for that one to be updated in
    // place.
    const uint replaces = m_serverIdByApp.value(request.id, 0);
    QDBusMessage notify = call(QStringLiteral("Notify"));
    // Order and types must match the Notify signature, hence the unsigned id and the explicit
    // 32-bit timeout.
    notify << QStringLiteral("Pellmar Client") << replaces << QString() << request.title << body << actions << hints
           << qint32(request.timeoutMs);
    const QDBusMessage reply = co_await callAsync(m_bus, notify);
    if (!self)
        co_return false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        appLogger().warning(QStringLiteral("FreedesktopNotifications.show failed"), reply.errorMessage());
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
            markMissing(QStringLiteral("the notification server went away"));
        co_return false;
    }
    const uint serverId = reply.arguments().constFirst().toUInt();
    // The server may answer with a new id despite the request to replace. If app id 7 was 12 and
    // is now 15, the entry for 12 goes, so late signals for it are ignored.
    if (replaces != 0 && replaces != serverId)
        forget(replaces);
    m_byServerId.insert(serverId, Shown{request.id, request.payload, textActionKey});
    m_serverIdByApp.insert(request.id, serverId);
    co_return true;
}

// Leaves the maps alone: the entry goes when NotificationClosed reaches onClosed(), so a failed
// call keeps it. An id that isn't shown is a no-op.
QCoro::Task<void> FreedesktopNotifications::cancel(int id)
{
    const uint serverId = m_serverIdByApp.value(id, 0);
    if (serverId == 0)
        co_return;
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    close << serverId;
    const QDBusMessage reply = co_await callAsync(m_bus, close);
    if (reply.type() == QDBusMessage::ErrorMessage)
        appLogger().warning(QStringLiteral("FreedesktopNotifications.cancel failed"), reply.errorMessage());
}

QCoro::Task<void> FreedesktopNotifications::cancelAll()
{
    // A copy of the keys, since onClosed() can remove entries while a cancel is awaited.
    const QList<int> ids = m_serverIdByApp.keys();
    QPointer self(this);
    for (int id : ids) {
        if (!self)
            co_return;
        co_await cancel(id);
    }
}

void FreedesktopNotifications::forget(uint serverId)
{
    const auto it = m_byServerId.constFind(serverId);
    if (it == m_byServerId.cend())
        return;
    // The app id may already point to a newer server id, and that mapping must survive.
    if (m_serverIdByApp.value(it->appId) == serverId)
        m_serverIdByApp.remove(it->appId);
    m_byServerId.erase(it);
}

void FreedesktopNotifications::onActionInvoked(uint serverId, const QString &actionKey)
{
    const auto it = m_byServerId.constFind(serverId);
    if (it == m_byServerId.cend() || actionKey == kInlineReply)
        return; // another program's notification, or a reply that arrives as NotificationReplied
    NotificationResponse response;
    // A default click is reported with an empty actionId, other actions with the app's own key.
    // The entry stays, so more signals for the same notification still find it.
    response.actionId = actionKey == kDefaultAction ? QString() : actionKey;
    response.payload = it->payload;
    response.notificationId = it->appId;
    emit responded(response);
}

void FreedesktopNotifications::onReplied(uint serverId, const QString &text)
{
    const auto it = m_byServerId.constFind(serverId);
    // An empty textActionKey means no reply was offered with this notification, so there is no
    // action to report the text under.
    if (it == m_byServerId.cend() || it->textActionKey.isEmpty())
        return;
    emit responded(NotificationResponse{it->textActionKey, text, it->payload, it->appId});
}

void FreedesktopNotifications::onClosed(uint serverId, uint reason)
{
    const auto it = m_byServerId.constFind(serverId);
    if (it == m_byServerId.cend())
        return;
    // Copied first, because forget() erases the entry the iterator points to.
    const int appId = it->appId;
    forget(serverId);
    // Only 1 to 4 are cast to the enum; a 0 or a 9 becomes Undefined.
    const auto why = reason >= 1 && reason <= 4 ? static_cast<NotificationCloseReason>(reason)
                                                : NotificationCloseReason::Undefined;
    emit closed(appId, why);
}

} // namespace pm::runner
