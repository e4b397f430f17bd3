// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// What the reconnect banner says of the realtime socket: nothing while it is signed in (or no
/// one is), else that it connects or reconnects, with the attempt.
class ReconnectBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    explicit ReconnectBannerState(QObject *parent = nullptr);
    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString text() const;

signals:
    void changed();
};

} // namespace pm
