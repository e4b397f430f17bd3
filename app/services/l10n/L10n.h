// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "services/l10n/LocalizedText.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <span>

class QQmlEngine;
class QJSEngine;

namespace pm {

class AppLocalizations;

/// The one source of the window's language. Texts come from LocalizedText tables looked up in it;
/// whatever shows a text follows languageChanged, so a change of the setting reaches every open view.
///   Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)       // in a state
///   QVariantMap texts() const { return L10n::instance().texts(kTexts); }
///   connect(&L10n::instance(), &L10n::languageChanged, this, &FooState::textsChanged);
class L10n : public QObject, public Service<L10n> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "en", "zh", "och", or "" before the root view has chosen.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    /// The settings vocabulary by key (settings_texts.json).
    Q_PROPERTY(QVariantMap settingsTexts READ settingsTexts NOTIFY languageChanged)
    friend class Service<L10n>;

public:
    static L10n *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QString language() const;
    /// The localisations in force, none before the root view has chosen.
    [[nodiscard]] const AppLocalizations *active() const { return m_active; }
    /// The root view sets the window's language, and again when the setting changes.
    void setActive(const AppLocalizations *localizations);

    /// A text of a table in the window's language (English before it is chosen); the key when missing.
    [[nodiscard]] QString text(std::span<const LocalizedText> rows, const QString &key) const;
    [[nodiscard]] QString text(LocalizedTables tables, const QString &key) const;
    /// A whole table by key, for a `texts` property.
    [[nodiscard]] QVariantMap texts(std::span<const LocalizedText> rows) const;
    [[nodiscard]] QVariantMap texts(LocalizedTables tables) const;

    [[nodiscard]] QString settingsText(const QString &key) const;
    [[nodiscard]] QVariantMap settingsTexts() const;
    Q_INVOKABLE [[nodiscard]] QString apiErrorMessage(const QString &code, const QString &message) const;
    Q_INVOKABLE [[nodiscard]] QString formatBytes(qint64 bytes, bool iecUnits = false) const;

signals:
    void languageChanged();

private:
    L10n() = default;
    const AppLocalizations *m_active = nullptr;
    mutable QVariantMap m_settingsTexts; // of the language in force; dropped on a change
};

/// lookupText in the window's language.
[[nodiscard]] inline QString lookupText(std::span<const LocalizedText> rows, const QString &key)
{
    return L10n::instance().text(rows, key);
}
[[nodiscard]] inline QString lookupText(LocalizedTables tables, const QString &key)
{
    return L10n::instance().text(tables, key);
}

} // namespace pm
