// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionService.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// State of the battery optimisation prompt: the kind's status, the request behind "Confirm" and
/// "Cancel" with its "Don't ask again".
class BatteryOptimizationPromptState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    /// The view's texts in the language, by the keys of text().
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(bool granted READ granted NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool dontAskAgain READ dontAskAgain WRITE setDontAskAgain NOTIFY changed)
public:
    explicit BatteryOptimizationPromptState(QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString language() const { return m_language; }
    void setLanguage(const QString &language);
    [[nodiscard]] PmPermissionStatus status() const { return m_status; }
    [[nodiscard]] bool granted() const { return m_status == PmPermissionStatus::granted; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool dontAskAgain() const { return m_dontAskAgain; }
    void setDontAskAgain(bool on);

    /// "title", "granted", "notGranted", "stillOn", "dontAskAgain", "confirm", "cancel".
    Q_INVOKABLE [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] QVariantMap texts() const;
    /// Opening: the current status of the battery optimisation kind.
    Q_INVOKABLE void loadStatus();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    /// The app bar's back: to the page underneath, or to the start when there is none.
    Q_INVOKABLE void back();

    QCoro::Task<void> runLoadStatus();
    QCoro::Task<void> runConfirm();
    QCoro::Task<void> runCancel();

signals:
    void changed();

private:
    QPointer<router::AppRouter> m_router;
    QString m_language = QStringLiteral("zh");
    PmPermissionStatus m_status = PmPermissionStatus::unknown;
    bool m_busy = false;
    bool m_dontAskAgain = false;
};

} // namespace pm
