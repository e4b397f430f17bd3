// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The demo world's pictures, sound and documents, drawn and written in code: the same bytes on
// every start, so the files keep their hashes across restarts.

#include <QByteArray>

namespace pm::fake::demo {

inline constexpr int kLandscapeWidth = 800;
inline constexpr int kLandscapeHeight = 500;
inline constexpr int kTrailMapSize = 480;
inline constexpr int kStickerKinds = 6;
inline constexpr int kVoiceDurationMs = 2400;

/// A lake under a dusk sky, as PNG.
[[nodiscard]] QByteArray landscapePng();
/// A square map of a trail, as PNG.
[[nodiscard]] QByteArray trailMapPng();
/// The picture of the n-th demo account (a head and shoulders on its own colour), as PNG.
[[nodiscard]] QByteArray avatarPng(int n);
[[nodiscard]] QByteArray groupAvatarPng();
/// A round face, one of kStickerKinds, on a clear background, as PNG.
[[nodiscard]] QByteArray stickerPng(int kind);
/// A short hummed phrase: 16-bit mono PCM at 16 kHz in a WAV file, kVoiceDurationMs long.
[[nodiscard]] QByteArray voiceWav();
[[nodiscard]] QByteArray tripNotes();
[[nodiscard]] QByteArray scheduleText();
/// The walk around the lake as a GPX track.
[[nodiscard]] QByteArray routeGpx();

} // namespace pm::fake::demo
