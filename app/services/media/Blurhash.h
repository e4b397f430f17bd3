// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace pm::media {

/// Whether a text is used as a blurhash: at least six characters, all of the BlurHash alphabet.
/// The length is not checked against the component count; a text that passes may still not decode.
[[nodiscard]] bool isBlurhash(const std::optional<QString> &text);
/// Decodes a BlurHash (the published algorithm) into an opaque image of width x height; a null image
/// when the text is not a well-formed hash (wrong length, a character outside the alphabet).
[[nodiscard]] QImage decodeBlurhash(const QString &hash, int width, int height, double punch = 1.0);

} // namespace pm::media
