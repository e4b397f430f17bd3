// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "services/settings/SettingsKeys.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The settings the session reads and writes (key pins, the multi-instance switch, the legacy
// sign-in switch), through the settings store; loaded on first use when start-up has not yet.
namespace pm::session_settings {

[[nodiscard]] bool get(const settings::Setting<bool> &setting);
[[nodiscard]] QString get(const settings::Setting<QStringView> &setting);
[[nodiscard]] std::optional<Json> getJson(const QString &key);
/// False (logged) when the value could not be written.
QCoro::Task<bool> setText(QString key, QString value);
QCoro::Task<bool> setJson(QString key, Json object);

} // namespace pm::session_settings
