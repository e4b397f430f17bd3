// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLifecycleWatcherState.h"

#include "BatteryOptimizationService.h"
#include "services/settings/SettingsStore.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>

namespace pm {

// Zeroes the shared bottom inset and counts a build at creation, on each settings change and on
// each changed battery answer. These paths end in build(), which resets the inset before it emits
// built(), so listeners see 0 by then. The inset is a singleton that QML reaches through create();
// CppOwnership keeps the engine from deleting it.
LifecycleBottomInset *LifecycleBottomInset::create(QQmlEngine *, QJSEngine *)
{
    LifecycleBottomInset *inset = &instance();
    QJSEngine::setObjectOwnership(inset, QJSEngine::CppOwnership);
    return inset;
}

void LifecycleBottomInset::setValue(qreal value)
{
    // qFuzzyCompare is relative and does not work against 0, so both sides are shifted by 1:
    // setting 0 over 0 compares 1 with 1 and emits nothing.
    if (qFuzzyCompare(value + 1, m_value + 1))
        return;
    m_value = value;
    emit valueChanged();
}

AppLifecycleWatcherState::AppLifecycleWatcherState(QObject *parent) : QObject(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AppLifecycleWatcherState::onApplicationStateChanged);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, &AppLifecycleWatcherState::build);
    build();
}

AppLifecycleWatcherState::~AppLifecycleWatcherState()
{
    if (LifecycleBottomInset::exists())
        LifecycleBottomInset::instance().setValue(0);
}

void AppLifecycleWatcherState::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        recheckBatteryOptimization();
}

QCoro::Task<void> AppLifecycleWatcherState::recheckBatteryOptimization()
{
    QPointer self(this);
    const std::optional<bool> answer = co_await BatteryOptimizationService::instance().isIgnoringBatteryOptimizations();
    // No answer keeps the old one. A first answer of false equals the initial value, so it causes
    // no build either.
    if (!self || !answer || *answer == m_lastAnswer)
        co_return;
    m_lastAnswer = *answer;
    build();
}

void AppLifecycleWatcherState::build()
{
    LifecycleBottomInset::instance().setValue(0);
    ++m_builds;
    emit built();
}

} // namespace pm
