// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UniversalSearchApi.h"
#include "core/Clock.h"
#include "core/RecordListModel.h"
#include "models/RoomRecords.h"
#include "screens/chat/search/SearchSnippet.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

/// Who the server searches are signed as.
struct SearchSession {
    qint64 uid = 0;
    QString password;
};

/// Where the universal search gets its answers; the defaults are the live services.
struct UniversalSearchPorts {
    /// None without a session (uid or password missing).
    std::function<std::optional<SearchSession>()> session;
    std::function<QCoro::Task<QList<UserSearchHit>>(SearchSession, QString keyword)> searchUsers;
    std::function<QCoro::Task<GroupSearchPage>(SearchSession, QString keyword, int offset)> searchGroups;
    std::function<QCoro::Task<QList<MessageSearchHit>>(QString query)> searchMessages;
    std::function<QString(const QString &roomId, const QString &fallback)> roomDisplayName;
    std::function<QCoro::Task<QString>()> baseUrl;
    /// The server's minimum search length from /info at that base; none when /info gave nothing.
    std::function<QCoro::Task<std::optional<qint64>>(QString base)> minimumLength;
    /// Whether the server has group chats (the "Groups" tab and the group requests).
    std::function<bool()> groupChat;

    [[nodiscard]] static UniversalSearchPorts live();
};

struct UserHitRow {
    UserSearchHit hit;
    QString avatar;
};

struct GroupHitRow {
    GroupSearchHit hit;
    QString avatar;
    QString joinLabel;
    QString memberText;
};

struct MessageHitRow {
    MessageSearchHit hit;
    QString title;
    SearchSnippet snippet;
};

class UserHitModel : public RecordListModel<UserHitRow> {
public:
    explicit UserHitModel(QObject *parent = nullptr);
};

/// The groups; a view that asks for more (fetchMore) loads the next page of the same query,
/// from the event loop: a view may ask inside the model's own row signals.
class GroupHitModel : public RecordListModel<GroupHitRow> {
public:
    explicit GroupHitModel(QObject *parent = nullptr);
    void setPaging(std::function<bool()> canLoadMore, std::function<void()> loadMore);
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    std::function<bool()> m_canLoadMore;
    std::function<void()> m_loadMore;
    bool m_fetchQueued = false;
};

class MessageHitModel : public RecordListModel<MessageHitRow> {
public:
    explicit MessageHitModel(QObject *parent = nullptr);
};

/// "/search": users and groups on the server and messages in the local database, searched
/// with one query; the newest search wins over any slower older one.
class UniversalSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(int minimumLength READ minimumLength NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool groupsHaveMore READ groupsHaveMore NOTIFY changed)
    Q_PROPERTY(bool loadingMoreGroups READ loadingMoreGroups NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString avatarBase READ avatarBase NOTIFY changed)
    Q_PROPERTY(bool groupTab READ groupTab NOTIFY changed)
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QString usersCapText READ usersCapText NOTIFY changed)
    Q_PROPERTY(QVariantMap serverEmpty READ serverEmpty NOTIFY changed)
    Q_PROPERTY(QVariantMap messagesEmpty READ messagesEmpty NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *users READ users CONSTANT)
    Q_PROPERTY(pm::ListModelBase *groups READ groups CONSTANT)
    Q_PROPERTY(pm::ListModelBase *messages READ messages CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kDebounceMs = 350;
    static constexpr int kDefaultMinimumLength = 2;

    explicit UniversalSearchState(QObject *parent = nullptr);
    explicit UniversalSearchState(UniversalSearchPorts ports, QObject *parent = nullptr);
    ~UniversalSearchState() override;

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] int minimumLength() const { return m_minimumLength; }
    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] const QString &fieldText() const { return m_fieldText; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool groupsHaveMore() const { return m_groupsHaveMore; }
    [[nodiscard]] bool loadingMoreGroups() const { return m_loadingMoreGroups; }
    [[nodiscard]] QString error() const { return m_error.value_or(QString()); }
    [[nodiscard]] bool hasError() const { return m_error.has_value(); }
    [[nodiscard]] QString avatarBase() const { return m_avatarBase.value_or(QString()); }
    [[nodiscard]] bool groupTab() const;
    [[nodiscard]] QStringList tabs() const;
    [[nodiscard]] QString usersCapText() const;
    /// The empty state of the users and groups tabs ({kind, icon, title, message}); kind is
    /// "error", "tooShort", "noResults" or "idle".
    [[nodiscard]] QVariantMap serverEmpty() const { return emptyState(true); }
    /// The messages tab's: never an error.
    [[nodiscard]] QVariantMap messagesEmpty() const { return emptyState(false); }
    [[nodiscard]] UserHitModel *users() { return &m_userRows; }
    [[nodiscard]] GroupHitModel *groups() { return &m_groupRows; }
    [[nodiscard]] MessageHitModel *messages() { return &m_messageRows; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] int generation() const { return m_generation; }
    [[nodiscard]] bool debouncePending() const { return m_debounce.isActive(); }

    /// The screen opened: the avatar base and the server's minimum search length.
    Q_INVOKABLE void init();
    /// Every change of the field: a search 350 ms after the last one.
    Q_INVOKABLE void onQueryChanged(const QString &text);
    /// Searches the text at once (Enter, the clear button, Retry, pull to refresh).
    Q_INVOKABLE void search(const QString &text);
    /// The next page of groups of the query shown.
    Q_INVOKABLE void loadMoreGroups();
    Q_INVOKABLE void openUser(int row);
    Q_INVOKABLE void openGroup(int row);
    Q_INVOKABLE void openMessage(int row);
    Q_INVOKABLE void back();
    /// The screen goes: no search starts any more and a running one's answer is dropped.
    Q_INVOKABLE void dispose();

    QCoro::Task<void> runInit();

signals:
    void routerChanged();
    void changed();
    void textsChanged();

private:
    QCoro::Task<void> runSearch(QString q, int generation, std::optional<SearchSession> session, bool groupsOn);
    QCoro::Task<void> runLoadMore(SearchSession session, QString query, int generation, int offset);
    [[nodiscard]] QVariantMap emptyState(bool showErrors) const;
    void clearResults(const QString &query);
    void rebuildRows();

    UniversalSearchPorts m_ports;
    QPointer<router::AppRouter> m_router;
    int m_minimumLength = kDefaultMinimumLength;
    QString m_query;
    QString m_fieldText;
    bool m_loading = false;
    int m_generation = 0;
    QList<UserSearchHit> m_users;
    QList<GroupSearchHit> m_groups;
    bool m_groupsHaveMore = false;
    bool m_loadingMoreGroups = false;
    QList<MessageSearchHit> m_messages;
    std::optional<QString> m_error;
    std::optional<QString> m_avatarBase;
    bool m_disposed = false;
    Timer m_debounce;
    QString m_pendingText;
    QMetaObject::Connection m_flagsConnection;
    UserHitModel m_userRows;
    GroupHitModel m_groupRows;
    MessageHitModel m_messageRows;
};

} // namespace pm
