// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pm {

/// Whether the window is focused and visible; the chat screens count shown messages as read by it.
class WindowFocusNotifier : public QObject, public Service<WindowFocusNotifier> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
    friend class Service<WindowFocusNotifier>;

public:
    static WindowFocusNotifier *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool value() const { return m_value; }
    void setValue(bool value);
    [[nodiscard]] bool isInitialized() const { return m_initialized; }

    /// Once: follows the window's focus and blur events and reads the current focus and visibility.
    QCoro::Task<void> initialize();

signals:
    void valueChanged(bool value);

private:
    WindowFocusNotifier() = default;
    bool m_value = true;
    bool m_initialized = false;
};

} // namespace pm
