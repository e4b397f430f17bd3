// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pm {

/// The extra bottom padding (logical pixels) the root frame adds to the pages' safe area when it
/// is above 0. Only the lifecycle watcher sets it, and only back to 0.
class LifecycleBottomInset : public QObject, public Service<LifecycleBottomInset> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)
    friend class Service<LifecycleBottomInset>;

public:
    static LifecycleBottomInset *create(QQmlEngine *, QJSEngine *);
    [[nodiscard]] qreal value() const { return m_value; }
    void setValue(qreal value);

signals:
    void valueChanged();

private:
    LifecycleBottomInset() = default;
    qreal m_value = 0;
};

/// State of the invisible lifecycle watcher the root frame holds once: it follows the application's
/// lifecycle and the settings, and asks again about battery optimisation whenever the app returns
/// to the foreground.
class AppLifecycleWatcherState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Builds so far: at creation, after every settings change and after a changed battery answer.
    Q_PROPERTY(int buildCount READ buildCount NOTIFY built)
    Q_PROPERTY(bool ignoringBatteryOptimizations READ ignoringBatteryOptimizations NOTIFY built)
public:
    explicit AppLifecycleWatcherState(QObject *parent = nullptr);
    ~AppLifecycleWatcherState() override;

    [[nodiscard]] int buildCount() const { return m_builds; }
    /// The last answer the system gave (false until it gives one).
    [[nodiscard]] bool ignoringBatteryOptimizations() const { return m_lastAnswer; }

    /// A lifecycle change of the application; only the return to the foreground does work.
    void onApplicationStateChanged(Qt::ApplicationState state);
    QCoro::Task<void> recheckBatteryOptimization();

signals:
    void built();

private:
    void build();

    bool m_lastAnswer = false;
    int m_builds = 0;
};

} // namespace pm
