// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pm::router {

/// The app-wide route observer: views subscribe with their page's location and hear when another
/// page is pushed over it or popped off it again.
class RouteObserver : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppRouteObserver)
    QML_SINGLETON
public:
    static RouteObserver &instance();
    static RouteObserver *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void subscribe(QObject *view, const QString &pageLocation);
    Q_INVOKABLE void unsubscribe(QObject *view);

    /// The router reports page changes here.
    void pagePushedOver(const QString &coveredLocation);
    void pagePoppedOff(const QString &uncoveredLocation);

    [[nodiscard]] int subscriberCount(const QString &pageLocation) const;

signals:
    /// Sent to every view of the page, through the view's own slot "routeCovered()" / "routeUncovered()"
    /// when it has one, and through these signals for C++ listeners.
    void covered(const QString &pageLocation);
    void uncovered(const QString &pageLocation);

private:
    RouteObserver() = default;
    void tell(const QString &location, const char *method);
    QHash<QString, QList<QPointer<QObject>>> m_views;
};

} // namespace pm::router
