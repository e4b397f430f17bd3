// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm::router {

/// Builds the routed page and holds it, filling the host. The page gets its router, the entry's args
/// and location (and any further `properties`) as initial properties, so nothing of it, not even its
/// Component.onCompleted, runs before they are set; only the properties the page declares are set.
/// `content` names what to show in one value, {component, entry}, so the component and the entry it is
/// built with never come from two different navigations. Another component builds a new page (the
/// old one goes at the next turn of the event loop, as a Loader's does); the same component keeps its
/// page, and a change of the entry's args or location reaches it.
class PageHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// {component: the page's Component, entry: the router's page (AppRouter::topPage), optional};
    /// empty: no page.
    Q_PROPERTY(QVariantMap content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QObject *router READ router WRITE setRouter NOTIFY routerChanged)
    /// Further initial properties (a frame's `page` component).
    Q_PROPERTY(QVariantMap properties READ properties WRITE setProperties NOTIFY propertiesChanged)
    Q_PROPERTY(QQuickItem *page READ page NOTIFY pageChanged)
public:
    explicit PageHost(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariantMap content() const { return m_content; }
    void setContent(const QVariantMap &content);
    [[nodiscard]] QObject *router() const { return m_router; }
    void setRouter(QObject *router);
    [[nodiscard]] QVariantMap properties() const { return m_properties; }
    void setProperties(const QVariantMap &properties);
    [[nodiscard]] QQuickItem *page() const { return m_page; }

    /// What a page is built with: router, args and location of the entry, then the extra properties.
    [[nodiscard]] static QVariantMap initialProperties(QObject *router, const QVariantMap &entry,
                                                       const QVariantMap &properties);

signals:
    void contentChanged();
    void routerChanged();
    void propertiesChanged();
    void pageChanged();
    /// The page could not be built (its component failed, or a required property was left unset).
    void buildFailed(const QString &errors);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    /// Brings the page in line with the content: built, rebuilt, dropped or handed the new values.
    void update();
    void build(QQmlComponent *component);
    void drop();
    void fail(const QString &errors);
    void forward(const QString &name, const QVariant &value);

    QVariantMap m_content;
    QPointer<QObject> m_router;
    QVariantMap m_properties;
    QPointer<QQuickItem> m_page;
    QPointer<QQmlComponent> m_built; // the component the page was built (or failed to be built) from
    QVariantMap m_given;             // what the page holds of what the host handed it, by name
    bool m_updating = false;
    bool m_again = false;
    bool m_retired = false; // taken out of its Loader: it shows nothing more
};

} // namespace pm::router
