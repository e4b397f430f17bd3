// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace pm {

/// The signed-in uid and its credential (empty in token mode) that the forum calls carry;
/// none while no one is signed in, and then a forum action sends nothing.
using ForumSigner = std::pair<qint64, QString>;
[[nodiscard]] std::optional<ForumSigner> currentForumSigner();

} // namespace pm
