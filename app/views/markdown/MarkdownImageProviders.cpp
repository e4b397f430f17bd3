// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownImageProviders.h"

#include "services/markdown/MarkdownEngines.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickImageProvider>

namespace pm {

namespace {

// Serves two kinds of generated picture to QML: blank images that reserve room in a text line,
// with their size written in the id, and formulas already drawn by the shared TeX renderer. Both
// ignore the size the caller requests and report the real one back.
constexpr auto kSlotProvider = "pmmdslot";
constexpr auto kTexProvider = "pmtex";
constexpr int kMaxSlotSide = 4096;

// "<slot>/<width>/<height>": a transparent image of that size.
class SlotProvider : public QQuickImageProvider {
public:
    SlotProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        const QStringList parts = id.split(u'/');
        // The id "3/40/18" gives an image 40 wide and 18 high. A missing or non-numeric part reads
        // as 0 and is raised to 1, so the image is never empty; the upper bound limits the memory
        // one id can claim.
        const int w = std::clamp(parts.value(1).toInt(), 1, kMaxSlotSide);
        const int h = std::clamp(parts.value(2).toInt(), 1, kMaxSlotSide);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (size)
            *size = image.size();
        return image;
    }
};

// The drawn formulas of the process's TeX renderer, by id (known before the view asks).
class TexProvider : public QQuickImageProvider {
public:
    TexProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        QImage image = markdown::TexRenderer::shared().image(id);
        // An unknown id gets one transparent pixel in place of a null image, which Qt Quick would
        // treat as a failed load.
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

void installMarkdownImageProviders(QQmlEngine &engine)
{
    // Each markdown body calls this on completion, so an engine may already have the provider. The
    // engine takes ownership of the one added.
    if (!engine.imageProvider(QString::fromLatin1(kSlotProvider)))
        engine.addImageProvider(QString::fromLatin1(kSlotProvider), new SlotProvider);
    if (!engine.imageProvider(QString::fromLatin1(kTexProvider)))
        engine.addImageProvider(QString::fromLatin1(kTexProvider), new TexProvider);
}

} // namespace pm
