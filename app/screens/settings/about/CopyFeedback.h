// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace pm::about {

/// Copies the text; the app-wide message shows successText, or the copy failure. Never throws.
QCoro::Task<void> copyWithFeedback(QString text, QString successText);

} // namespace pm::about
