// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorScheme.h"
#include "core/JsonFwd.h"

#include <QHash>
#include <QRgb>

#include <optional>

namespace pm {

/// Colour role name ("primary", "surface", "seedColor" ...) → ARGB.
using CustomColors = QHash<QString, QRgb>;

enum class ThemeMode { Light, Dark, System };

/// The linear blend of a towards b by t, channel by channel (alpha too).
[[nodiscard]] QColor lerpColor(const QColor &a, const QColor &b, double t);
/// Relative luminance (0 black … 1 white) of the sRGB colour.
[[nodiscard]] double luminance(const QColor &c);
/// RGB 26, 26, 26 on a light colour (luminance above 0.5), else white.
[[nodiscard]] QColor contrastingOn(const QColor &c);

/// A copy of the scheme with the custom roles applied and the surface family derived from the base.
[[nodiscard]] ColorScheme applyCustomColors(const ColorScheme &scheme, const CustomColors &custom);

/// The stored `customColors` object with each value read as an ARGB integer; entries that are not
/// integers are left out (and logged). nullopt when nothing is stored.
[[nodiscard]] std::optional<CustomColors> parseCustomColors(const std::optional<Json> &stored);

/// Seed of a `themeColor` preset; "custom" takes "seedColor" from the custom colours.
[[nodiscard]] QRgb seedForThemeColor(const QString &themeColor, const std::optional<CustomColors> &custom);
inline constexpr QRgb kDefaultSeed = 0xff6750a4;

[[nodiscard]] ThemeMode themeModeFor(const QString &theme);
/// None (empty) for "System Default" and for the custom marker without a name.
[[nodiscard]] std::optional<QString> resolveFontFamily(const QString &fontFamily, const QString &customFontName);

/// Everything a view needs of one built light or dark theme.
struct AppThemeData {
    Q_GADGET
    QML_VALUE_TYPE(appThemeData)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(pm::ColorScheme colors MEMBER colors)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(bool hasBackgroundImage MEMBER hasBackgroundImage)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground)
    Q_PROPERTY(QColor cardColor MEMBER cardColor)
    Q_PROPERTY(QColor raisedSurface MEMBER raisedSurface)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground)
    Q_PROPERTY(QColor appBarActionIcon MEMBER appBarActionIcon)
    Q_PROPERTY(QColor scrollbarThumb MEMBER scrollbarThumb)
    Q_PROPERTY(QColor scrollbarThumbActive MEMBER scrollbarThumbActive)
    Q_PROPERTY(QColor snackBarBackground MEMBER snackBarBackground)
    Q_PROPERTY(QColor snackBarAction MEMBER snackBarAction)
    Q_PROPERTY(QColor listTileIcon MEMBER listTileIcon)
    Q_PROPERTY(QColor listTileText MEMBER listTileText)
    Q_PROPERTY(QColor divider MEMBER divider)
    Q_PROPERTY(QColor focus MEMBER focus)
    Q_PROPERTY(QColor iconButtonHover MEMBER iconButtonHover)
    Q_PROPERTY(QColor iconButtonFocus MEMBER iconButtonFocus)
    Q_PROPERTY(QColor progress MEMBER progress)
    Q_PROPERTY(QColor linearProgressTrack MEMBER linearProgressTrack)
    Q_PROPERTY(QColor sheetBarrier MEMBER sheetBarrier)

public:
    bool dark = false;
    ColorScheme colors;
    QString fontFamily; // empty: the platform's font
    bool hasBackgroundImage = false;
    QColor pageBackground, cardColor, raisedSurface;
    QColor appBarBackground, appBarForeground, appBarActionIcon;
    QColor scrollbarThumb, scrollbarThumbActive;
    QColor snackBarBackground, snackBarAction;
    QColor listTileIcon, listTileText, divider;
    QColor focus, iconButtonHover, iconButtonFocus;
    QColor progress, linearProgressTrack, sheetBarrier;
};

/// The theme for the scheme's brightness.
[[nodiscard]] AppThemeData buildAppTheme(const std::optional<QString> &fontFamily, const ColorScheme &scheme,
                                         bool hasBackgroundImage, double cardOpacity);

} // namespace pm

Q_DECLARE_METATYPE(pm::AppThemeData)
