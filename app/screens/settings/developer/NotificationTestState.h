// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/NotificationContent.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// One sample of the notification test page, with the content its two buttons raise.
struct DebugNotificationSample {
    QString title;
    QString icon;
    QString route;
    QString kind;
    NotificationContent content;
    bool inAppEnabled = false;
    bool systemEnabled = false;
};

/// The six samples in the current language, each with a fresh content id.
[[nodiscard]] QList<DebugNotificationSample> debugNotificationSamples();

class NotificationSampleModel : public RecordListModel<DebugNotificationSample> {
public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, KindRole, RouteRole, InAppEnabledRole, SystemEnabledRole };
    explicit NotificationSampleModel(QObject *parent = nullptr);
};

/// The notification test page: one row per sample whose buttons follow the notification
/// settings while the page is shown; both buttons of a row raise the content of its last build.
class NotificationTestState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(pm::ListModelBase *samples READ samples CONSTANT)

public:
    explicit NotificationTestState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] NotificationSampleModel *samples() { return &m_samples; }

    /// Builds the rows again: new ids, the settings as they are now.
    void rebuild();
    Q_INVOKABLE void triggerInApp(int row);
    Q_INVOKABLE void triggerSystem(int row);
    QCoro::Task<void> sendTestSystemNotification(NotificationContent content);

signals:
    void textsChanged();

private:
    NotificationSampleModel m_samples;
};

} // namespace pm
