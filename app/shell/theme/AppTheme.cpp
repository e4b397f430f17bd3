// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTheme.h"

#include "AppFonts.h"
#include "AppearanceController.h"
#include "SchemeGenerator.h"
#include "core/Log.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

namespace pm {

// Turns the appearance settings into a light and a dark theme, keeps both, and copies one into
// m_current for the views. A settings change runs through reload() and apply(), which rebuilds
// both themes; a platform palette change reaches eventFilter(), which only chooses again between
// those already built. Both paths end in pickCurrent(), which needs m_snapshot, m_light and m_dark
// to be up to date.
AppTheme::AppTheme()
{
    fonts::ensureAppFonts();
    if (qApp)
        qApp->installEventFilter(this);
    // Every settings change rebuilds the themes.
    connect(&AppearanceController::instance(), &AppearanceController::changed, this, &AppTheme::reload);
    reload();
}

void AppTheme::reload() { apply(AppearanceController::instance().snapshot()); }

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    AppTheme *t = &instance();
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

QString AppTheme::fontFamily() const
{
    if (!m_current.fontFamily.isEmpty())
        return m_current.fontFamily;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString AppTheme::iconFontFamily() const { return QString::fromLatin1(fonts::kIconFamily); }

// Lightness runs from 0 to 255, so a window colour of 127 counts as dark and one of 128 as light.
bool AppTheme::platformPrefersDark()
{
    // Qt 6.4 has no colour-scheme hint: a dark window palette means a dark platform theme.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void AppTheme::apply(const AppearanceSnapshot &snapshot)
{
    // Stored first because pickCurrent() below reads the mode from it.
    m_snapshot = snapshot;
    ColorScheme light = theme::schemeFromSeed(snapshot.seed, false);
    ColorScheme dark = theme::schemeFromSeed(snapshot.seed, true);
    if (snapshot.customColors) {
        light = applyCustomColors(light, *snapshot.customColors);
        dark = applyCustomColors(dark, *snapshot.customColors);
    }
    m_backgroundImage.clear();
    if (!snapshot.backgroundImagePath.isEmpty()) {
        const QFileInfo file(snapshot.backgroundImagePath);
        if (file.isFile() && file.isReadable())
            m_backgroundImage = QUrl::fromLocalFile(file.absoluteFilePath());
        else
            appLogger().warning(QStringLiteral("AppTheme: background image not found; none shown"),
                                snapshot.backgroundImagePath);
    }
    // Settled before the themes are built, since both builds take it: an unreadable file counts as
    // no image here too.
    const bool hasImage = !m_backgroundImage.isEmpty();
    m_light = buildAppTheme(snapshot.fontFamily, light, hasImage, snapshot.cardOpacity);
    m_dark = buildAppTheme(snapshot.fontFamily, dark, hasImage, snapshot.cardOpacity);
    pickCurrent();
    emit changed();
}

void AppTheme::setAnimationsSuppressed(bool suppressed)
{
    if (suppressed == m_animationsSuppressed)
        return;
    m_animationsSuppressed = suppressed;
    emit changed();
}

void AppTheme::pickCurrent()
{
    bool dark = false;
    switch (m_snapshot.mode) {
    case ThemeMode::Light: dark = false; break;
    case ThemeMode::Dark: dark = true; break;
    case ThemeMode::System: dark = platformPrefersDark(); break;
    }
    m_current = dark ? m_dark : m_light;
}

bool AppTheme::eventFilter(QObject *watched, QEvent *event)
{
    // The Light and Dark modes ignore the platform, so only System has to choose again.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_snapshot.mode == ThemeMode::System) {
        const bool was = m_current.dark;
        pickCurrent();
        // A palette event that leaves the brightness as it was sends no signal, so bound views are
        // not re-evaluated for nothing.
        if (was != m_current.dark)
            emit changed();
    }
    // False lets the event go on to the application; this filter only watches.
    return false;
}

} // namespace pm
