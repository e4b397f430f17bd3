// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The connection status row's second line: the server banner's phase, the override mode and
/// the first override IP, joined with " · "; it follows both services.
class ConnectionStatusState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString line READ line NOTIFY lineChanged)

public:
    explicit ConnectionStatusState(QObject *parent = nullptr);

    [[nodiscard]] QString line() const;

signals:
    void lineChanged();
};

} // namespace pm
