// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <optional>

namespace pm {

/// The completions in a suggestion service's reply, trimmed, empty ones dropped, order and
/// duplicates kept. Shapes: ["query", ["a", "b"]], [{"phrase": "a"}, ...], {"s": ["a", "b"]},
/// each also wrapped as name(payload). An empty reply gives no completions; anything else
/// (not JSON, another shape, an item that is not a text) is nullopt: the shown list stays.
[[nodiscard]] std::optional<QStringList> parseSuggestionReply(const QString &reply);

} // namespace pm
