// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the inbox from outside: NOTIFICATION.NEW data from the socket, and the payload a
// notification server hands back with a tap or a reply. The inbox stays newest first with each
// entry once and counts what it took; a payload reads as a route and, at most, a room a reply
// may go to ("U" or "G" and digits).
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/notifications/AppNotificationService.h"
#include "services/notifications/InlineReplyService.h"
#include "services/notifications/NotificationService.h"
#include "services/realtime/ChatDataService.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

using namespace pm;

namespace {

void checkPayload(const QString &payload)
{
    const InlineReplyService::Payload read = InlineReplyService::parsePayload(payload);
    if (read.roomId && read.roomId->isEmpty())
        fuzz::fail("an empty room id was read", payload.toUtf8());
    static const QRegularExpression room(QStringLiteral("^[UG][0-9]+$"));
    for (const QString &candidate : {read.roomId.value_or(QString()), payload}) {
        if (InlineReplyService::isReplyRoom(candidate) && !room.match(candidate).hasMatch())
            fuzz::fail("a room that is not a user or a group takes replies", candidate.toUtf8());
    }
}

void checkPacket(QByteArrayView bytes)
{
    const std::optional<Json> data = json::parse(bytes);
    if (!data)
        return;
    NotificationService &inbox = NotificationService::instance();
    const qsizetype before = inbox.notifications().size();
    const qint64 unread = inbox.unreadCount();
    inbox.onPacket(ChatWsPacket{QStringLiteral("NOTIFICATION.NEW"), *data});
    const QList<ServerNotification> &now = inbox.notifications();
    const qsizetype taken = now.size() - before;
    if (taken < 0 || taken > 1 || inbox.unreadCount() != unread + taken)
        fuzz::fail("a packet changed the inbox by more than its one entry", bytes.toByteArray());
    QSet<QString> keys;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (i > 0 && now.at(i - 1).timeStamp < now.at(i).timeStamp)
            fuzz::fail("the inbox is not newest first", bytes.toByteArray());
        if (keys.contains(now.at(i).dedupeKey()))
            fuzz::fail("an entry is in the inbox twice", bytes.toByteArray());
        keys.insert(now.at(i).dedupeKey());
    }
    // Kept small: every input starts from a few entries.
    if (now.size() > 64) {
        NotificationService::instance().refresh(); // signed out: empties the inbox and returns
        AppNotificationService::instance().clearAll();
        // No event loop runs here: the toasts' timers go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytes(data, size);
    if (bytes.isEmpty())
        return 0;
    // The first byte picks the road, the rest is what came down it.
    const QByteArrayView rest = bytes.sliced(1);
    if (bytes.front() & 1)
        checkPacket(rest);
    else
        checkPayload(QString::fromUtf8(rest));
    return 0;
}
