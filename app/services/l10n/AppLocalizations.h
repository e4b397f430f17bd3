// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QObject;

namespace pm {

enum class Language { En, Zh, Och };

/// The active language of a place in the UI. There are no message catalogues: each
/// view's texts are LocalizedText rows looked up in this language.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    [[nodiscard]] virtual Language language() const = 0;
    /// "en", "zh" or "och".
    [[nodiscard]] QString localeName() const;

    /// The localisations of the window's view tree (L10n's), or none before the root view has set them.
    [[nodiscard]] static const AppLocalizations *of(const QObject *context);

protected:
    AppLocalizations() = default;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    static const AppLocalizationsEn &instance();
    Language language() const override { return Language::En; }
};
class AppLocalizationsZh final : public AppLocalizations {
public:
    static const AppLocalizationsZh &instance();
    Language language() const override { return Language::Zh; }
};
class AppLocalizationsOch final : public AppLocalizations {
public:
    static const AppLocalizationsOch &instance();
    Language language() const override { return Language::Och; }
};

/// The language part of a locale name ("zh_Hant_TW" → "zh", "iw-IL" → "he"), lower case,
/// with deprecated ISO codes replaced by their current ones.
[[nodiscard]] QString canonicalLanguageCode(const QString &localeName);

/// What the app hands the UI toolkit as its own localisation source.
class AppLocalizationsDelegate {
public:
    /// In the toolkit's fallback order: en first.
    [[nodiscard]] static const QStringList &supportedLanguages();
    [[nodiscard]] static bool isSupported(const QString &localeName);
    [[nodiscard]] static bool isSupported(const QLocale &locale) { return isSupported(locale.name()); }
    /// Completes at once; throws std::invalid_argument for an unsupported language.
    [[nodiscard]] static const AppLocalizations &load(const QString &localeName);
};

/// en, och or zh by language code; any other code throws std::invalid_argument.
[[nodiscard]] const AppLocalizations &lookupAppLocalizations(const QString &localeName);
[[nodiscard]] inline const AppLocalizations &lookupAppLocalizations(const QLocale &locale)
{
    return lookupAppLocalizations(locale.name());
}

/// The language inside the window: the `language` setting when it names one, else the first
/// of the platform's preferred locales that is supported, else English.
[[nodiscard]] const AppLocalizations &windowLocalizations(const QString &languageSetting,
                                                          const QStringList &preferredLocales);

/// The language for code outside the window's views (tray menu, system notifications): the
/// `language` setting, or for "system" the platform locale mapped en → en, och → och, else zh.
[[nodiscard]] const AppLocalizations &resolveAppLocalizations();
/// The same rule with its inputs given.
[[nodiscard]] const AppLocalizations &resolveAppLocalizations(const QString &languageSetting,
                                                              const QString &platformLocale);

/// "512 B", "1.5 KB", "500.0 MB"; "—" for a negative count. iecUnits reads KiB, MiB, ...
[[nodiscard]] QString formatBytes(qint64 bytes, bool iecUnits = false);

} // namespace pm
