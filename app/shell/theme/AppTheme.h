// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ThemeRules.h"
#include "core/Service.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pm {

/// The appearance settings as the theme needs them (AppearanceController reads them from the store).
struct AppearanceSnapshot {
    ThemeMode mode = ThemeMode::System;
    QRgb seed = kDefaultSeed;
    std::optional<CustomColors> customColors; // applied only when set
    std::optional<QString> fontFamily = QString::fromLatin1("Noto Sans SC");
    QString backgroundImagePath;
    double cardOpacity = 1.0;
    bool animationsEnabled = true;
};

/// The built light and dark themes and the one in force, for every view. Rebuilt whenever the
/// appearance settings change; follows the platform's brightness in the "system" mode.
class AppTheme : public QObject, public Service<AppTheme> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(pm::AppThemeData current READ current NOTIFY changed)
    Q_PROPERTY(pm::AppThemeData lightTheme READ lightTheme NOTIFY changed)
    Q_PROPERTY(pm::AppThemeData darkTheme READ darkTheme NOTIFY changed)
    Q_PROPERTY(pm::ColorScheme colors READ colors NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(QUrl backgroundImage READ backgroundImage NOTIFY changed)
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled NOTIFY changed)
    Q_PROPERTY(int colorAnimationMs READ colorAnimationMs CONSTANT)
    // Component shapes shared by every screen.
    Q_PROPERTY(int cardRadius MEMBER kCardRadius CONSTANT)
    Q_PROPERTY(int cardMargin MEMBER kCardMargin CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER kDialogRadius CONSTANT)
    Q_PROPERTY(int sheetRadius MEMBER kSheetRadius CONSTANT)
    Q_PROPERTY(int menuRadius MEMBER kMenuRadius CONSTANT)
    Q_PROPERTY(int snackBarRadius MEMBER kSnackBarRadius CONSTANT)
    Q_PROPERTY(int listTileRadius MEMBER kListTileRadius CONSTANT)
    Q_PROPERTY(int chipRadius MEMBER kChipRadius CONSTANT)
    Q_PROPERTY(int appBarHeight MEMBER kAppBarHeight CONSTANT)
    Q_PROPERTY(int titleBarHeight MEMBER kTitleBarHeight CONSTANT)
    Q_PROPERTY(int scrollbarThickness MEMBER kScrollbarThickness CONSTANT)
    Q_PROPERTY(int scrollbarActiveThickness MEMBER kScrollbarActiveThickness CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER kButtonRadius CONSTANT)
    // Spacing steps: margins, paddings and the gaps of rows and columns.
    Q_PROPERTY(int spaceXxs MEMBER kSpaceXxs CONSTANT)
    Q_PROPERTY(int spaceXs MEMBER kSpaceXs CONSTANT)
    Q_PROPERTY(int spaceS MEMBER kSpaceS CONSTANT)
    Q_PROPERTY(int spaceM MEMBER kSpaceM CONSTANT)
    Q_PROPERTY(int spaceL MEMBER kSpaceL CONSTANT)
    Q_PROPERTY(int spaceXl MEMBER kSpaceXl CONSTANT)
    Q_PROPERTY(int spaceXxl MEMBER kSpaceXxl CONSTANT)
    Q_PROPERTY(int space3xl MEMBER kSpace3xl CONSTANT)
    Q_PROPERTY(int space4xl MEMBER kSpace4xl CONSTANT)
    Q_PROPERTY(int space5xl MEMBER kSpace5xl CONSTANT)
    // Type sizes (pixels).
    Q_PROPERTY(int typeSmall MEMBER kTypeSmall CONSTANT)
    Q_PROPERTY(int typeCaption MEMBER kTypeCaption CONSTANT)
    Q_PROPERTY(int typeBody MEMBER kTypeBody CONSTANT)
    Q_PROPERTY(int typeBodyLarge MEMBER kTypeBodyLarge CONSTANT)
    Q_PROPERTY(int typeSubtitle MEMBER kTypeSubtitle CONSTANT)
    Q_PROPERTY(int typeTitleSmall MEMBER kTypeTitleSmall CONSTANT)
    Q_PROPERTY(int typeTitle MEMBER kTypeTitle CONSTANT)
    Q_PROPERTY(int typeHeadlineSmall MEMBER kTypeHeadlineSmall CONSTANT)
    Q_PROPERTY(int typeHeadline MEMBER kTypeHeadline CONSTANT)
    Q_PROPERTY(int typeHeadlineLarge MEMBER kTypeHeadlineLarge CONSTANT)
    Q_PROPERTY(int typeDisplay MEMBER kTypeDisplay CONSTANT)
    // Icon sizes (pixels); IconGlyph draws iconM unless told otherwise.
    Q_PROPERTY(int iconXxs MEMBER kIconXxs CONSTANT)
    Q_PROPERTY(int iconXs MEMBER kIconXs CONSTANT)
    Q_PROPERTY(int iconS MEMBER kIconS CONSTANT)
    Q_PROPERTY(int iconM MEMBER kIconM CONSTANT)
    Q_PROPERTY(int iconL MEMBER kIconL CONSTANT)
    Q_PROPERTY(int iconXl MEMBER kIconXl CONSTANT)
    Q_PROPERTY(int iconXxl MEMBER kIconXxl CONSTANT)
    Q_PROPERTY(int icon3xl MEMBER kIcon3xl CONSTANT)
    Q_PROPERTY(int icon4xl MEMBER kIcon4xl CONSTANT)
    // Corner radii for shapes that are not one of the components above.
    Q_PROPERTY(int radiusXs MEMBER kRadiusXs CONSTANT)
    Q_PROPERTY(int radiusS MEMBER kRadiusS CONSTANT)
    Q_PROPERTY(int radiusM MEMBER kRadiusM CONSTANT)
    Q_PROPERTY(int radiusL MEMBER kRadiusL CONSTANT)
    Q_PROPERTY(int radiusXl MEMBER kRadiusXl CONSTANT)
    Q_PROPERTY(int radiusXxl MEMBER kRadiusXxl CONSTANT)
    Q_PROPERTY(int radiusFull MEMBER kRadiusFull CONSTANT)
    friend class Service<AppTheme>;

public:
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    static constexpr int kCardRadius = 20;
    static constexpr int kCardMargin = 4;
    static constexpr int kDialogRadius = 28;
    static constexpr int kSheetRadius = 28;
    static constexpr int kMenuRadius = 20;
    static constexpr int kSnackBarRadius = 12;
    static constexpr int kListTileRadius = 12;
    static constexpr int kChipRadius = 12;
    static constexpr int kAppBarHeight = 56;
    // The window's own title bar; pages over the whole window start below it.
    static constexpr int kTitleBarHeight = 40;
    static constexpr int kScrollbarThickness = 4;
    static constexpr int kScrollbarActiveThickness = 8;
    static constexpr int kButtonRadius = 20;

    static constexpr int kSpaceXxs = 2;
    static constexpr int kSpaceXs = 4;
    static constexpr int kSpaceS = 8;
    static constexpr int kSpaceM = 12;
    static constexpr int kSpaceL = 16;
    static constexpr int kSpaceXl = 20;
    static constexpr int kSpaceXxl = 24;
    static constexpr int kSpace3xl = 32;
    static constexpr int kSpace4xl = 40;
    static constexpr int kSpace5xl = 48;

    static constexpr int kTypeSmall = 12;
    static constexpr int kTypeCaption = 13;
    static constexpr int kTypeBody = 14;
    static constexpr int kTypeBodyLarge = 16;
    static constexpr int kTypeSubtitle = 18;
    static constexpr int kTypeTitleSmall = 20;
    static constexpr int kTypeTitle = 22;
    static constexpr int kTypeHeadlineSmall = 24;
    static constexpr int kTypeHeadline = 28;
    static constexpr int kTypeHeadlineLarge = 32;
    static constexpr int kTypeDisplay = 36;

    static constexpr int kIconXxs = 18;
    static constexpr int kIconXs = 20;
    static constexpr int kIconS = 22;
    static constexpr int kIconM = 24;
    static constexpr int kIconL = 32;
    static constexpr int kIconXl = 36;
    static constexpr int kIconXxl = 48;
    static constexpr int kIcon3xl = 56;
    static constexpr int kIcon4xl = 64;

    static constexpr int kRadiusXs = 2;
    static constexpr int kRadiusS = 8;
    static constexpr int kRadiusM = 12;
    static constexpr int kRadiusL = 16;
    static constexpr int kRadiusXl = 20;
    static constexpr int kRadiusXxl = 24;
    static constexpr int kRadiusFull = 999;

    [[nodiscard]] bool dark() const { return m_current.dark; }
    [[nodiscard]] const AppThemeData &current() const { return m_current; }
    [[nodiscard]] const AppThemeData &lightTheme() const { return m_light; }
    [[nodiscard]] const AppThemeData &darkTheme() const { return m_dark; }
    [[nodiscard]] ColorScheme colors() const { return m_current.colors; }
    /// The family views set: the chosen one, else the platform's default family.
    [[nodiscard]] QString fontFamily() const;
    [[nodiscard]] QString iconFontFamily() const;
    [[nodiscard]] QUrl backgroundImage() const { return m_backgroundImage; }
    /// What every Behavior, Transition and animation of the views honours.
    [[nodiscard]] bool animationsEnabled() const { return m_snapshot.animationsEnabled && !m_animationsSuppressed; }
    [[nodiscard]] int colorAnimationMs() const { return 200; }
    [[nodiscard]] const AppearanceSnapshot &snapshot() const { return m_snapshot; }

    /// Builds both themes from the settings; a background image that is missing counts as none.
    void apply(const AppearanceSnapshot &snapshot);
    /// Turns every view animation off while set, whatever the settings say, so a view reaches its
    /// final state at once (tests that look at a settled view).
    void setAnimationsSuppressed(bool suppressed);
    /// Re-reads the appearance settings (AppearanceController) and applies them.
    void reload();
    /// What the platform asks for in the "system" mode.
    [[nodiscard]] static bool platformPrefersDark();

signals:
    void changed();

private:
    AppTheme();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void pickCurrent();

    AppearanceSnapshot m_snapshot;
    AppThemeData m_light;
    AppThemeData m_dark;
    AppThemeData m_current;
    QUrl m_backgroundImage;
    bool m_animationsSuppressed = false;
};

} // namespace pm
