// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The texts of views that have no state object of their own, by key in the window's language:
/// `text: ViewTexts.texts.noMore`. The map follows L10n, so such a binding rebinds on a change.
class ViewTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ViewTexts(QObject *parent = nullptr);
    [[nodiscard]] QVariantMap texts() const;

signals:
    void textsChanged();
};

} // namespace pm
