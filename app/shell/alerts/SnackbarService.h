// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace pm {

class Timer;

/// One app-wide short message at a time, hidden 3 s after the last show(). No queue: a new message
/// replaces the shown one at once. Drawn by the one SnackbarHost of the root frame.
class SnackbarService : public QObject, public Service<SnackbarService> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString message READ messageText NOTIFY changed)
    Q_PROPERTY(int type READ typeValue NOTIFY changed)
    friend class Service<SnackbarService>;

public:
    /// Kinds of message; QML: SnackbarService.Success.
    enum Type { Info, Success, Error };
    Q_ENUM(Type)

    static constexpr qint64 kHideAfterMs = 3000;
    static SnackbarService *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool isVisible() const { return m_message.has_value(); }
    [[nodiscard]] QString messageText() const { return m_message.value_or(QString()); }
    [[nodiscard]] int typeValue() const { return m_type; }
    [[nodiscard]] bool hideTimerActive() const;

    Q_INVOKABLE void show(const QString &message, int type = Info);
    void show(const QString &message, Type type) { show(message, int(type)); }
    Q_INVOKABLE void showError(const QString &message) { show(message, Error); }
    /// A message that hides sooner (or later) than the usual 3 s.
    Q_INVOKABLE void showFor(const QString &message, int type, qint64 hideAfterMs);

signals:
    void changed();

private:
    SnackbarService() = default;
    void hide();

    std::optional<QString> m_message;
    Type m_type = Info;
    QPointer<Timer> m_timer;
};

using SnackbarType = SnackbarService::Type;

} // namespace pm
