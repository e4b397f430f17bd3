// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageSearchStates.h"

#include "core/Detached.h"
#include "core/Json.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"

#include <QPointer>

namespace pm {

namespace {
// Runs the message searches of one room and of all rooms on a shared debounce. setQuery() raises
// the generation and starts the timer; when it fires, the subclass's runSearch() awaits
// ChatDataService and puts the hits in its list model. Each run carries the generation it started
// with, and an answer that comes back after a newer keystroke or after dispose() is dropped.
// Clearing the field empties the results at once, without a search.
const LocalizedText kTexts[] = {
    {"title", "Search Messages", "搜索消息", "搜消息"},
    {"hint", "Search message content...", "搜索消息内容...", "搜消息之內容…"},
    {"prompt", "Enter keywords to search messages", "输入关键词搜索消息", "輸入關鍵詞以搜消息"},
    {"noHit", "No matching messages found", "未找到相关消息", "未得相關消息"},
    {"other", "Other", "对方", "對方"},
    {"clear", "Clear", "清除", "清除"},
    {"back", "Back", "返回", "返"},
};

// Starts above Qt::UserRole to keep clear of Qt's built-in roles. Both result models draw from
// this one list.
enum SearchRole { KeyRole = Qt::UserRole + 1, SenderRole, SnippetRole, TimeRole, TitleRole, TextRole, RoomKeyRole };
} // namespace

// --- The debounce ------------------------------------------------------------------------------

DebouncedSearch::DebouncedSearch(bool searchingWhilePending, QObject *parent)
    : QObject(parent), m_searchingWhilePending(searchingWhilePending)
{
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &Timer::timeout, this, [this] { startSearch(m_pendingText); });
    // retranslate() is virtual, but it runs from the signal, after construction, so the subclass's
    // version is reached.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        retranslate();
    });
}

QVariantMap DebouncedSearch::texts() const { return L10n::instance().texts(kTexts); }

void DebouncedSearch::setQuery(const QString &text)
{
    if (m_disposed || text == m_query)
        return;
    m_query = text;
    emit queryChanged();
    m_debounce.stop();
    // Raised at the keystroke and not when the search starts, so a running search is outdated
    // straight away. Typing "a" and then "ab" 100 ms later searches for "ab" alone, 250 ms after
    // the second change.
    ++m_generation;
    if (text.trimmed().isEmpty()) {
        // An outdated run returns without touching the flag, so it has to be reset here.
        setSearching(false);
        clearResults();
        return;
    }
    m_pendingText = text;
    if (m_searchingWhilePending)
        setSearching(true);
    m_debounce.start(kDebounceMs);
}

// Passes on the current generation without raising it, so a search from searchNow() is dropped by
// the next keystroke just like a debounced one.
void DebouncedSearch::startSearch(const QString &text)
{
    if (m_disposed)
        return;
    runDetached(runSearch(text, m_generation), QStringLiteral("MessageSearch.runSearch"));
}

void DebouncedSearch::setSearching(bool on)
{
    if (on == m_searching)
        return;
    m_searching = on;
    emit searchingChanged();
}

// Final: nothing sets m_disposed back, and from then on isCurrent() is false for each generation.
void DebouncedSearch::dispose()
{
    m_disposed = true;
    m_debounce.stop();
}

// --- One room ----------------------------------------------------------------------------------

ChatSearchResults::ChatSearchResults(QObject *parent)
    : RecordListModel(
        {{KeyRole, "key", [](const ChatSearchRow &r) { return QVariant(r.message.cacheKey()); }},
         {SenderRole, "sender", [](const ChatSearchRow &r) { return QVariant(r.sender); }},
         {SnippetRole, "snippet", [](const ChatSearchRow &r) { return QVariant(r.snippet.toVariant()); }},
         {TimeRole, "time", [](const ChatSearchRow &r) { return QVariant(r.time); }}},
        [](const ChatSearchRow &r) { return r.message.cacheKey(); }, parent)
{}

// The model is a member and also a QObject child. Members are destroyed before the base class,
// which takes the model off the child list, so it isn't deleted twice.
ChatSearchState::ChatSearchState(QObject *parent) : DebouncedSearch(true, parent), m_results(this) {}

void ChatSearchState::setRoomKey(const QString &key)
{
    if (key == m_roomKey)
        return;
    m_roomKey = key;
    emit roomKeyChanged();
}

void ChatSearchState::searchNow()
{
    if (!query().trimmed().isEmpty())
        startSearch(query());
}

// The text is taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> ChatSearchState::runSearch(QString text, int generation)
{
    QPointer self(this);
    const QString trimmed = text.trimmed();
    setSearching(true);
    QCoro::Task<ChatMessageList> searching = ChatDataService::instance().searchRoomMessages(m_roomKey, trimmed);
    const ChatMessageList hits = co_await searching;
    // The page may be gone after the await, so self is tested before any member is used. An
    // outdated run leaves the searching flag to the newer query.
    if (!self || !self->isCurrent(generation))
        co_return;
    self->showHits(hits, trimmed);
    self->setSearching(false);
}

// Keeps the hits and their query so that retranslate() can build the rows again in the new
// language without another search.
void ChatSearchState::showHits(const ChatMessageList &hits, const QString &query)
{
    m_hits = hits;
    m_hitsQuery = query;
    const QString other = lookupText(kTexts, QStringLiteral("other"));
    // One moment for all rows, so their time labels agree with each other.
    const qint64 now = nowMs();
    QList<ChatSearchRow> rows;
    rows.reserve(hits.size());
    for (const ChatMessage &m : hits) {
        const QString sender = m.senderName() && !m.senderName()->isEmpty() ? *m.senderName() : other;
        rows.append({m, sender, buildSearchSnippet(m.text(), query), searchTimeLabel(m.timestampMs(), now)});
    }
    m_results.setRows(rows);
}

void ChatSearchState::clearResults()
{
    // Emptied along with the rows, or a language change would bring the old hits back.
    m_hits.clear();
    m_results.setRows({});
}

void ChatSearchState::retranslate() { showHits(m_hits, m_hitsQuery); }

QVariantMap ChatSearchState::messageAt(int row) const
{
    if (row < 0 || row >= m_results.count())
        return {};
    return json::toVariant(m_results.at(row).message.toJson()).toMap();
}

// --- Every room --------------------------------------------------------------------------------

GlobalSearchResults::GlobalSearchResults(QObject *parent)
    : RecordListModel(
        {{KeyRole, "key",
          [](const GlobalSearchRow &r) { return QVariant(r.hit.roomId + u'/' + r.hit.message.cacheKey()); }},
         {RoomKeyRole, "roomKey", [](const GlobalSearchRow &r) { return QVariant(r.hit.roomId); }},
         {TitleRole, "title", [](const GlobalSearchRow &r) { return QVariant(r.title); }},
         {TextRole, "messageText", [](const GlobalSearchRow &r) { return QVariant(r.hit.message.text()); }}},
        [](const GlobalSearchRow &r) { return r.hit.roomId + u'/' + r.hit.message.cacheKey(); }, parent)
{}

// Passing false makes the progress show from the start of the query, not during the 250 ms wait.
GlobalSearchState::GlobalSearchState(QObject *parent) : DebouncedSearch(false, parent), m_results(this) {}

QCoro::Task<void> GlobalSearchState::runSearch(QString text, int generation)
{
    QPointer self(this);
    setSearching(true);
    QCoro::Task<QList<MessageSearchHit>> searching = ChatDataService::instance().searchMessages(text);
    const QList<MessageSearchHit> hits = co_await searching;
    if (!self || !self->isCurrent(generation))
        co_return;
    // Built once per search, so naming a hit is a lookup and not a walk through the rooms. A hit
    // in a room "r9" that isn't in the list is titled "r9".
    QHash<QString, QString> names;
    for (const ChatRoomSummary &room : ChatDataService::instance().rooms())
        names.insert(room.key, room.name);
    QList<GlobalSearchRow> rows;
    rows.reserve(hits.size());
    for (const MessageSearchHit &hit : hits)
        rows.append({hit, names.value(hit.roomId, hit.roomId)});
    self->m_results.setRows(rows);
    self->setSearching(false);
}

void GlobalSearchState::clearResults() { m_results.setRows({}); }

// A row outside 0 to count - 1, such as -1 for no selection, gives an empty map.
QVariantMap GlobalSearchState::hitAt(int row) const
{
    if (row < 0 || row >= m_results.count())
        return {};
    const MessageSearchHit &hit = m_results.at(row).hit;
    return {{QStringLiteral("roomKey"), hit.roomId},
            {QStringLiteral("message"), json::toVariant(hit.message.toJson())}};
}

} // namespace pm
