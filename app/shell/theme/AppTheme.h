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
    Q_PROPERTY(int scrollbarThickness MEMBER kScrollbarThickness CONSTANT)
    Q_PROPERTY(int scrollbarActiveThickness MEMBER kScrollbarActiveThickness CONSTANT)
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
    static constexpr int kScrollbarThickness = 4;
    static constexpr int kScrollbarActiveThickness = 8;

    [[nodiscard]] bool dark() const { return m_current.dark; }
    [[nodiscard]] const AppThemeData &current() const { return m_current; }
    [[nodiscard]] const AppThemeData &lightTheme() const { return m_light; }
    [[nodiscard]] const AppThemeData &darkTheme() const { return m_dark; }
    [[nodiscard]] ColorScheme colors() const { return m_current.colors; }
    /// The family views set: the chosen one, else the platform's default family.
    [[nodiscard]] QString fontFamily() const;
    [[nodiscard]] QString iconFontFamily() const;
    [[nodiscard]] QUrl backgroundImage() const { return m_backgroundImage; }
    [[nodiscard]] bool animationsEnabled() const { return m_snapshot.animationsEnabled; }
    [[nodiscard]] int colorAnimationMs() const { return 200; }
    [[nodiscard]] const AppearanceSnapshot &snapshot() const { return m_snapshot; }

    /// Builds both themes from the settings; a background image that is missing counts as none.
    void apply(const AppearanceSnapshot &snapshot);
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
};

} // namespace pm
