// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;
class QQmlEngine;
class QJSEngine;
#include <QQuickItem>

namespace pm {

/// The tone of an alert: its default icon and that icon's colour (QML: Alerts.Info, Alerts.Error).
enum class PellmarAlertTone { Info, Error };

/// One button of an alert; `value` is what the alert yields when it is pressed (invalid: none).
struct AlertAction {
    QString label;
    QVariant value;
    bool isPrimary = false;
    bool isDestructive = false;
    [[nodiscard]] QVariantMap toMap() const;
    [[nodiscard]] static AlertAction fromMap(const QVariantMap &map);
};

struct AlertOptions {
    QString message; // required when there is no content
    PellmarAlertTone tone = PellmarAlertTone::Info;
    QString title;
    QString icon;                     // glyph of the icon font; empty: the tone's default
    QQmlComponent *content = nullptr; // replaces the message
    QList<AlertAction> actions;
    bool barrierDismissible = true;
    bool selectableMessage = false;
};

/// Modal alerts over the window: each one an overlay panel in the root frame's alert layer (the top
/// 40 of the window, the title bar, stays usable), yielding the value of the chosen action. Several
/// may be open; the last is on top. Without a layer the card opens over the whole main window.
class AlertService : public QObject, public Service<AlertService> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Alerts)
    QML_SINGLETON
    Q_PROPERTY(int openCount READ openCount NOTIFY openCountChanged)
    friend class Service<AlertService>;

public:
    enum Tone { Info = int(PellmarAlertTone::Info), Error = int(PellmarAlertTone::Error) };
    Q_ENUM(Tone)
    static constexpr double kTopInset = 40;
    static AlertService *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<QVariant> showPellmarAlert(AlertOptions options);
    QCoro::Task<QVariant> showInfoAlert(QString message, QString title = {}, QList<AlertAction> actions = {},
                                        bool barrierDismissible = true);
    QCoro::Task<QVariant> showErrorAlert(QString message, QString title, QList<AlertAction> actions = {},
                                         bool barrierDismissible = true, bool selectableMessage = true);

    /// QML: Alerts.show({message, tone, title, icon, content, actions, barrierDismissible,
    /// selectableMessage}).then(value => ...); showInfo / showError apply their defaults first.
    Q_INVOKABLE QCoro::QmlTask show(const QVariantMap &options);
    Q_INVOKABLE QCoro::QmlTask showInfo(const QString &message, const QVariantMap &options = {});
    Q_INVOKABLE QCoro::QmlTask showError(const QString &message, const QString &title, const QVariantMap &options = {});

    /// The question of an admin action: "Cancel" and the confirm label (destructive when asked);
    /// true only when the confirm button was pressed. A content view stands in place of the
    /// message, as in every alert, so it shows the question itself.
    QCoro::Task<bool> showAdminConfirm(QString title, QString message, QString confirmLabel, QString icon,
                                       QQmlComponent *content = nullptr, bool destructive = false);
    /// QML: Alerts.showAdminConfirm(title, message, confirmLabel, icon, {content, destructive}).then(yes => ...).
    Q_INVOKABLE QCoro::QmlTask showAdminConfirm(const QString &title, const QString &message,
                                                const QString &confirmLabel, const QString &icon,
                                                const QVariantMap &options);

    /// The root frame's layer (AlertLayer) registers itself here; so does the layer of a page that
    /// covers the window from the overlay, whose alerts would otherwise lie under it. The layer
    /// registered last takes the alerts while it is there.
    Q_INVOKABLE void attachLayer(QQuickItem *layer);
    Q_INVOKABLE void detachLayer(QQuickItem *layer);
    [[nodiscard]] int openCount() const { return m_open; }

signals:
    void openCountChanged();

private:
    AlertService() = default;
    [[nodiscard]] static AlertOptions fromMap(const QVariantMap &map, AlertOptions base);
    [[nodiscard]] QQuickItem *currentLayer();
    QList<QPointer<QQuickItem>> m_layers;
    int m_open = 0;
    int m_z = 0;
};

} // namespace pm
