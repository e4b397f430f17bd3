// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QQmlEngine;
class QTranslator;

namespace pm {

/// Keeps the open window in the language the `language` setting asks for: a change of the setting
/// makes the window's language (L10n) follow at once, and Qt's own texts ("OK", text-editing menus)
/// come from Qt's translations for that language. Classical Chinese uses the simplified-Chinese ones.
class LanguageController : public QObject, public Service<LanguageController> {
    Q_OBJECT
    friend class Service<LanguageController>;

public:
    /// Starts following the setting; the engine's bindings of translated texts are refreshed on each change.
    void attach(QQmlEngine *engine);
    /// The language setting was written: the window's language is worked out again.
    void applySetting();

    /// Qt's catalogues for a window language: zh_CN for zh and och, none for en.
    [[nodiscard]] static QStringList qtCatalogues(const QString &language);
    /// Where Qt's translations are looked up; a test may point it elsewhere.
    static void setTranslationsDir(const QString &dir);
    [[nodiscard]] static QString translationsDir();
    /// The catalogues loaded for the current language (file base names).
    [[nodiscard]] QStringList loadedCatalogues() const;

    ~LanguageController() override;

private:
    LanguageController();
    void installQtTranslations();

    QPointer<QQmlEngine> m_engine;
    QString m_installedFor;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    bool m_attached = false;
};

} // namespace pm
