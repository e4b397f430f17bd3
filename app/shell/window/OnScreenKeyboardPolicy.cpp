// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnScreenKeyboardPolicy.h"

#include "shell/startup/StartupServices.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace pm {

// Turns the keyboard on only when QT_IM_MODULE is exactly "qtvirtualkeyboard", read once at
// construction; later changes to the variable have no effect.
OnScreenKeyboardPolicy::OnScreenKeyboardPolicy(QObject *parent)
    : QObject(parent), m_enabled(qgetenv("QT_IM_MODULE") == "qtvirtualkeyboard")
{}

bool OnScreenKeyboardPolicy::acceptsText(QQuickItem *item)
{
    if (!item || !(item->flags() & QQuickItem::ItemAcceptsInputMethod))
        return false;
    // An item without a readOnly property yields an invalid variant, which converts to false, so
    // it counts as writable.
    return !item->property("readOnly").toBool();
}

QStringList OnScreenKeyboardPolicy::activeLocales()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return {};
    return KeyboardLayoutRegistry::instance().resolveWithKeyboard(*engine);
}

} // namespace pm
