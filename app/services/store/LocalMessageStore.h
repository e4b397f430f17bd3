// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageDbSchema.h"
#include "MessageSearchQuery.h"
#include "StoreSqlite.h"
#include "core/JsonFwd.h"
#include "core/Service.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace pm {

/// What a job on the store thread produced: its value or its exception.
template <typename R>
struct DbOutcome {
    std::optional<R> value;
    std::exception_ptr error;
};
template <>
struct DbOutcome<void> {
    std::exception_ptr error;
};

template <typename R>
R takeResult(const std::shared_ptr<DbOutcome<R>> &out)
{
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<R>)
        return std::move(*out->value);
}

/// Thrown by every store operation while no account is signed in.
class StoreStateError : public std::logic_error {
public:
    StoreStateError() : std::logic_error("LocalMessageStore scope is not configured") {}
};

struct RoomStorageUsage {
    qint64 messages = 0;
    qint64 bytes = 0; // total characters of the room's stored payloads
    bool operator==(const RoomStorageUsage &) const = default;
};

/// One room's hits of a text search, and whether the room holds any stored message at all.
struct RoomSearchResult {
    QList<ChatMessage> hits;
    bool roomHasMessages = false;
};

/// Every message the client has seen, in one SQLite file per server and user. All SQL of the
/// main connection runs, in call order, on one store thread; search runs on a thread of its own
/// with its own connection. The UI thread only awaits results.
class LocalMessageStore : public QObject, public Service<LocalMessageStore> {
    Q_OBJECT
    friend class Service<LocalMessageStore>;
    LocalMessageStore();

public:
    ~LocalMessageStore() override;

    struct Scope {
        QString serverKey;
        qint64 uid = 0;
    };

    void setScope(const QString &baseUrl, qint64 uid);
    void clearScope();
    /// Throws StoreStateError when no scope is set.
    [[nodiscard]] Scope scope() const;
    [[nodiscard]] bool hasScope() const { return m_scope.has_value(); }

    [[nodiscard]] static QString databaseFilePath(const QString &serverKey, qint64 uid);
    QCoro::Task<sql::Connection *> openDatabase(QString serverKey, qint64 uid);
    QCoro::Task<std::optional<QString>> databasePath();
    QCoro::Task<qint64> databaseSize();
    QCoro::Task<void> clearPreferenceCache();

    // Writes: failures after the scope is read are logged, not passed on.
    QCoro::Task<void> saveMessages(QString roomId, QList<ChatMessage> messages);
    QCoro::Task<void> appendMessages(QString roomId, QList<ChatMessage> messages);
    QCoro::Task<void> saveMessage(QString roomId, ChatMessage message);

    // Reads: newest first; `before` pages strictly below that message.
    QCoro::Task<QList<ChatMessage>> loadMessages(QString roomId, std::optional<ChatMessage> before = std::nullopt,
                                                 std::optional<int> limit = std::nullopt);
    QCoro::Task<std::optional<ChatMessage>> findMessageByMid(QString roomId, qint64 mid);
    /// The stored copy of a message by its cache key ("client:" + client id, else "id:" + id).
    QCoro::Task<std::optional<ChatMessage>> findMessageByKey(QString roomId, QString messageKey);
    /// Every message of the scope still stored as pending, with its room: sends that never
    /// learnt their outcome.
    QCoro::Task<QList<QPair<QString, ChatMessage>>> loadPendingMessages();
    /// Largest room first.
    QCoro::Task<std::vector<std::pair<QString, RoomStorageUsage>>> roomMessageCounts();

    // Deletes and metadata pass their failures on.
    QCoro::Task<void> deleteMessage(QString roomId, ChatMessage message);
    QCoro::Task<void> deleteRoomMessages(QString roomId);
    QCoro::Task<void> deleteAllMessages();
    QCoro::Task<void> writeSyncSeq(QString roomId, qint64 seq);
    QCoro::Task<std::optional<qint64>> readSyncSeq(QString roomId);
    QCoro::Task<std::optional<qint64>> readSyncMid(QString roomId);
    QCoro::Task<void> markSyncEnabled(QString roomId);
    QCoro::Task<QSet<QString>> loadSyncEnabledRooms();

    /// At most 200 hits, newest first.
    QCoro::Task<QList<MessageSearchHit>> searchMessages(QString query);

    /// One room's messages whose text holds the query (trimmed, in any letter case), newest
    /// first, at most 200; on the search thread, never the room's whole history. Failures are
    /// logged and give no hits.
    QCoro::Task<RoomSearchResult> searchRoomMessages(QString roomId, QString query);

    /// Test-only: runs the store's threads and queued events until no operation still waits on
    /// them, so freeing the store cannot resume one into it.
    void settleForTests();
    /// At the program's end: waits for the work under way, writes the journal back into each
    /// database file and closes every connection. A later call opens them again.
    void closeForQuit();

    /// {server, uid, messages: [{roomId, messageKey, timestamp, payload}]}, oldest first.
    QCoro::Task<Json> exportSnapshot();
    /// All or nothing; returns how many messages were written.
    QCoro::Task<int> importSnapshot(Json backup);

signals:
    /// The open found the database damaged, kept it under this name and made a fresh one: the
    /// history comes again from the server.
    void databaseSetAside(const QString &keptAs);
    /// The database cannot be written (a full disk, or not writable); once a run.
    void databaseUnwritable(bool diskFull);

private:
    /// Queues work for the store thread. Callers keep the task in a local before awaiting
    /// it: GCC 12 destroys some temporaries of a co_await expression twice.
    template <typename Fn>
    auto dbJob(Fn fn) -> QCoro::Task<std::shared_ptr<DbOutcome<std::invoke_result_t<Fn &>>>>;
    /// Awaits a result of the store's threads, counted while it is out.
    template <typename T>
    QCoro::Task<T> awaitWork(QFuture<T> future);

    QCoro::Task<void> saveBatch(QString roomId, QList<ChatMessage> messages, const char *logText);
    QCoro::Task<void> deleteWhere(std::string_view condition, QString roomId, QString messageKey);
    QCoro::Task<std::optional<qint64>> readIntMetadata(QString key);

    std::optional<Scope> m_scope;
    struct OpenOutcome {
        std::shared_ptr<sql::Connection> db;
        std::exception_ptr error;
        QString setAside; // the damaged file's new name, when the open found one
    };
    /// Tells once a run that the database cannot be written, when the error says so.
    void reportUnwritable(const std::exception_ptr &error);
    bool m_unwritableSaid = false;
    std::map<QString, std::shared_ptr<sql::Connection>> m_connections; // kept for the process's life
    QHash<QString, QFuture<std::shared_ptr<OpenOutcome>>> m_pendingOpens;
    QThreadPool m_dbPool;     // one thread: the main connections' statements, in call order
    QThreadPool m_searchPool; // the search thread, with connections of its own
    QThreadPool m_decodePool; // turns search rows into messages
    std::unique_ptr<store::SearchWorkerConnections> m_searchConnections;
    int m_awaitedWork = 0; // operations suspended on the threads above
};

template <typename T>
QCoro::Task<T> LocalMessageStore::awaitWork(QFuture<T> future)
{
    ++m_awaitedWork;
    const auto done = qScopeGuard([this] { --m_awaitedWork; });
    co_return co_await future;
}

template <typename Fn>
auto LocalMessageStore::dbJob(Fn fn) -> QCoro::Task<std::shared_ptr<DbOutcome<std::invoke_result_t<Fn &>>>>
{
    using R = std::invoke_result_t<Fn &>;
    return awaitWork(QtConcurrent::run(&m_dbPool, [fn = std::move(fn)]() mutable {
        auto out = std::make_shared<DbOutcome<R>>();
        try {
            if constexpr (std::is_void_v<R>)
                fn();
            else
                out->value.emplace(fn());
        } catch (...) {
            out->error = std::current_exception();
        }
        return out;
    }));
}

} // namespace pm
