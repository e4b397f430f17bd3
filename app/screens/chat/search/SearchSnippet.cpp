// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchSnippet.h"

#include <QDateTime>

#include <algorithm>

namespace pm {

namespace {

// Cuts a message down to the stretch around a search match and turns a timestamp into a short
// Chinese age label. The snippet builder records where the match sits in the shortened text, and
// that text and range can then be handed on together as a variant map. Apart from the local time
// zone used for a calendar date, the results depend only on the arguments.
const QString kEllipsis = QStringLiteral("…");

// Each line-break character becomes one space, so the highlight keeps its place.
QString oneLine(QString text)
{
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

QVariantMap SearchSnippet::toVariant() const
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("highlightStart"), highlightStart},
            {QStringLiteral("highlightLength"), highlightLength}};
}

SearchSnippet buildSearchSnippet(const QString &text, const QString &query)
{
    if (text.isEmpty())
        return {};
    const qsizetype at = query.isEmpty() ? -1 : text.indexOf(query, 0, Qt::CaseInsensitive);
    if (at < 0) {
        if (text.size() > kSnippetPlainLength)
            return {oneLine(text.left(kSnippetPlainLength)) + kEllipsis};
        return {text};
    }
    // The clamps keep the window inside the text. For a match at 100 of a 5-character query in 300
    // characters, start is 52 and end is 153, and both ends get an ellipsis.
    const qsizetype start = std::clamp<qsizetype>(at - kSnippetContext, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(at + query.size() + kSnippetContext, 0, text.size());
    const QString lead = start > 0 ? kEllipsis : QString();
    const QString middle = oneLine(text.mid(start, end - start));
    const QString tail = end < text.size() ? kEllipsis : QString();
    // The offset is relative to the cut text and must count the leading ellipsis: in that example
    // 100 - 52 + 1 = 49.
    return {lead + middle + tail, int(at - start + lead.size()), int(query.size())};
}

QString searchTimeLabel(qint64 timeMs, qint64 nowMs)
{
    const qint64 d = nowMs - timeMs;
    // A time ahead of nowMs, as with clocks that disagree, has no age to show and reads as just
    // now.
    if (d < 0)
        return QStringLiteral("刚刚");
    const qint64 days = d / 86'400'000;
    // Whole days round down, so 7 days and 23 hours still read as 7 days; the date begins at 8
    // full days.
    if (days < 8) {
        if (days > 0)
            return QString::number(days) + QStringLiteral("天前");
        if (const qint64 hours = d / 3'600'000; hours > 0)
            return QString::number(hours) + QStringLiteral("小时前");
        const qint64 minutes = d / 60'000;
        return minutes == 0 ? QStringLiteral("刚刚") : QString::number(minutes) + QStringLiteral("分钟前");
    }
    const QDate date = QDateTime::fromMSecsSinceEpoch(timeMs).date();
    return QString::number(date.month()) + u'/' + QString::number(date.day());
}

} // namespace pm
