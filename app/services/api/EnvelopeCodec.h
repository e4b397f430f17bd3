// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace pm::envelope {

/// The compact JSON text of a value, byte for byte what json::dump writes, with a fast path for
/// the plain strings that make up nearly every request body.
[[nodiscard]] QByteArray compactJson(const Json &value);

/// The two texts a reply envelope carries; either may be missing or not a text.
struct ReplyParts {
    std::optional<QByteArrayView> iv;
    std::optional<QByteArrayView> content;
};

/// Reads a flat JSON object whose members are all escape-free ASCII strings (the form every
/// reply envelope has) without a full parse. nullopt means "not that form": the caller parses
/// the text in full instead, so nothing is decided here that a full parse would decide apart.
[[nodiscard]] std::optional<ReplyParts> scanFlatReply(QByteArrayView text);

} // namespace pm::envelope
