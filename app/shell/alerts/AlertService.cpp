// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertService.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"

#include <QCoro/QCoroQml>
#include <QCoro/QCoroSignal>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>

namespace pm {

namespace {

/// The one-shot completion of one alert.
class AlertCompletion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True from the first finish() on: a close and the panel's later destruction both lead there,
    // and only the first may resume the waiter.
    bool done = false;
public slots:
    void finish(const QVariant &value)
    {
        if (done)
            return;
        done = true;
        emit finished(value);
    }
signals:
    void finished(const QVariant &value);
};

// Tries the engine that created the item, then that of the view holding it, since a content item
// made in C++ has no QML engine of its own. Null when neither is found.
QQmlEngine *engineOf(QQuickItem *item)
{
    if (QQmlEngine *e = qmlEngine(item))
        return e;
    if (auto *view = qobject_cast<QQuickView *>(item->window()))
        return view->engine();
    return nullptr;
}

} // namespace

// The keys are the ones fromMap() reads, so an action survives the round trip.
QVariantMap AlertAction::toMap() const
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("isPrimary"), isPrimary},
            {QStringLiteral("isDestructive"), isDestructive}};
}

// A missing key gives an empty label, a false flag or an invalid value.
AlertAction AlertAction::fromMap(const QVariantMap &map)
{
    AlertAction a;
    a.label = map.value(QStringLiteral("label")).toString();
    a.value = map.value(QStringLiteral("value"));
    a.isPrimary = map.value(QStringLiteral("isPrimary")).toBool();
    a.isDestructive = map.value(QStringLiteral("isDestructive")).toBool();
    return a;
}

AlertService *AlertService::create(QQmlEngine *, QJSEngine *)
{
    // The QCoro types must be known to QML before a script can use the QmlTask that show() and its
    // siblings return; once per process is enough.
    static bool registered = false;
    if (!registered) {
        QCoro::Qml::registerTypes();
        registered = true;
    }
    AlertService *s = &instance();
    // Without this the QML engine would own the singleton it got from this factory and delete it
    // on its teardown.
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

void AlertService::attachLayer(QQuickItem *layer)
{
    // A layer attached twice keeps its first place; to come out on top it has to detach first.
    if (layer && !m_layers.contains(layer))
        m_layers.append(layer);
}

void AlertService::detachLayer(QQuickItem *layer) { m_layers.removeAll(layer); }

QQuickItem *AlertService::currentLayer()
{
    // A destroyed layer leaves a null pointer in the list. With A and B attached and B destroyed,
    // dropping the null makes A the current layer again.
    m_layers.removeAll(nullptr);
    return m_layers.isEmpty() ? nullptr : m_layers.last().data();
}

// Creates the panel, then suspends until it closes or is destroyed. Yields an invalid QVariant
// when no window or engine is found, when the panel cannot be created, or when it is destroyed
// before it closes.
QCoro::Task<QVariant> AlertService::showPellmarAlert(AlertOptions options)
{
    QPointer<QQuickItem> parent = currentLayer();
    double topInset = kTopInset;
    if (!parent) {
        // No root frame: over the whole main window, like an ordinary modal dialog.
        auto *wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
        if (auto *window = wm ? qobject_cast<QQuickWindow *>(wm->window()) : nullptr)
            parent = window->contentItem();
        topInset = 0;
    }
    QQmlEngine *engine = parent ? engineOf(parent) : nullptr;
    if (!engine) {
        appLogger().warning(QStringLiteral("AlertService.showPellmarAlert: no window to show the alert in"),
                            options.title.isEmpty() ? options.message : options.title);
        co_return QVariant();
    }

    QVariantList actions;
    for (const AlertAction &a : options.actions)
        actions.append(a.toMap());
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Pellmar/shell/alerts/AlertPanel.qml")));
    // The parent's own context keeps the names in scope there visible to the panel; a parent
    // without one gets the root context.
    QQmlContext *context = qmlContext(parent) ? qmlContext(parent) : engine->rootContext();
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("topInset"), topInset},
         {QStringLiteral("dismissible"), options.barrierDismissible},
         {QStringLiteral("tone"), int(options.tone)},
         {QStringLiteral("icon"), options.icon},
         {QStringLiteral("title"), options.title},
         {QStringLiteral("message"), options.message},
         {QStringLiteral("selectableMessage"), options.selectableMessage},
         {QStringLiteral("content"), QVariant::fromValue(options.content)},
         {QStringLiteral("actions"), actions}},
        context);
    auto *panel = qobject_cast<QQuickItem *>(object);
    // Covers both a component that failed to load, where `object` is null and the delete does
    // nothing, and a root object that is not an item.
    if (!panel) {
        appLogger().error(QStringLiteral("AlertService.showPellmarAlert failed"), component.errorString());
        delete object;
        co_return QVariant();
    }
    // The panel is freed by hand after the wait, so the JavaScript garbage collector must not take
    // it while the alert is open.
    QJSEngine::setObjectOwnership(panel, QJSEngine::CppOwnership);
    panel->setParentItem(parent);
    // m_z never goes back: the first two alerts get 1 and 2, so the later one covers the earlier
    // even after others have closed.
    panel->setZ(++m_z);

    // A child of the service, not of the panel, because it has to outlive a destroyed panel to
    // report the end.
    auto *completion = new AlertCompletion(this);
    // The string form of connect, as `closed` is declared in QML and has no C++ member to point
    // at.
    connect(panel, SIGNAL(closed(QVariant)), completion, SLOT(finish(QVariant)));
    // A window torn down under an open alert still completes it, with none.
    connect(panel, &QObject::destroyed, completion, [completion] { completion->finish(QVariant()); });
    ++m_open;
    emit openCountChanged();

    // The panel may already be gone when the coroutine resumes; the guard is null then and nothing
    // is deleted twice.
    QPointer<QQuickItem> guard(panel);
    const QVariant value = co_await qCoro(completion, &AlertCompletion::finished);
    if (guard)
        guard->deleteLater();
    completion->deleteLater();
    --m_open;
    emit openCountChanged();
    co_return value;
}

// Not a coroutine itself: it fills the options, moves them into the inner call and passes that
// task on.
QCoro::Task<QVariant> AlertService::showInfoAlert(QString message, QString title, QList<AlertAction> actions,
                                                  bool barrierDismissible)
{
    AlertOptions o;
    o.message = std::move(message);
    o.title = std::move(title);
    o.actions = std::move(actions);
    o.barrierDismissible = barrierDismissible;
    o.tone = PellmarAlertTone::Info;
    o.selectableMessage = false;
    return showPellmarAlert(std::move(o));
}

QCoro::Task<QVariant> AlertService::showErrorAlert(QString message, QString title, QList<AlertAction> actions,
                                                   bool barrierDismissible, bool selectableMessage)
{
    AlertOptions o;
    o.message = std::move(message);
    o.title = std::move(title);
    o.actions = std::move(actions);
    o.barrierDismissible = barrierDismissible;
    o.tone = PellmarAlertTone::Error;
    o.selectableMessage = selectableMessage;
    return showPellmarAlert(std::move(o));
}

// Lays the map over the options passed in: a field changes only when its key is present. A base
// with the Error tone and a map holding just a title keeps the tone and takes the title.
AlertOptions AlertService::fromMap(const QVariantMap &map, AlertOptions o)
{
    auto has = [&](const char *key) { return map.contains(QLatin1String(key)); };
    if (has("message"))
        o.message = map.value(QStringLiteral("message")).toString();
    if (has("tone"))
        o.tone = map.value(QStringLiteral("tone")).toInt() == Error ? PellmarAlertTone::Error : PellmarAlertTone::Info;
    if (has("title"))
        o.title = map.value(QStringLiteral("title")).toString();
    if (has("icon"))
        o.icon = map.value(QStringLiteral("icon")).toString();
    // A value that is not a component casts to null, which leaves the alert with its message.
    if (has("content"))
        o.content = qobject_cast<QQmlComponent *>(map.value(QStringLiteral("content")).value<QObject *>());
    if (has("actions")) {
        // The list replaces the base's actions instead of adding to them; an empty list leaves
        // none.
        o.actions.clear();
        for (const QVariant &v : map.value(QStringLiteral("actions")).toList())
            o.actions.append(AlertAction::fromMap(v.toMap()));
    }
    if (has("barrierDismissible"))
        o.barrierDismissible = map.value(QStringLiteral("barrierDismissible")).toBool();
    if (has("selectableMessage"))
        o.selectableMessage = map.value(QStringLiteral("selectableMessage")).toBool();
    return o;
}

QCoro::Task<bool> AlertService::showAdminConfirm(QString title, QString message, QString confirmLabel, QString icon,
                                                 QQmlComponent *content, bool destructive)
{
    static const LocalizedText kCancel[] = {{"cancel", "Cancel", "取消", "罷"}};
    AlertOptions o;
    o.title = std::move(title);
    o.message = std::move(message);
    o.icon = std::move(icon);
    o.content = content;
    // The info alert in every case: the confirm action alone carries the destructive look.
    o.tone = PellmarAlertTone::Info;
    // The fields are label, value, isPrimary and isDestructive in that order: Cancel yields false,
    // the confirm action true.
    o.actions = {{lookupText(kCancel, QStringLiteral("cancel"), L10n::instance().language()), false, false, false},
                 {std::move(confirmLabel), true, true, destructive}};
    const QVariant answer = co_await showPellmarAlert(std::move(o));
    // The type is checked as well, so an invalid value, from an alert that could not open or was
    // torn down, counts as a no just like Cancel.
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

QCoro::QmlTask AlertService::showAdminConfirm(const QString &title, const QString &message, const QString &confirmLabel,
                                              const QString &icon, const QVariantMap &options)
{
    // A missing or foreign `content` gives null, and a missing `destructive` gives false.
    auto *content = qobject_cast<QQmlComponent *>(options.value(QStringLiteral("content")).value<QObject *>());
    return showAdminConfirm(title, message, confirmLabel, icon, content,
                            options.value(QStringLiteral("destructive")).toBool());
}

// The base is the struct's own defaults: Info tone, dismissible, message not selectable.
QCoro::QmlTask AlertService::show(const QVariantMap &options) { return showPellmarAlert(fromMap(options, {})); }

QCoro::QmlTask AlertService::showInfo(const QString &message, const QVariantMap &options)
{
    AlertOptions base;
    base.message = message;
    base.tone = PellmarAlertTone::Info;
    // The map is applied last, so a `message` or `tone` key in it wins over the argument.
    return showPellmarAlert(fromMap(options, base));
}

QCoro::QmlTask AlertService::showError(const QString &message, const QString &title, const QVariantMap &options)
{
    AlertOptions base;
    base.message = message;
    base.title = title;
    base.tone = PellmarAlertTone::Error;
    // Set on the base, so the caller's map can still turn it off.
    base.selectableMessage = true;
    return showPellmarAlert(fromMap(options, base));
}

} // namespace pm

#include "AlertService.moc"
