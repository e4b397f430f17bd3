// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"

#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace pm {

/// A constant key → text table read from the library's resources (services/l10n/*.json) into
/// LocalizedText rows. Keys compare exactly and case-sensitively.
class TextTable {
public:
    /// The 64 server error codes.
    static const TextTable &serverErrors();
    /// The settings vocabulary: titles, descriptions, choices and durations.
    static const TextTable &settingsTexts();

    /// Reads a table: a JSON array of objects with keyField, "en", "zh" and "och".
    /// A damaged table is logged and yields what could be read.
    static TextTable fromJson(const QByteArray &text, const QString &keyField, const QString &name);

    [[nodiscard]] const LocalizedText *find(const QString &key) const;
    [[nodiscard]] std::span<const LocalizedText> rows() const { return m_rows; }
    [[nodiscard]] const QStringList &keys() const { return m_order; } // in table order
    [[nodiscard]] qsizetype size() const { return m_order.size(); }

private:
    static TextTable load(const QString &resource, const QString &keyField);
    QByteArrayList m_strings; // the UTF-8 the rows point into; each buffer stays put when the list moves
    std::vector<LocalizedText> m_rows;
    QHash<QString, qsizetype> m_index;
    QStringList m_order;
};

/// lookupText over a data table.
[[nodiscard]] QString lookupText(const TextTable &table, const QString &key, const QString &language);

/// The user-facing text of a server error: the client's wording for a known code in the
/// language, else the server's message unchanged (also before a language is chosen: "").
[[nodiscard]] QString apiErrorMessage(const QString &code, const QString &message, const QString &language);

} // namespace pm
