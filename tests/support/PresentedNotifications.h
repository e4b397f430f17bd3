// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/notifications/AppNotificationService.h"

#include <QList>
#include <QObject>

namespace pm::test {

/// What reached AppNotificationService::present since the last watch(), in order.
class PresentedNotifications {
public:
    static QList<NotificationContent> &list()
    {
        static QList<NotificationContent> contents;
        return contents;
    }
    /// Starts afresh on the service instance that stands now (tests get a new one each).
    static void watch()
    {
        list().clear();
        static QMetaObject::Connection connection;
        QObject::disconnect(connection);
        connection = QObject::connect(&AppNotificationService::instance(), &AppNotificationService::presented,
                                      [](const NotificationContent &c) { list().append(c); });
    }
};

} // namespace pm::test
