// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace pm {

class AppLocalizations;

/// One text in the three languages.
struct TriText {
    QString en;
    QString zh;
    QString och;
};

/// A constant key → text table read from the library's resources (services/l10n/*.json).
/// Keys compare exactly and case-sensitively.
class TextTable {
public:
    /// The 64 server error codes.
    static const TextTable &serverErrors();
    /// The settings vocabulary: titles, descriptions, choices and durations.
    static const TextTable &settingsTexts();

    /// Reads a table: a JSON array of objects with keyField, "en", "zh" and "och".
    /// A damaged table is logged and yields what could be read.
    static TextTable fromJson(const QByteArray &text, const QString &keyField, const QString &name);

    [[nodiscard]] const TriText *find(const QString &key) const;
    [[nodiscard]] const QStringList &keys() const { return m_order; } // in table order
    [[nodiscard]] qsizetype size() const { return m_order.size(); }

private:
    static TextTable load(const QString &resource, const QString &keyField);
    QHash<QString, TriText> m_rows;
    QStringList m_order;
};

/// The user-facing text of a server error: the client's wording for a known code in the
/// active language, else the server's message unchanged (also when no localisation is given).
[[nodiscard]] QString apiErrorMessage(const AppLocalizations *localizations, const QString &code, const QString &message);

/// The text of a settings key in the active language (English without localisations);
/// an unknown key comes back as itself.
[[nodiscard]] QString settingsText(const AppLocalizations *localizations, const QString &key);

} // namespace pm
