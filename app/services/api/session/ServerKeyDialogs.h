// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RsaKeyTrust.h"

#include <QQuickItem>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class QQuickItem;

namespace pm {

/// The two key decisions put to the user, as modal dialogs over the window of a view.
namespace server_key_dialogs {

/// "Save the RSA encryption key?" at the first connection. Closing it (Escape, a click
/// outside) or a view that is gone answers askLater: nothing is decided.
QCoro::Task<RsaFirstConnectChoice> showFirstConnect(QPointer<QQuickItem> context, QString fingerprint);
/// "Server RSA Encryption Key Changed": true replaces the saved key. Closing it, or a view
/// that is gone, answers false.
QCoro::Task<bool> showKeyChanged(QPointer<QQuickItem> context, QString newFingerprint, QString oldFingerprint);

/// The dialog on screen right now, for tests that press its buttons.
[[nodiscard]] QObject *openDialog();

} // namespace server_key_dialogs
} // namespace pm
