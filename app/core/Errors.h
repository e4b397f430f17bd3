// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

namespace pm {

/// The text of a captured failure for a log line.
[[nodiscard]] QString describeFailure(const std::exception_ptr &failure);

} // namespace pm
