// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"

#include <QString>

#include <optional>

// The few settings the session reads and writes (key pins, the multi-instance switch, the
// legacy sign-in switch), in the shared key space of the preferences store.
namespace pm::session_settings {

[[nodiscard]] bool getBool(const QString &key, bool fallback);
[[nodiscard]] QString getText(const QString &key);
[[nodiscard]] std::optional<Json> getJson(const QString &key);
void setText(const QString &key, const QString &value);
void setJson(const QString &key, const Json &object);

} // namespace pm::session_settings
