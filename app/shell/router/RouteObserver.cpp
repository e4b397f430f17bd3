// SPDX-License-Identifier: GPL-3.0-or-later
#include "RouteObserver.h"

#include <QJSEngine>
#include <QMetaObject>

namespace pm::router {

// Keeps weak pointers to views, grouped by page location, and passes on what the router reports.
// pagePushedOver and pagePoppedOff first call the matching slot on the live views of that
// location, then emit the signal. One instance serves C++ and QML alike.
RouteObserver &RouteObserver::instance()
{
    // Lives for the whole process, like the router's observer it stands for.
    static RouteObserver *observer = new RouteObserver();
    return *observer;
}

RouteObserver *RouteObserver::create(QQmlEngine *, QJSEngine *)
{
    auto *self = &instance();
    // Without this the QML engine would own the singleton and delete it along with itself.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

void RouteObserver::subscribe(QObject *view, const QString &pageLocation)
{
    if (!view)
        return;
    // A view belongs to one location at a time: subscribing again moves it.
    unsubscribe(view);
    m_views[pageLocation].append(view);
}

void RouteObserver::unsubscribe(QObject *view)
{
    for (auto it = m_views.begin(); it != m_views.end();) {
        it->removeAll(QPointer<QObject>(view));
        it->removeAll(QPointer<QObject>());
        it = it->isEmpty() ? m_views.erase(it) : std::next(it);
    }
}

int RouteObserver::subscriberCount(const QString &pageLocation) const
{
    int n = 0;
    for (const auto &v : m_views.value(pageLocation))
        n += v ? 1 : 0;
    return n;
}

void RouteObserver::tell(const QString &location, const char *method)
{
    // A copy, so that a slot may subscribe or unsubscribe while the loop runs.
    const auto views = m_views.value(location);
    for (const QPointer<QObject> &view : views) {
        if (!view)
            continue;
        const QMetaObject *meta = view->metaObject();
        if (meta->indexOfMethod(QMetaObject::normalizedSignature(QByteArray(method) + "()")) >= 0)
            QMetaObject::invokeMethod(view, method);
    }
}

void RouteObserver::pagePushedOver(const QString &coveredLocation)
{
    tell(coveredLocation, "routeCovered");
    emit covered(coveredLocation);
}

void RouteObserver::pagePoppedOff(const QString &uncoveredLocation)
{
    tell(uncoveredLocation, "routeUncovered");
    emit uncovered(uncoveredLocation);
}

} // namespace pm::router
