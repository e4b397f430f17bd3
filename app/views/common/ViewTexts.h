// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// For QML views that hold their texts in the three languages: ViewTexts.pick(en, zh, och) picks by
/// the active language of the window (English where none is set yet).
class ViewTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QString pick(const QString &en, const QString &zh, const QString &och) const;
};

} // namespace pm
