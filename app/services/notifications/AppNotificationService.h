// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/NotificationContent.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pm {

/// System notifications. Showing them is not built yet: present() only logs and records the
/// call, so the rest of the app can already decide when to raise one.
class AppNotificationService : public QObject, public Service<AppNotificationService> {
    Q_OBJECT
    friend class Service<AppNotificationService>;
    AppNotificationService() = default;

public:
    void present(const NotificationContent &content);
    [[nodiscard]] const QList<NotificationContent> &presented() const { return m_presented; }
    void clearPresented() { m_presented.clear(); }

private:
    QList<NotificationContent> m_presented;
};

} // namespace pm
