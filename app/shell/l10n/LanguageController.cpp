// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguageController.h"

#include "core/Log.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QTranslator>

namespace pm {

namespace {
// Loads Qt's own translation catalogues to match the window language held by L10n. A write of the
// language setting runs applySetting, which sets the active localizations; L10n's languageChanged
// signal runs installQtTranslations, which swaps the translators and has the attached engine
// refresh its bindings. attach also runs that step directly, so a language that is already active
// is picked up without a signal.
QString &translationsDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

LanguageController::LanguageController()
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &LanguageController::installQtTranslations);
}

LanguageController::~LanguageController()
{
    // The application does not own installed translators, so each is taken out before
    // m_translators frees it.
    for (const auto &t : m_translators)
        QCoreApplication::removeTranslator(t.get());
}

void LanguageController::attach(QQmlEngine *engine)
{
    m_engine = engine;
    // A later attach only replaces the engine; connecting the lambda again would run applySetting
    // twice per change.
    if (!m_attached) {
        m_attached = true;
        connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
            if (key == settings::language.key)
                applySetting();
        });
    }
    installQtTranslations();
}

void LanguageController::applySetting()
{
    const AppLocalizations &l = windowLocalizations(SettingsStore::instance().get(settings::language),
                                                    QLocale::system().uiLanguages());
    L10n::instance().setActive(&l);
}

QStringList LanguageController::qtCatalogues(const QString &language)
{
    if (language == QLatin1String("zh") || language == QLatin1String("och"))
        return {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtdeclarative_zh_CN")};
    return {};
}

void LanguageController::setTranslationsDir(const QString &dir) { translationsDirOverride() = dir; }

QString LanguageController::translationsDir()
{
    return translationsDirOverride().isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                               : translationsDirOverride();
}

QStringList LanguageController::loadedCatalogues() const
{
    QStringList out;
    for (const auto &t : m_translators)
        out.append(QFileInfo(t->filePath()).completeBaseName());
    return out;
}

void LanguageController::installQtTranslations()
{
    const QString language = L10n::instance().language();
    if (language.isEmpty() || language == m_installedFor)
        return;
    // Recorded before loading, so a missing catalogue is not tried again until the language
    // changes.
    m_installedFor = language;
    for (const auto &t : m_translators)
        QCoreApplication::removeTranslator(t.get());
    m_translators.clear();
    const QString dir = translationsDir();
    // For "en" the list is empty: the old translators are gone and Qt's built-in texts show.
    for (const QString &name : qtCatalogues(language)) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, dir)) {
            appLogger().warning(QStringLiteral("LanguageController: Qt translation %1 not found in %2").arg(name, dir));
            continue;
        }
        QCoreApplication::installTranslator(translator.get());
        // Moving the unique_ptr keeps the translator's address, so the pointer installed above
        // stays valid.
        m_translators.push_back(std::move(translator));
    }
    if (m_engine)
        m_engine->retranslate();
}

} // namespace pm
