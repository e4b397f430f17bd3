// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

namespace pm {

/// The text of a captured failure for a log line: what() of a std::exception, "unknown failure"
/// for anything else, empty for no failure.
[[nodiscard]] QString describeFailure(const std::exception_ptr &failure);
/// describeFailure() of the exception being handled; for use inside a catch block.
[[nodiscard]] QString currentFailureText();

} // namespace pm
