// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm::forum {

/// The server the forum pages read from: the session's, or the selected one for a guest.
QCoro::Task<QString> readBaseUrl();
/// A route id as the integer the server wants; none for anything that is not a decimal integer.
[[nodiscard]] std::optional<qint64> idOf(const QString &text);
/// The alert in the given tone with Cancel (false) and a destructive confirm (true); true only
/// when the confirm was chosen.
QCoro::Task<bool> confirmDestructive(bool errorTone, QString title, QString message, QString confirm);

} // namespace pm::forum
