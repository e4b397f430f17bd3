// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// Build facts for QML.
class AppInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    using QObject::QObject;
    // Both values are fixed at compile time, which is why the properties are CONSTANT and bindings
    // to them need no change signal.
    [[nodiscard]] QString version() const;
    [[nodiscard]] QString name() const { return QStringLiteral("Pellmar Client"); }
};

} // namespace pm
