// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageHost.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>

namespace pm::router {

namespace {

QQmlComponent *componentOf(const QVariantMap &content)
{
    return qobject_cast<QQmlComponent *>(content.value(QStringLiteral("component")).value<QObject *>());
}

QVariantMap entryOf(const QVariantMap &content) { return content.value(QStringLiteral("entry")).toMap(); }

} // namespace

PageHost::PageHost(QQuickItem *parent) : QQuickItem(parent) {}

QVariantMap PageHost::initialProperties(QObject *router, const QVariantMap &entry, const QVariantMap &properties)
{
    QVariantMap out;
    if (router)
        out.insert(QStringLiteral("router"), QVariant::fromValue(router));
    if (!entry.isEmpty()) {
        out.insert(QStringLiteral("args"), entry.value(QStringLiteral("args")).toMap());
        out.insert(QStringLiteral("location"), entry.value(QStringLiteral("location")).toString());
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void PageHost::setContent(const QVariantMap &content)
{
    if (content == m_content)
        return;
    m_content = content;
    emit contentChanged();
    update();
}

void PageHost::setRouter(QObject *router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
    update();
}

void PageHost::setProperties(const QVariantMap &properties)
{
    if (properties == m_properties)
        return;
    m_properties = properties;
    emit propertiesChanged();
    update();
}

void PageHost::componentComplete()
{
    QQuickItem::componentComplete();
    update();
}

void PageHost::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_page)
        m_page->setSize(newGeometry.size());
}

void PageHost::itemChange(ItemChange change, const ItemChangeData &value)
{
    // A Loader takes its item out of the scene before it deletes it later: from then on the host
    // builds nothing and hands nothing on, whatever its bindings still tell it.
    if (change == ItemParentHasChanged && !value.item && isComponentComplete())
        m_retired = true;
    QQuickItem::itemChange(change, value);
}

void PageHost::update()
{
    if (!isComponentComplete() || m_retired)
        return;
    // A page whose build navigates changes the content while it is being built: that change is
    // taken once the build is over.
    if (m_updating) {
        m_again = true;
        return;
    }
    QPointer<PageHost> self(this);
    m_updating = true;
    do {
        m_again = false;
        QQmlComponent *component = componentOf(m_content);
        if (!component) {
            drop();
            m_built = nullptr;
        } else if (component != m_built) {
            build(component);
            if (!self)
                return;
        } else if (m_page) {
            const QVariantMap values = initialProperties(m_router, entryOf(m_content), m_properties);
            for (auto it = values.cbegin(); it != values.cend() && self; ++it)
                forward(it.key(), it.value());
            if (!self)
                return;
        }
    } while (m_again && !m_retired);
    m_updating = false;
}

void PageHost::build(QQmlComponent *component)
{
    drop();
    m_built = component;
    // The screens' components are made from local files, which are ready (or failed) at once.
    if (!component->isReady()) {
        fail(component->isError() ? component->errorString() : QStringLiteral("the component is not ready"));
        return;
    }
    QQmlContext *context = component->creationContext() ? component->creationContext() : qmlContext(this);
    QObject *object = component->beginCreate(context);
    if (!object) {
        fail(component->errorString());
        return;
    }
    // Only what the page declares: a page without a location is built without one.
    QVariantMap accepted;
    const QVariantMap wanted = initialProperties(m_router, entryOf(m_content), m_properties);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (QQmlProperty(object, it.key()).isValid())
            accepted.insert(it.key(), it.value());
    component->setInitialProperties(object, accepted);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    object->setParent(this);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item) {
        item->setParentItem(this);
        item->setSize(size());
    }
    QPointer<PageHost> self(this);
    QPointer<QObject> built(object);
    component->completeCreate();
    if (!self)
        return;
    // A required property the host could not set, or an initial value of the wrong type.
    if (!component->errors().isEmpty() || !item) {
        const QString errors = item ? component->errorString() : QStringLiteral("the page is not an Item");
        delete built.data();
        fail(errors);
        return;
    }
    m_page = item;
    m_given = accepted;
    emit pageChanged();
}

void PageHost::drop()
{
    m_given.clear();
    if (!m_page)
        return;
    // Not at once: the page may be the one whose handler navigated here.
    QQuickItem *old = m_page;
    m_page = nullptr;
    old->setParentItem(nullptr);
    old->setVisible(false);
    old->deleteLater();
    emit pageChanged();
}

void PageHost::fail(const QString &errors)
{
    qWarning().noquote() << "PageHost: the page could not be built:" << errors;
    QMetaObject::invokeMethod(
        this, [this, errors] { emit buildFailed(errors); }, Qt::QueuedConnection);
}

void PageHost::forward(const QString &name, const QVariant &value)
{
    if (!m_page || !m_given.contains(name) || m_given.value(name) == value)
        return;
    m_given.insert(name, value);
    QQmlProperty(m_page, name).write(value);
}

} // namespace pm::router
