// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

namespace pm {

/// What a search hit shows of a message: the text and the run that matched (-1/0 for none).
struct SearchSnippet {
    QString text;
    int highlightStart = -1;
    int highlightLength = 0;

    [[nodiscard]] QVariantMap toVariant() const;
    bool operator==(const SearchSnippet &) const = default;
};

inline constexpr int kSnippetContext = 48;
inline constexpr int kSnippetPlainLength = 96;

/// Up to 48 characters on either side of the first match (any letter case), line breaks as
/// spaces and "…" where the text was cut; without a match the text's first 96 characters.
[[nodiscard]] SearchSnippet buildSearchSnippet(const QString &text, const QString &query);

/// "刚刚", N"分钟前", N"小时前", N"天前" within a week, else month/day (local time).
[[nodiscard]] QString searchTimeLabel(qint64 timeMs, qint64 nowMs);

} // namespace pm
