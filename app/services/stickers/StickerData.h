// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/transfer/FileType.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <memory>
#include <mutex>
#include <optional>

namespace rlottie {
class Animation;
}

namespace pm {

// Everything a sticker file is allowed to cost. Past any of these it is refused: the tile shows
// its fallback and the file is not cached.
inline constexpr qsizetype kMaxStickerBodyBytes = 10 * 1024 * 1024;
/// An animation's JSON after unpacking; a few hundred kilobytes in practice.
inline constexpr qsizetype kMaxStickerJsonBytes = 8 * 1024 * 1024;
/// Nesting of the animation's JSON: the animation parser descends recursively.
inline constexpr int kMaxStickerJsonDepth = 64;
inline constexpr size_t kMaxLottieFrames = 1800;
inline constexpr int kMaxLottieSide = 4096;
inline constexpr int kMaxRasterFrames = 300;
inline constexpr int kMaxRasterSide = 8192;
/// The largest picture a sticker is drawn at (device pixels): the enlarged view at 2x.
inline constexpr int kMaxStickerRenderSide = 1024;

/// The loaded content of one sticker file: the bytes, the format told from them alone and, for
/// an animation, its unpacked JSON.
struct StickerData {
    QByteArray bytes;
    DetectedFileType type = DetectedFileType::unknown;
    std::optional<QByteArray> animationJson;

    /// Never fails: a gzip that unpacks past the cap or whose JSON is too deep, or names files
    /// outside itself, is left unknown (and so draws as the fallback).
    [[nodiscard]] static StickerData fromBytes(QByteArray bytes);
};

/// Checks an animation's JSON without building it: nesting within kMaxStickerJsonDepth, every
/// image asset embedded ("p" a data: address, never a file), and the top-level keys of a
/// sticker ("tgs", or "v" and "layers"). False for anything else.
[[nodiscard]] bool isSafeStickerJson(QByteArrayView json);

/// A decoded sticker, ready to draw at one size (device pixels, aspect kept inside it).
class DecodedSticker {
public:
    enum class Kind { still, frames, animation };
    ~DecodedSticker();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool animated() const { return m_kind != Kind::still; }
    /// The still picture, or the first frame.
    [[nodiscard]] const QImage &firstFrame() const { return m_first; }
    [[nodiscard]] int frameCount() const;
    /// Milliseconds one loop takes (0 for a still).
    [[nodiscard]] qint64 loopMs() const { return m_loopMs; }
    /// The frame shown at ms into the loop.
    [[nodiscard]] int frameAt(qint64 ms) const;
    /// The picture of frame n: taken from memory for raster frames; rendered for an animation
    /// (tiles of one sticker share it: renders take turns, and the last frame is kept).
    [[nodiscard]] QImage frame(int n) const;
    [[nodiscard]] qsizetype costBytes() const;

    /// Decodes data fitted inside size; nullptr when it is refused or does not decode.
    /// Blocking: call it on a worker.
    [[nodiscard]] static std::shared_ptr<DecodedSticker> decode(const StickerData &data, QSize size);

private:
    DecodedSticker() = default;
    Kind m_kind = Kind::still;
    QImage m_first;
    QList<QImage> m_frames;
    QList<qint64> m_frameEndsMs; // raster frames: when each one ends within the loop
    std::unique_ptr<rlottie::Animation> m_animation;
    size_t m_lottieFrames = 0;
    double m_frameRate = 0;
    QSize m_renderSize;
    qint64 m_loopMs = 0;
    mutable std::mutex m_renderLock; // workers of several tiles render one animation
    mutable int m_lastFrameNo = -1;
    mutable QImage m_lastFrame;
};

/// One frame of an animation rendered into a fresh ARGB32 premultiplied picture of size.
[[nodiscard]] QImage renderLottieFrame(rlottie::Animation &animation, size_t frame, QSize size);

} // namespace pm
