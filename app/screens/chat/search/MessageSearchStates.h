// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SearchSnippet.h"
#include "core/Clock.h"
#include "core/RecordListModel.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// What both search pages share: the field's text, a search 250 ms after the last change, and
/// only the newest search's hits shown.
class DebouncedSearch : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kDebounceMs = 250;

    /// searchingWhilePending: the progress shows from the keystroke on, not only while the query runs.
    explicit DebouncedSearch(bool searchingWhilePending, QObject *parent = nullptr);

    [[nodiscard]] const QString &query() const { return m_query; }
    /// Every change of the field: a new generation, and a search 250 ms later unless the text is blank.
    void setQuery(const QString &text);
    [[nodiscard]] bool searching() const { return m_searching; }
    [[nodiscard]] int generation() const { return m_generation; }
    [[nodiscard]] bool debouncePending() const { return m_debounce.isActive(); }
    [[nodiscard]] QVariantMap texts() const;
    /// The page goes: no search starts any more, and a running one's answer is dropped.
    Q_INVOKABLE void dispose();

signals:
    void queryChanged();
    void searchingChanged();
    void textsChanged();

protected:
    /// Searches text; the hits apply only while generation is still the newest.
    virtual QCoro::Task<void> runSearch(QString text, int generation) = 0;
    /// The field went blank: the hits go.
    virtual void clearResults() = 0;
    /// The language changed: rows that carry texts are worked out again.
    virtual void retranslate() {}
    [[nodiscard]] bool isCurrent(int generation) const { return !m_disposed && generation == m_generation; }
    void setSearching(bool on);
    void startSearch(const QString &text);

private:
    QString m_query;
    QString m_pendingText;
    const bool m_searchingWhilePending;
    bool m_searching = false;
    bool m_disposed = false;
    int m_generation = 0;
    Timer m_debounce;
};

/// One hit of the room search as its row shows it.
struct ChatSearchRow {
    ChatMessage message;
    QString sender;
    SearchSnippet snippet;
    QString time;
};

class ChatSearchResults : public RecordListModel<ChatSearchRow> {
public:
    explicit ChatSearchResults(QObject *parent = nullptr);
};

/// The search over one room's messages: the stored and cached ones, newest first; a hit opens
/// the message in the chat.
class ChatSearchState : public pm::DebouncedSearch {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString roomKey READ roomKey WRITE setRoomKey NOTIFY roomKeyChanged)
    Q_PROPERTY(pm::ListModelBase *results READ results CONSTANT)
public:
    explicit ChatSearchState(QObject *parent = nullptr);

    [[nodiscard]] const QString &roomKey() const { return m_roomKey; }
    void setRoomKey(const QString &key);
    [[nodiscard]] ListModelBase *results() { return &m_results; }
    [[nodiscard]] const QList<ChatSearchRow> &rows() const { return m_results.rows(); }
    /// The pull to refresh: the field's text searched at once.
    Q_INVOKABLE void searchNow();
    /// The hit's message in its local JSON form, for the chat to jump to; empty outside the list.
    Q_INVOKABLE [[nodiscard]] QVariantMap messageAt(int row) const;

signals:
    void roomKeyChanged();

protected:
    QCoro::Task<void> runSearch(QString text, int generation) override;
    void clearResults() override;
    void retranslate() override;

private:
    void showHits(const ChatMessageList &hits, const QString &query);
    QString m_roomKey;
    ChatMessageList m_hits;
    QString m_hitsQuery;
    ChatSearchResults m_results;
};

/// One hit of the search over all chats: the room's name from the chat list, else its key.
struct GlobalSearchRow {
    MessageSearchHit hit;
    QString title;
};

class GlobalSearchResults : public RecordListModel<GlobalSearchRow> {
public:
    explicit GlobalSearchResults(QObject *parent = nullptr);
};

/// The search over every room of the account, through the local database's index.
class GlobalSearchState : public pm::DebouncedSearch {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *results READ results CONSTANT)
public:
    explicit GlobalSearchState(QObject *parent = nullptr);

    [[nodiscard]] ListModelBase *results() { return &m_results; }
    [[nodiscard]] const QList<GlobalSearchRow> &rows() const { return m_results.rows(); }
    /// {roomKey, message (local JSON form)} of the hit; empty outside the list.
    Q_INVOKABLE [[nodiscard]] QVariantMap hitAt(int row) const;

protected:
    QCoro::Task<void> runSearch(QString text, int generation) override;
    void clearResults() override;

private:
    GlobalSearchResults m_results;
};

} // namespace pm
