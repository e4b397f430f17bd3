// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json_fwd.hpp>

// The name of the app's JSON value, for headers that only pass it by reference or declare
// functions over it: the full library (core/Json.h) goes into the sources that work with values.
namespace pm {

/// The app's one JSON value: 64-bit integers stay exact, members keep the order they were
/// written or read in, and json::dump() writes compact UTF-8.
using Json = nlohmann::ordered_json;

} // namespace pm
