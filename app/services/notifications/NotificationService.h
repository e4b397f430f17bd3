// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>

namespace pm {

/// The notification inbox. For now only what open screens listen to: the inbox tells when a
/// group's essence (featured) messages changed.
class NotificationService : public QObject, public Service<NotificationService> {
    Q_OBJECT
    friend class Service<NotificationService>;
    NotificationService() = default;

signals:
    void essenceChanges(qint64 gid);
};

} // namespace pm
