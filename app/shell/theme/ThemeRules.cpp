// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeRules.h"

#include "core/Json.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace pm {

// Holds the rules that turn stored appearance settings into the colours and font a theme is drawn
// with. parseCustomColors reads the user's colours into a map that serves twice: seedForThemeColor
// takes the seed from it, and applyCustomColors lays the other entries over a scheme.
// buildAppTheme comes last and copies its values out of the scheme it is given, so custom colours
// must be applied before it. The functions keep no state between calls.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    const QColor ra = a.toRgb();
    const QColor rb = b.toRgb();
    return QColor::fromRgbF(mix(ra.redF(), rb.redF()), mix(ra.greenF(), rb.greenF()), mix(ra.blueF(), rb.blueF()),
                            mix(ra.alphaF(), rb.alphaF()));
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white; alpha plays no part.
double luminance(const QColor &c)
{
    // Undoes the sRGB curve, which is linear near black and a power above that; the weights below
    // apply to linear light only.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor r = c.toRgb();
    return 0.2126 * lin(r.redF()) + 0.7152 * lin(r.greenF()) + 0.0722 * lin(r.blueF());
}

QColor contrastingOn(const QColor &c) { return luminance(c) > 0.5 ? QColor(26, 26, 26) : QColor(Qt::white); }

ColorScheme applyCustomColors(const ColorScheme &scheme, const CustomColors &custom)
{
    // Roles not assigned below, such as primaryContainer, keep the scheme's colours.
    ColorScheme s = scheme;
    auto pick = [&](const char *key, const QColor &fallback) {
        auto it = custom.constFind(QLatin1String(key));
        // The stored alpha byte counts: 0x00FFFFFF gives a fully transparent colour, not white.
        return it == custom.constEnd() ? fallback : QColor::fromRgba(*it);
    };
    s.primary = pick("primary", scheme.primary);
    s.secondary = pick("secondary", scheme.secondary);
    s.tertiary = pick("tertiary", scheme.tertiary);
    s.error = pick("error", scheme.error);
    // "surface" wins over "background".
    const QColor base = pick("surface", pick("background", scheme.surface));

    // The text colours are worked out anew even when the map is empty. The baseline dark primary
    // 0xffcfbdfe has a luminance of about 0.57, so its onPrimary becomes 26, 26, 26 instead of
    // 0xff36275d.
    s.onSurface = contrastingOn(base);
    s.onPrimary = contrastingOn(s.primary);
    s.onSecondary = contrastingOn(s.secondary);
    s.onTertiary = contrastingOn(s.tertiary);
    s.onError = contrastingOn(s.error);

    s.surface = base;
    s.surfaceContainer = base;
    // The direction follows the scheme's brightness, not that of base. In a light scheme with a
    // white base, surfaceContainerHighest comes out near grey 233.
    const QColor away = scheme.dark ? QColor(Qt::white) : QColor(Qt::black);
    s.surfaceContainerLowest = scheme.dark ? lerpColor(base, Qt::black, 0.2) : lerpColor(base, Qt::white, 0.55);
    s.surfaceContainerLow = lerpColor(base, away, 0.028);
    s.surfaceContainerHigh = lerpColor(base, away, 0.055);
    s.surfaceContainerHighest = lerpColor(base, away, 0.085);
    // Mixed from the new onSurface, so that has to be set first.
    s.onSurfaceVariant = lerpColor(s.onSurface, base, 0.35);
    s.outline = lerpColor(base, s.onSurface, 0.35);
    s.outlineVariant = lerpColor(base, s.onSurface, 0.16);
    return s;
}

std::optional<CustomColors> parseCustomColors(const std::optional<Json> &stored)
{
    // Nothing usable stored gives none, while an empty object gives an empty map.
    if (!stored || !stored->is_object())
        return std::nullopt;
    CustomColors out;
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        const QString key = json::toQt(it.key());
        if (it.value().is_number_integer()) {
            // The mask lets signed and unsigned forms meet: -11751600 and 4283215696 both become
            // 0xFF4CAF50.
            out.insert(key, QRgb(quint32(it.value().get<qint64>() & 0xffffffffLL)));
        } else if (it.value().is_number_float() && std::isfinite(it.value().get<double>())
                   && std::trunc(it.value().get<double>()) == it.value().get<double>()) {
            // Whole numbers stored as floats are accepted, 1.5 is not. Infinity equals its own
            // truncation, which is why it is tested for separately.
            out.insert(key, QRgb(quint32(qint64(it.value().get<double>()) & 0xffffffffLL)));
        } else {
            // Only this entry is dropped; the others still count.
            appLogger().warning(QStringLiteral("AppearanceController.customColors: ignored non-integer entry ") + key);
        }
    }
    return out;
}

QRgb seedForThemeColor(const QString &themeColor, const std::optional<CustomColors> &custom)
{
    if (themeColor == QLatin1String("red"))
        return qRgb(244, 67, 54);
    if (themeColor == QLatin1String("green"))
        return qRgb(76, 175, 80);
    if (themeColor == QLatin1String("purple"))
        return qRgb(156, 39, 176);
    if (themeColor == QLatin1String("orange"))
        return qRgb(255, 152, 0);
    if (themeColor == QLatin1String("custom") && custom) {
        if (auto it = custom->constFind(QStringLiteral("seedColor")); it != custom->constEnd())
            return *it;
    }
    // Also reached by unknown names and by "custom" without a seedColor entry.
    return kDefaultSeed;
}

ThemeMode themeModeFor(const QString &theme)
{
    if (theme == QLatin1String("light"))
        return ThemeMode::Light;
    if (theme == QLatin1String("dark"))
        return ThemeMode::Dark;
    // Any other value, an empty one included, follows the system.
    return ThemeMode::System;
}

// None stands for the default font. The two names compared here must match kSystemDefault and
// kCustom in FontCatalog.h.
std::optional<QString> resolveFontFamily(const QString &fontFamily, const QString &customFontName)
{
    if (fontFamily == QLatin1String("System Default"))
        return std::nullopt;
    if (fontFamily == QLatin1String("__custom__")) {
        if (customFontName.isEmpty())
            return std::nullopt;
        return customFontName;
    }
    return fontFamily;
}

namespace {
QColor withAlpha(QColor c, double alpha)
{
    // Replaces the colour's alpha instead of multiplying it; c is a copy, so the caller's colour
    // stays as it is.
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

AppThemeData buildAppTheme(const std::optional<QString> &fontFamily, const ColorScheme &scheme, bool hasBackgroundImage,
                           double cardOpacity)
{
    AppThemeData t;
    t.dark = scheme.dark;
    t.colors = scheme;
    t.fontFamily = fontFamily.value_or(QString());
    t.hasBackgroundImage = hasBackgroundImage;

    t.cardColor = scheme.surfaceContainerLow;
    // From 1.0 up the card keeps the scheme's own alpha; below 0 it is clamped, so -0.2 gives a
    // fully transparent card.
    if (cardOpacity < 1.0)
        t.cardColor = withAlpha(t.cardColor, std::clamp(cardOpacity, 0.0, 1.0));
    // Raised means lighter in both modes: the baseline has 0xff2b292f for this in dark and white
    // in light.
    t.raisedSurface = scheme.dark ? scheme.surfaceContainerHigh : scheme.surfaceContainerLowest;
    t.pageBackground = hasBackgroundImage ? QColor(Qt::transparent) : scheme.surface;

    t.appBarBackground = hasBackgroundImage ? QColor(Qt::transparent) : scheme.surface;
    t.appBarForeground = scheme.onSurface;
    t.appBarActionIcon = scheme.onSurfaceVariant;
    t.scrollbarThumb = withAlpha(scheme.onSurfaceVariant, 0.32);
    t.scrollbarThumbActive = withAlpha(scheme.onSurfaceVariant, 0.55);
    // Background and action colour switch together, as inversePrimary is meant to be read on
    // inverseSurface.
    t.snackBarBackground = scheme.dark ? scheme.surfaceContainerHighest : scheme.inverseSurface;
    t.snackBarAction = scheme.dark ? scheme.primary : scheme.inversePrimary;
    t.listTileIcon = scheme.onSurfaceVariant;
    t.listTileText = scheme.onSurface;
    t.divider = scheme.outlineVariant;
    t.focus = withAlpha(scheme.primary, 0.12);
    t.iconButtonHover = withAlpha(scheme.primary, 0.08);
    t.iconButtonFocus = withAlpha(scheme.primary, 0.18);
    t.progress = scheme.primary;
    t.linearProgressTrack = scheme.surfaceContainerHighest;
    t.sheetBarrier = withAlpha(QColor(Qt::black), 0.5);
    return t;
}

} // namespace pm
