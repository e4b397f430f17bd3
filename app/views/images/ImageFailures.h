// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// For QML: why a picture of the image provider failed, which its Image does not tell.
class ImageFailures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QString errorOf(const QUrl &source) const;
    /// Too large to decode: the view keeps its placeholder instead of an error.
    Q_INVOKABLE [[nodiscard]] bool oversized(const QUrl &source) const;
};

} // namespace pm
