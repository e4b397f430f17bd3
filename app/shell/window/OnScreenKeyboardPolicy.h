// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQmlEngine;
class QJSEngine;

namespace pm {

/// Whether the window shows the on-screen keyboard, and what it asks of the keyboard once loaded.
/// The keyboard is the input method only where the start-up chose it (QT_IM_MODULE).
class OnScreenKeyboardPolicy : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled CONSTANT)
public:
    explicit OnScreenKeyboardPolicy(QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    /// A text field or editor that takes typed input.
    Q_INVOKABLE static bool acceptsText(QQuickItem *item);
    /// The registered layouts the keyboard offers; loads its layout modules (call once it shows).
    Q_INVOKABLE QStringList activeLocales();

private:
    bool m_enabled = false;
};

} // namespace pm
