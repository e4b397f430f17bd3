// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QList>

#include <optional>

namespace pm {

/// The essence (featured) messages of one group and whether the group has the feature on.
struct EssenceQueryResult {
    QList<qint64> mids;
    bool enabled = true;

    /// The server's form {"essence": [mid, ...], "essence_enabled": bool}: "essence" is a list
    /// of numbers, each truncated; "essence_enabled" is true when absent. nullopt when the list
    /// is missing or a member has the wrong type.
    [[nodiscard]] static std::optional<EssenceQueryResult> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    bool operator==(const EssenceQueryResult &) const = default;
};

} // namespace pm
