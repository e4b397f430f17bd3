// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// Lock Now from any row: locks the app, or, with no master password set, tells how to set one.
void lockNowOrExplain();

/// What the master password card, the biometric switch and Lock Now do in the security settings.
/// The view opens the master password dialog and hands its answer over; messages are shown only
/// while this object (the page) is still there. Storage and the lock itself are the app lock's.
class SecuritySettingsActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The card's and rows' texts.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit SecuritySettingsActions(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;

    /// The dialog answered for a set (hadPassword false) or a change (true); an empty answer is a
    /// cancelled dialog.
    Q_INVOKABLE void applySetOrChange(bool hadPassword, const QVariantMap &result);
    /// Asks before turning the password off; on yes, `disableDialogRequested` opens the dialog.
    Q_INVOKABLE void confirmDisable();
    /// The disable dialog answered.
    Q_INVOKABLE void applyDisable(const QVariantMap &result);
    Q_INVOKABLE void toggleBiometricUnlock(bool on);
    Q_INVOKABLE void lockNow();

    QCoro::Task<void> setOrChange(bool hadPassword, QVariantMap result);
    QCoro::Task<void> askDisable();
    QCoro::Task<void> disable(QString current);
    QCoro::Task<void> setBiometric(bool on);

signals:
    void textsChanged();
    void disableDialogRequested();

private:
    void tell(const char *key);
};

} // namespace pm
