// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerData.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <rlottie.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace pm {

namespace {

// Turns the bytes of a sticker file into pictures that fit a requested size.
// StickerData::fromBytes() tells the format and, for gzip input, unpacks and checks the
// animation's JSON. DecodedSticker::decode() then takes one of three paths (rlottie animation,
// SVG, or raster through QImageReader) and gives a still, a frame list or a live animation, or
// nullptr when it refuses the data. A time becomes a frame number in frameAt() and a picture in
// frame(). Raster frames are held in memory, while animation frames are rendered on request under
// a lock.
constexpr qsizetype kMaxRasterFrameBytes = 64 * 1024 * 1024; // all frames of one tile together
constexpr int kMinFrameDelayMs = 20;                         // faster GIFs play at the usual 100 ms
constexpr int kDefaultFrameDelayMs = 100;
constexpr double kMaxFrameRate = 240;

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

QSize fitInside(QSize native, QSize box)
{
    if (native.isEmpty())
        return box;
    // Scales up as well as down: 50x25 in a 100x100 box gives 100x50. Integer rounding can bring a
    // side to 0, as 5000x2 gives 100x0, which the next line lifts to 100x1.
    QSize fitted = native.scaled(box, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

QSize clampedBox(QSize size)
{
    return QSize(std::clamp(size.width(), 1, kMaxStickerRenderSide),
                 std::clamp(size.height(), 1, kMaxStickerRenderSide));
}

// SVG that could reach outside its own bytes: entity declarations (expansion bombs) and
// references to anything but its own fragments and embedded data.
bool isSelfContainedSvg(const QByteArray &bytes)
{
    if (bytes.contains("<!ENTITY"))
        return false;
    for (const char *attribute : {"href=", "href ="}) {
        qsizetype at = 0;
        // A substring search, so xlink:href= is found too. For href="#a" the scan steps past the
        // quote and accepts the #; an attribute cut off at the end of the bytes is refused.
        while ((at = bytes.indexOf(attribute, at)) >= 0) {
            at += qsizetype(qstrlen(attribute));
            while (at < bytes.size() && isSpace(bytes[at]))
                ++at;
            if (at >= bytes.size())
                return false;
            ++at; // the quote
            const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
            if (!rest.startsWith("#") && !rest.startsWith("data:"))
                return false;
        }
    }
    return !bytes.contains("url(http") && !bytes.contains("url(file") && !bytes.contains("@import");
}

std::shared_ptr<DecodedSticker> nothing() { return nullptr; }

} // namespace

bool isSafeStickerJson(QByteArrayView json)
{
    std::array<bool, kMaxStickerJsonDepth + 1> isObject{};
    int depth = 0;
    bool expectKey = false;
    bool valueOfP = false; // the next value belongs to a "p" key
    bool started = false;
    bool tgs = false, v = false, layers = false;
    const qsizetype n = json.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = json[i];
        if (isSpace(c) || c == ':')
            continue;
        if (!started) {
            if (c != '{')
                return false;
            started = true;
        } else if (depth == 0) {
            return false; // something after the top-level object
        }
        if (c == '"') {
            const qsizetype begin = i + 1;
            qsizetype end = begin;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. A string that never ends is refused below.
            while (end < n && json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            if (end >= n)
                return false;
            const QByteArrayView s = json.sliced(begin, end - begin);
            i = end;
            // Inside an object, the first string after an opening brace or a comma is a key; other
            // strings are values.
            if (expectKey && isObject[depth]) {
                expectKey = false;
                valueOfP = s == "p";
                if (depth == 1) {
                    tgs = tgs || s == "tgs";
                    v = v || s == "v";
                    layers = layers || s == "layers";
                }
            } else {
                if (valueOfP && !s.startsWith("data:"))
                    return false;
                valueOfP = false;
            }
            continue;
        }
        // A value that is not a string clears the flag, so a "p" holding an object or a number
        // passes. The colon was skipped above and leaves the flag set.
        valueOfP = false;
        switch (c) {
        case '{':
        case '[':
            // Tested before the increment, so a 65th nested bracket is refused and isObject is not
            // indexed past its end.
            if (depth == kMaxStickerJsonDepth)
                return false;
            ++depth;
            isObject[depth] = c == '{';
            expectKey = c == '{';
            break;
        case '}':
        case ']':
            if (depth == 0 || isObject[depth] != (c == '}'))
                return false;
            --depth;
            expectKey = false;
            break;
        case ',': expectKey = depth > 0 && isObject[depth]; break;
        default: break;
        }
    }
    // {"v":1,"layers":[]} climbs to depth 2, returns to 0 with both keys seen, and passes. Without
    // its last brace it ends at depth 1 and fails.
    return started && depth == 0 && (tgs || (v && layers));
}

StickerData StickerData::fromBytes(QByteArray bytes)
{
    StickerData data;
    // The two bytes that open a gzip stream. If unpacking or the check fails, type keeps its
    // default, unknown, and the bytes are still kept.
    if (bytes.startsWith("\x1f\x8b")) {
        // Unpacked once, with the sticker cap, and checked before anything builds it.
        std::optional<QByteArray> json = gunzip(bytes, kMaxStickerJsonBytes);
        if (json && isSafeStickerJson(*json)) {
            data.type = DetectedFileType::tgs;
            data.animationJson = std::move(json);
        }
    } else {
        data.type = detectFileType(bytes);
    }
    data.bytes = std::move(bytes);
    return data;
}

// Defined here, where rlottie.h is included: the header just forward-declares Animation, and
// unique_ptr needs the full type to delete it.
DecodedSticker::~DecodedSticker() = default;

int DecodedSticker::frameCount() const
{
    switch (m_kind) {
    case Kind::still: return 1;
    case Kind::frames: return int(m_frames.size());
    case Kind::animation: return int(m_lottieFrames);
    }
    return 1;
}

int DecodedSticker::frameAt(qint64 ms) const
{
    if (m_kind == Kind::still || m_loopMs <= 0)
        return 0;
    // Wraps negative times too: with a loop of 250 ms, -50 becomes 200.
    const qint64 at = ((ms % m_loopMs) + m_loopMs) % m_loopMs;
    if (m_kind == Kind::frames) {
        // Finds the first frame that ends after this moment. With ends 100 and 250, 99 ms gives
        // frame 0 and 100 ms gives frame 1.
        const auto it = std::upper_bound(m_frameEndsMs.cbegin(), m_frameEndsMs.cend(), at);
        return int(std::min<qsizetype>(it - m_frameEndsMs.cbegin(), m_frames.size() - 1));
    }
    const auto frame = static_cast<qint64>(std::floor(double(at) * m_frameRate / 1000.0));
    return int(std::clamp<qint64>(frame, 0, qint64(m_lottieFrames) - 1));
}

QImage DecodedSticker::frame(int n) const
{
    switch (m_kind) {
    case Kind::still: return m_first;
    case Kind::frames: return m_frames.value(n, m_first);
    case Kind::animation: {
        const int at = std::clamp(n, 0, int(m_lottieFrames) - 1);
        // Held through the render and the copy of m_lastFrame that is returned. m_lastFrameNo
        // starts at -1, so the first call renders.
        const std::lock_guard lock(m_renderLock);
        if (at != m_lastFrameNo) {
            m_lastFrame = renderLottieFrame(*m_animation, size_t(at), m_renderSize);
            m_lastFrameNo = at;
        }
        return m_lastFrame;
    }
    }
    return m_first;
}

qsizetype DecodedSticker::costBytes() const
{
    // A 512x512 animation counts as 2 MiB: 1 MiB for the first frame and 1 MiB for the last one
    // that frame() keeps.
    qsizetype cost = m_first.sizeInBytes();
    for (const QImage &f : m_frames)
        cost += f.sizeInBytes();
    // An animation keeps its model; its frames are drawn on demand.
    if (m_kind == Kind::animation)
        cost += 4 * m_renderSize.width() * m_renderSize.height();
    return cost;
}

QImage renderLottieFrame(rlottie::Animation &animation, size_t frame, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The surface writes straight into the image's memory, so it is given the image's own row
    // length, and the render must finish before the image is returned.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(size.width()), size_t(size.height()),
                             size_t(image.bytesPerLine()));
    animation.renderSync(frame, surface);
    return image;
}

std::shared_ptr<DecodedSticker> DecodedSticker::decode(const StickerData &data, QSize size)
{
    const QSize box = clampedBox(size);
    std::shared_ptr<DecodedSticker> out(new DecodedSticker);

    if (data.type == DetectedFileType::tgs) {
        if (!data.animationJson)
            return nothing();
        // No cache by key and no resource folder: every image must come embedded (checked above).
        std::unique_ptr<rlottie::Animation> animation = rlottie::Animation::loadFromData(
            std::string(data.animationJson->constData(), size_t(data.animationJson->size())), std::string(),
            std::string(), false);
        if (!animation)
            return nothing();
        size_t w = 0, h = 0;
        animation->size(w, h);
        const size_t frames = animation->totalFrame();
        const double rate = animation->frameRate();
        // !(rate > 0) also refuses NaN, which a test for rate <= 0 would let through.
        if (w == 0 || h == 0 || w > size_t(kMaxLottieSide) || h > size_t(kMaxLottieSide) || frames == 0
            || frames > kMaxLottieFrames || !(rate > 0) || rate > kMaxFrameRate)
            return nothing();
        out->m_kind = frames > 1 ? Kind::animation : Kind::still;
        out->m_renderSize = fitInside(QSize(int(w), int(h)), box);
        out->m_lottieFrames = frames;
        out->m_frameRate = rate;
        // 180 frames at 60 a second make 3000 ms. The minimum of 1 keeps the loop length usable as
        // a divisor in frameAt().
        out->m_loopMs = std::max<qint64>(1, qint64(std::llround(double(frames) * 1000.0 / rate)));
        out->m_first = renderLottieFrame(*animation, 0, out->m_renderSize);
        out->m_animation = std::move(animation);
        return out;
    }

    if (data.type == DetectedFileType::svg) {
        if (!isSelfContainedSvg(data.bytes))
            return nothing();
        QSvgRenderer renderer(data.bytes);
        if (!renderer.isValid())
            return nothing();
        const QSize target = fitInside(renderer.defaultSize(), box);
        QImage image(target, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
        // Painting has to end before the image is moved out from under the painter.
        painter.end();
        out->m_first = std::move(image);
        return out;
    }

    // The GIF reader draws what a cut file holds; a whole GIF ends with its trailer.
    if (data.type == DetectedFileType::gif && !data.bytes.endsWith(';'))
        return nothing();
    QBuffer buffer;
    buffer.setData(data.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize native = reader.size();
    if (!native.isValid() || native.isEmpty() || native.width() > kMaxRasterSide || native.height() > kMaxRasterSide)
        return nothing();
    const QSize target = fitInside(native, box);
    // Has to be set before read(); a frame that still comes back at another size is scaled below.
    reader.setScaledSize(target);
    qsizetype bytes = 0;
    qint64 loop = 0;
    // Frames past the count or byte limit are left out, and the loop time covers just those kept.
    // At 1024x1024 a frame takes 4 MiB, so 16 frames fit and the 17th ends the reading.
    while (out->m_frames.size() < kMaxRasterFrames) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        if (frame.size() != target)
            frame = frame.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
        bytes += frame.sizeInBytes();
        if (bytes > kMaxRasterFrameBytes)
            break;
        int delay = reader.nextImageDelay();
        if (delay < kMinFrameDelayMs)
            delay = kDefaultFrameDelayMs;
        // Delays of 0 and 40 count as 100 and 40, so the ends are 100 and 140: ascending, one per
        // frame, as the search in frameAt() needs.
        loop += delay;
        out->m_frames.append(std::move(frame));
        out->m_frameEndsMs.append(loop);
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (out->m_frames.isEmpty())
        return nothing();
    out->m_first = out->m_frames.first();
    // One frame makes a still: m_kind keeps its default, and the lists are emptied so that
    // costBytes() counts the picture once.
    if (out->m_frames.size() == 1) {
        out->m_frames.clear();
        out->m_frameEndsMs.clear();
        return out;
    }
    out->m_kind = Kind::frames;
    out->m_loopMs = loop;
    return out;
}

} // namespace pm
