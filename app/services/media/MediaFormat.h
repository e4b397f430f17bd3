// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pm::media {

/// A playback time: "mm:ss" below an hour, "h:mm:ss" from an hour on; negative reads 00:00 and
/// anything past 99999 s reads as 99999 s.
[[nodiscard]] QString formatPlaybackTime(qint64 durationMs);

inline constexpr int kWaveformBars = 64;
/// 64 bar heights (0.12 .. 1.0) read straight from the bytes of an audio file, without decoding it:
/// the first 1024 bytes (the header) are passed over.
[[nodiscard]] QList<double> computeWaveformBars(const QByteArray &bytes);

/// The HTTP status code named in an error text ("Invalid statusCode: 404"), or none.
[[nodiscard]] std::optional<int> statusCodeOf(const QString &errorText);

/// An error text as the player may show or copy it: the media proxy's access token in a URL it
/// names ("token=...") is hidden.
[[nodiscard]] QString withoutAccessTokens(const QString &errorText);

} // namespace pm::media
