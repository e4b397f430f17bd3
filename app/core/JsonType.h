// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JsonFwd.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

// The complete JSON value without the app's helpers, for headers that hold one
// (`Json data;`, `std::optional<Json>`): a change to the helpers (core/Json.h) then rebuilds only
// the sources that call them.
