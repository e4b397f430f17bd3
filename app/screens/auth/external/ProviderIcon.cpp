// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProviderIcon.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace pm {
namespace provider_icon {

namespace {
// Maps a provider id to a bundled SVG logo and paints it in a QML item. Lookups go through
// normalizeId() and find(), so spelling variants of an id reach the same table entry.
// ProviderIconImage caches the rendered image; its setters empty that cache and ask for a repaint,
// and paint() fills it again at the device's pixel size.
struct Entry {
    const char *id;
    const char *asset;
    bool ownColours;
};
// Ids here must already be in normalised form, because find() compares them with a normalised key:
// an entry written "git-hub" could not match.
constexpr Entry kIcons[] = {
    {"github", ":/Pellmar/assets/provider_icons/github.svg", false},
    {"google", ":/Pellmar/assets/provider_icons/google.svg", true},
    {"apple", ":/Pellmar/assets/provider_icons/apple.svg", false},
    {"microsoft", ":/Pellmar/assets/provider_icons/microsoft.svg", true},
    {"discord", ":/Pellmar/assets/provider_icons/discord.svg", false},
};

const Entry *find(const QString &providerId)
{
    const QString key = normalizeId(providerId);
    for (const Entry &e : kIcons) {
        if (key == QLatin1String(e.id))
            return &e;
    }
    return nullptr;
}
} // namespace

QString normalizeId(const QString &providerId)
{
    QString out;
    const QString lowered = providerId.trimmed().toLower();
    out.reserve(lowered.size());
    for (QChar c : lowered) {
        // An id without ASCII letters or digits ends up empty and so matches no entry.
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

bool hasIcon(const QString &providerId) { return find(providerId) != nullptr; }

QString assetPath(const QString &providerId)
{
    const Entry *e = find(providerId);
    return e ? QString::fromLatin1(e->asset) : QString();
}

bool keepsOwnColours(const QString &providerId)
{
    const Entry *e = find(providerId);
    return e && e->ownColours;
}

QImage render(const QString &asset, bool ownColours, const QColor &tint, QSize pixels)
{
    if (asset.isEmpty() || pixels.isEmpty())
        return {};
    QSvgRenderer svg(asset);
    if (!svg.isValid())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An SVG without a usable view box is stretched over the whole image instead.
    QSizeF fitted = svg.viewBoxF().size();
    if (fitted.isEmpty())
        fitted = QSizeF(pixels);
    // A 24x12 view box in 40x40 pixels becomes 40x20, and the target then starts at (0, 10).
    fitted.scale(QSizeF(pixels), Qt::KeepAspectRatio);
    const QRectF target((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    svg.render(&p, target);
    if (!ownColours) {
        // The tint keeps the drawing's coverage and replaces its colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    return image;
}

} // namespace provider_icon

ProviderIconImage::ProviderIconImage(QQuickItem *parent) : QQuickPaintedItem(parent) { setImplicitSize(20, 20); }

void ProviderIconImage::setProviderId(const QString &id)
{
    if (id == m_providerId)
        return;
    m_providerId = id;
    m_image = {};
    // A failure belongs to the previous logo, so the new id starts without one.
    m_renderFailed = false;
    emit changed();
    update();
}

void ProviderIconImage::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_image = {};
    emit changed();
    update();
}

bool ProviderIconImage::failed() const { return !provider_icon::hasIcon(m_providerId) || m_renderFailed; }

void ProviderIconImage::paint(QPainter *painter)
{
    if (!provider_icon::hasIcon(m_providerId))
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * dpr).toSize();
    // A null image is tried again at each paint, even at an unchanged size.
    if (m_image.isNull() || m_renderedFor != pixels) {
        m_renderedFor = pixels;
        m_image = provider_icon::render(provider_icon::assetPath(m_providerId),
                                        provider_icon::keepsOwnColours(m_providerId), m_color, pixels);
        // An item with no size yet also gets a null image, but that does not count as a failure.
        const bool nowFailed = m_image.isNull() && !pixels.isEmpty();
        if (nowFailed != m_renderFailed) {
            m_renderFailed = nowFailed;
            // Changing what QML shows must not happen inside the render pass.
            QMetaObject::invokeMethod(this, &ProviderIconImage::changed, Qt::QueuedConnection);
        }
    }
    // The image has device pixels while the target is in item units: at ratio 2, a 20x20 item
    // draws a 40x40 image.
    if (!m_image.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

} // namespace pm
