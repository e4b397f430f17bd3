// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserLibraryState.h"

#include "BrowserTexts.h"
#include "BrowserViewHost.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "services/browser/BrowserStore.h"
#include "services/l10n/L10n.h"

#include <QDateTime>

namespace pm {

LibraryListModel::LibraryListModel(QObject *parent)
    : RecordListModel({{HeaderRole, "header", [](const LibraryRow &r) { return QVariant(r.header); }},
                       {IsHeaderRole, "isHeader", [](const LibraryRow &r) { return QVariant(r.isHeader); }},
                       {TitleRole, "title", [](const LibraryRow &r) { return QVariant(r.title); }},
                       {UrlRole, "url", [](const LibraryRow &r) { return QVariant(r.url); }}},
                      {}, parent)
{}

BrowserLibraryState::BrowserLibraryState(QObject *parent) : QObject(parent)
{
    connect(&m_message, &TimedMessage::changed, this, &BrowserLibraryState::messageChanged);
    // The day headers are stored in the rows as finished texts, so a language change has to build
    // the rows again as well as announce new labels.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        relist();
    });
}

BrowserLibraryState::~BrowserLibraryState() = default;

QVariantMap BrowserLibraryState::texts() const { return L10n::instance().texts(browserTexts()); }

// Any text other than "bookmarks" means history. Only the mode changes here: the rows keep the old
// list until load() is called.
void BrowserLibraryState::setMode(const QString &mode)
{
    const bool bookmarks = mode == QLatin1String("bookmarks");
    if (bookmarks == m_bookmarks)
        return;
    m_bookmarks = bookmarks;
    emit modeChanged();
}

// Day headers are rows too, so the model's row count would be too high in the history.
int BrowserLibraryState::entryCount() const
{
    return int(
        std::count_if(m_rows.rows().begin(), m_rows.rows().end(), [](const LibraryRow &r) { return !r.isHeader; }));
}

void BrowserLibraryState::load()
{
    try {
        m_items = m_bookmarks ? BrowserStore::instance().loadBookmarks() : BrowserStore::instance().loadHistory();
    } catch (...) {
        appLogger().warning(QStringLiteral("BrowserLibraryPage: list unreadable"), currentFailureText());
        // After a failed read the page shows an empty list, not the entries of an earlier load or
        // of the other mode.
        m_items.clear();
    }
    relist();
}

// A visit at 23:50 seen at 00:10 is "yesterday", though only 20 minutes have passed. A day after
// today gives a negative count and so gets its full date, such as 2024/3/5, without leading zeros.
QString BrowserLibraryState::historyDayLabel(qint64 visitedAtMs, qint64 nowMs)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    const QDate day = QDateTime::fromMSecsSinceEpoch(visitedAtMs).date();
    // Calendar days, so a daylight-saving change never makes a day of 23 or 25 hours count wrong.
    const qint64 days = day.daysTo(today);
    if (days == 0)
        return browserText("today");
    if (days == 1)
        return browserText("yesterday");
    return QStringLiteral("%1/%2/%3").arg(day.year()).arg(day.month()).arg(day.day());
}

// Builds the rows anew from m_items and the filter. A header is added when the day differs from
// that of the last entry shown, so equal days must be adjacent in m_items.
void BrowserLibraryState::relist()
{
    QList<LibraryRow> rows;
    const qint64 now = nowMs();
    std::optional<QDate> lastDay;
    for (const Json &item : m_items) {
        const QString url = BrowserStore::entryUrl(item);
        const QString title = BrowserStore::entryTitle(item);
        // Skipped before the header is considered, so a day without a match gets no header.
        // m_query is already in lower case, which is why only the title and address are lowered
        // here.
        if (!m_query.isEmpty() && !title.toLower().contains(m_query) && !url.toLower().contains(m_query))
            continue;
        if (!m_bookmarks) {
            // An entry without a visit time counts as 0 and falls under the day of the epoch.
            const qint64 at = BrowserStore::entryVisitedAt(item).value_or(0);
            const QDate day = QDateTime::fromMSecsSinceEpoch(at).date();
            if (!lastDay || *lastDay != day)
                rows.append(LibraryRow{true, historyDayLabel(at, now), {}, {}});
            lastDay = day;
        }
        rows.append(LibraryRow{false, {}, title.isEmpty() ? url : title, url});
    }
    m_rows.setRows(rows);
    emit rowsChanged();
}

// Each keystroke starts the one timer again, so with keys at 0, 200 and 400 ms the filter runs
// once, at about 900 ms. Until then m_query keeps the filter in force.
void BrowserLibraryState::onSearchTextChanged(const QString &text)
{
    m_pendingText = text;
    if (!m_filter) {
        m_filter = new Timer(this);
        m_filter->setSingleShot(true);
        connect(m_filter, &Timer::timeout, this, [this] {
            m_query = m_pendingText.trimmed().toLower();
            relist();
        });
    }
    m_filter->start(kFilterDelayMs);
}

void BrowserLibraryState::closeSearch()
{
    // A timer left running would build the list a second time for nothing.
    if (m_filter)
        m_filter->stop();
    m_pendingText.clear();
    m_query.clear();
    relist();
}

// The store comes first: if it throws, the entry stays in the list, so the page does not show a
// delete that did not happen.
void BrowserLibraryState::remove(const QString &url)
{
    try {
        if (m_bookmarks)
            BrowserStore::instance().removeBookmark(url);
        else
            BrowserStore::instance().removeHistoryEntry(url);
    } catch (...) {
        appLogger().warning(QStringLiteral("BrowserLibraryPage: entry not removed"), currentFailureText());
        return;
    }
    // Drops each loaded entry with this address, not just the row that was clicked, and spares a
    // new read of the store.
    std::erase_if(m_items, [&](const Json &e) { return BrowserStore::entryUrl(e) == url; });
    relist();
    if (m_bookmarks)
        m_message.show(browserText("bookmarkRemoved"));
}

void BrowserLibraryState::clearHistory()
{
    try {
        BrowserStore::instance().clearHistory(std::nullopt);
    } catch (...) {
        appLogger().warning(QStringLiteral("BrowserLibraryPage: history not cleared"), currentFailureText());
        return;
    }
    // Reached only when the store was cleared; a failure returns above with the list as it was.
    m_items.clear();
    relist();
}

void BrowserLibraryState::pick(const QString &url) { BrowserViewHost::instance().libraryPick = url; }

} // namespace pm
