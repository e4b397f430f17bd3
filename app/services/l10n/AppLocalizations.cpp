// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLocalizations.h"

#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsStore.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <stdexcept>

namespace pm {

namespace {
// A stored language that is neither "system" nor supported counts as "system".
bool forcesLanguage(const QString &languageSetting)
{
    if (languageSetting == QLatin1String("system"))
        return false;
    if (AppLocalizationsDelegate::isSupported(languageSetting))
        return true;
    // Reached for a value such as "fr": it is logged, and the caller then goes by the platform's
    // locales as it does for "system".
    appLogger().warning(
        QStringLiteral("AppLocalizations: unknown language setting \"%1\"; following the system").arg(languageSetting));
    return false;
}
} // namespace

QString AppLocalizations::localeName() const
{
    switch (language()) {
    case Language::En: return QStringLiteral("en");
    case Language::Zh: return QStringLiteral("zh");
    case Language::Och: return QStringLiteral("och");
    }
    // The switch covers each enumerator; this return serves a value outside them, so every path
    // yields a name.
    return QStringLiteral("en");
}

const AppLocalizations *AppLocalizations::of(const QObject *) { return L10n::instance().active(); }

// One object per language, built on first use and kept until exit. L10n can therefore hold a plain
// pointer and compare addresses to see whether the language changed.
const AppLocalizationsEn &AppLocalizationsEn::instance()
{
    static const AppLocalizationsEn one;
    return one;
}
const AppLocalizationsZh &AppLocalizationsZh::instance()
{
    static const AppLocalizationsZh one;
    return one;
}
const AppLocalizationsOch &AppLocalizationsOch::instance()
{
    static const AppLocalizationsOch one;
    return one;
}

QString canonicalLanguageCode(const QString &localeName)
{
    static const QHash<QString, QString> deprecated{
        {QStringLiteral("in"), QStringLiteral("id")},  {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("sh"), QStringLiteral("sr")},
        {QStringLiteral("tl"), QStringLiteral("fil")},
    };
    QString code = localeName.trimmed();
    // Cuts at the first separator of any kind, so region, script, encoding and modifier all go:
    // "sh_RS.UTF-8" becomes "sh", which the table turns into "sr".
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    if (cut >= 0)
        code.truncate(cut);
    code = code.toLower();
    // A code that isn't in the table is its own default and comes back unchanged; empty input
    // stays empty.
    return deprecated.value(code, code);
}

const QStringList &AppLocalizationsDelegate::supportedLanguages()
{
    static const QStringList langs{QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("och")};
    return langs;
}

bool AppLocalizationsDelegate::isSupported(const QString &localeName)
{
    // Only the language part is compared, so "zh_CN" and "EN-us" are supported while "fr" is not.
    return supportedLanguages().contains(canonicalLanguageCode(localeName));
}

const AppLocalizations &AppLocalizationsDelegate::load(const QString &localeName)
{
    return lookupAppLocalizations(localeName);
}

const AppLocalizations &lookupAppLocalizations(const QString &localeName)
{
    const QString code = canonicalLanguageCode(localeName);
    if (code == QLatin1String("en"))
        return AppLocalizationsEn::instance();
    if (code == QLatin1String("och"))
        return AppLocalizationsOch::instance();
    if (code == QLatin1String("zh"))
        return AppLocalizationsZh::instance();
    // Callers that can't rule out another language must test isSupported() first, as both
    // resolving functions below do.
    throw std::invalid_argument("AppLocalizations: unsupported language \"" + localeName.toStdString() + "\"");
}

const AppLocalizations &windowLocalizations(const QString &languageSetting, const QStringList &preferredLocales)
{
    if (forcesLanguage(languageSetting))
        return lookupAppLocalizations(languageSetting);
    // The platform's order decides, not the app's: "fr-FR", "zh-CN", "en-US" gives Chinese,
    // because French is skipped and Chinese comes before English.
    for (const QString &name : preferredLocales)
        if (AppLocalizationsDelegate::isSupported(name))
            return lookupAppLocalizations(name);
    return AppLocalizationsEn::instance();
}

const AppLocalizations &resolveAppLocalizations(const QString &languageSetting, const QString &platformLocale)
{
    QString code = languageSetting;
    if (!forcesLanguage(code)) {
        const QString platform = canonicalLanguageCode(platformLocale);
        // Unlike windowLocalizations(), this looks at a single locale and falls back to Chinese:
        // "fr_FR" gives zh here. The code is therefore one that lookupAppLocalizations() accepts.
        code = (platform == QLatin1String("en") || platform == QLatin1String("och")) ? platform : QStringLiteral("zh");
    }
    return lookupAppLocalizations(code);
}

const AppLocalizations &resolveAppLocalizations()
{
    const QString setting = SettingsStore::instance().get(settings::language);
    const QStringList ui = QLocale::system().uiLanguages();
    // The first UI language is preferred; the system locale's name stands in when the list is
    // empty, since first() needs an element.
    return resolveAppLocalizations(setting, ui.isEmpty() ? QLocale::system().name() : ui.first());
}

QString formatBytes(qint64 bytes, bool iecUnits)
{
    if (bytes < 0)
        return QStringLiteral("\u2014");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static const std::array<const char *, 5> si{"KB", "MB", "GB", "TB", "PB"};
    static const std::array<const char *, 5> iec{"KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // The first division has already reached KB, so unit 0 is the first table entry. 1048576
    // starts at 1024.0, is divided once more and reads "1.0 MB". The bound stops at the last
    // entry, so 2^60 bytes reads "1024.0 PB" instead of running past the array.
    while (value >= 1024.0 && unit + 1 < si.size()) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(iecUnits ? iec[unit] : si[unit]);
}

} // namespace pm
