// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RouteTable.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::router {

/// The router's own page texts for QML.
class RouterTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString text(const QString &key, const QString &language) const { return routerText(key, language); }
};

} // namespace pm::router
