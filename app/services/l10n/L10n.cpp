// SPDX-License-Identifier: GPL-3.0-or-later
#include "L10n.h"

#include "services/l10n/AppLocalizations.h"
#include "services/l10n/TextTables.h"

#include <QJSEngine>

namespace pm {

// Holds the window's active language and answers text lookups by passing its code to the table
// functions. setActive() is the one place that changes it, and languageChanged tells views to read
// their texts again.
L10n *L10n::create(QQmlEngine *, QJSEngine *)
{
    L10n *l = &instance();
    QJSEngine::setObjectOwnership(l, QJSEngine::CppOwnership);
    return l;
}

QString L10n::language() const { return m_active ? m_active->localeName() : QString(); }

void L10n::setActive(const AppLocalizations *localizations)
{
    if (m_active == localizations)
        return;
    m_active = localizations;
    // Cleared before the signal, because slots may read settingsTexts() at once and would
    // otherwise get the old language.
    m_settingsTexts.clear();
    emit languageChanged();
}

QString L10n::text(std::span<const LocalizedText> rows, const QString &key) const
{
    return lookupText(rows, key, language());
}

QVariantMap L10n::texts(std::span<const LocalizedText> rows) const { return textMap(rows, language()); }

QVariantMap L10n::texts(LocalizedTables tables) const { return textMap(tables, language()); }

QString L10n::text(LocalizedTables tables, const QString &key) const { return lookupText(tables, key, language()); }

QString L10n::settingsText(const QString &key) const { return lookupText(TextTable::settingsTexts(), key, language()); }

QVariantMap L10n::settingsTexts() const
{
    // An empty map means not built yet, so the table is converted on the first read after a
    // language change.
    if (m_settingsTexts.isEmpty())
        m_settingsTexts = textMap(TextTable::settingsTexts().rows(), language());
    return m_settingsTexts;
}

QString L10n::apiErrorMessage(const QString &code, const QString &message) const
{
    return pm::apiErrorMessage(code, message, language());
}

// The pm:: prefix matters: unqualified, the name would find this member and call itself without
// end.
QString L10n::formatBytes(qint64 bytes, bool iecUnits) const { return pm::formatBytes(bytes, iecUnits); }

} // namespace pm
