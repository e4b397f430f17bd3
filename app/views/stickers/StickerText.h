// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// For QML: StickerText.containsCode(text), whether a text holds a sticker code, so that views
/// build the inline sticker layout only for those texts.
class StickerText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] bool containsCode(const QString &text) const;
};

} // namespace pm
