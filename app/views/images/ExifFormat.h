// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// For ExifInfoPanel: its rows ({field, text}) and the value formatting.
class ExifFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QVariantList rows(const QVariantMap &exif) const;
    Q_INVOKABLE [[nodiscard]] QString formatValue(const QString &labelKey, const QString &text) const;
};

} // namespace pm
