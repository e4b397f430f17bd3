// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceController.h"

#include "core/JsonType.h"
#include "core/Log.h"
#include "services/settings/SettingsStore.h"

#include <QJSEngine>

namespace pm {

namespace {
// Reads the appearance settings from SettingsStore at each call and keeps no copy, so a getter
// gives the value of that moment. A change in the store, or its loading, is passed on as
// changed(), and snapshot() gathers the values AppTheme builds from into one struct. The lists
// here hold the known spellings; a stored value outside them is logged through reportUnknown() and
// does not stop the getter.
const QStringList kLanguages{QStringLiteral("system"), QStringLiteral("zh"), QStringLiteral("en"),
                             QStringLiteral("och")};
const QStringList kThemes{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
const QStringList kColors{QStringLiteral("blue"),   QStringLiteral("red"),    QStringLiteral("green"),
                          QStringLiteral("purple"), QStringLiteral("orange"), QStringLiteral("custom")};
} // namespace

AppearanceController::AppearanceController() : m_store(&SettingsStore::instance())
{
    connect(m_store, &SettingsStore::changed, this, &AppearanceController::changed);
    // Read before the store was loaded, every value was its default: read them again.
    connect(m_store, &SettingsStore::loadedChanged, this, &AppearanceController::changed);
}

AppearanceController *AppearanceController::create(QQmlEngine *, QJSEngine *)
{
    AppearanceController *c = &instance();
    // Without this the QML engine could take ownership of the shared instance and delete it while
    // C++ code still uses it.
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

void AppearanceController::dispose()
{
    // The QPointer is null once the store is destroyed, and then nothing is left to disconnect.
    // The null signal and slot arguments drop both constructor connections in one call.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
}

void AppearanceController::reportUnknown(const QString &key, const QString &value) const
{
    // Key and value together form the id, as in "theme=sepia", so getters that run again at every
    // change log one bad value once, while a different bad value still gets its own line.
    const QString id = key + u'=' + value;
    if (m_reported.contains(id))
        return;
    m_reported.insert(id);
    appLogger().warning(QStringLiteral("AppearanceController: unknown %1 \"%2\"; the default applies").arg(key, value));
}

QString AppearanceController::languageSetting() const { return SettingsStore::instance().get(settings::language); }

std::optional<QString> AppearanceController::locale() const
{
    const QString language = languageSetting();
    // For example, "fr" is reported and gives none, "system" gives none without a report, and
    // "och" is returned as it stands.
    if (!kLanguages.contains(language)) {
        reportUnknown(QStringLiteral("language"), language);
        return std::nullopt;
    }
    if (language == QLatin1String("system"))
        return std::nullopt;
    return language;
}

ThemeMode AppearanceController::themeMode() const
{
    const QString theme = SettingsStore::instance().get(settings::theme);
    // The check only logs: an unknown name still goes to themeModeFor(), which decides the mode.
    if (!kThemes.contains(theme))
        reportUnknown(QStringLiteral("theme"), theme);
    return themeModeFor(theme);
}

std::optional<QString> AppearanceController::fontFamily() const
{
    const SettingsStore &s = SettingsStore::instance();
    return resolveFontFamily(s.get(settings::fontFamily), s.get(settings::customFontName));
}

QString AppearanceController::backgroundImagePath() const
{
    return SettingsStore::instance().get(settings::backgroundImagePath);
}

double AppearanceController::cardOpacity() const { return SettingsStore::instance().get(settings::cardOpacity); }

QString AppearanceController::themeColorName() const { return SettingsStore::instance().get(settings::themeColor); }

QRgb AppearanceController::seedArgb() const
{
    const QString name = themeColorName();
    if (!kColors.contains(name))
        reportUnknown(QStringLiteral("themeColor"), name);
    return seedForThemeColor(name, customColors());
}

std::optional<CustomColors> AppearanceController::customColors() const
{
    return parseCustomColors(SettingsStore::instance().getJson(QStringLiteral("customColors")));
}

bool AppearanceController::enableAnimations() const
{
    return SettingsStore::instance().get(settings::enableAnimations);
}

AppearanceSnapshot AppearanceController::snapshot() const
{
    AppearanceSnapshot s;
    s.mode = themeMode();
    s.seed = seedArgb();
    // customColors() parses the stored colours whatever the preset is. Left unset for a preset
    // such as "blue", they are not laid over the seeded schemes in AppTheme::apply().
    if (themeColorName() == QLatin1String("custom"))
        s.customColors = customColors();
    s.fontFamily = fontFamily();
    s.backgroundImagePath = backgroundImagePath();
    s.cardOpacity = cardOpacity();
    s.animationsEnabled = enableAnimations();
    return s;
}

} // namespace pm
