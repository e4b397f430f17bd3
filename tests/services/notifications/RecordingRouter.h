// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/notifications/AppNotificationService.h"

#include <QStringList>

namespace pm::test {

/// Where the notifications took the user: "go /x", "push /y".
class RecordingRouter final : public NotificationRouter {
public:
    QString current = QStringLiteral("/");
    QStringList calls;
    [[nodiscard]] QString location() const override { return current; }
    void go(const QString &location) override
    {
        calls << QStringLiteral("go ") + location;
        current = location;
    }
    void push(const QString &location) override
    {
        calls << QStringLiteral("push ") + location;
        current = location;
    }
};

} // namespace pm::test
