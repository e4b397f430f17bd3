// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RouteTable.h"
#include "services/l10n/L10n.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm::router {

/// The router's own page texts for QML, by key in the window's language: `RouterTexts.texts.back`.
class RouterTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit RouterTexts(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&L10n::instance(), &L10n::languageChanged, this, &RouterTexts::textsChanged);
    }
    [[nodiscard]] QVariantMap texts() const { return L10n::instance().texts(routerTexts()); }

signals:
    void textsChanged();
};

} // namespace pm::router
