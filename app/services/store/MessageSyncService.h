// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageSyncRequest.h"
#include "core/Clock.h"
#include "core/Service.h"
#include "models/ChatMessage.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pm {

/// Brings each room's local history up to date by its sequence numbers: fetches the numbers a
/// live stream skipped (gap sync), everything after the last known number (incremental sync) and
/// a first number for rooms never synced (baseline), all through /message/sync. What a sync
/// brings is handed on in one list when the room's last running sync ends.
class MessageSyncService : public QObject, public Service<MessageSyncService> {
    Q_OBJECT
    friend class Service<MessageSyncService>;
    MessageSyncService();

public:
    ~MessageSyncService() override;

    static constexpr int kPageSize = 100;
    static constexpr int kGapBatchSize = 100;
    static constexpr qint64 kPagePauseMs = 300;
    static constexpr qint64 kRetryBaseMs = 3'000;
    static constexpr qint64 kRetryMaxMs = 300'000;
    static constexpr int kMaxRetries = 8;
    static constexpr qint64 kDoneMarkMs = 1'500;
    static constexpr int kMaxCatchUpFailures = 3;

    /// Who is signed in; defaults to the session (AuthState's uid and password).
    struct Sources {
        std::function<std::optional<qint64>()> uid;
        std::function<std::optional<QString>()> password;
    };
    void setSources(Sources sources) { m_sources = std::move(sources); }

    // --- Sequence bookkeeping ----------------------------------------------------------------
    /// A live message: queues the numbers it skipped and starts a gap sync.
    void noteRoomSeq(const QString &room, const ChatMessage &message);
    /// A number the server will not deliver (a recalled message): never asked for again.
    void markSeqUnavailable(const QString &room, qint64 seq);
    /// Takes seq as the room's first known number, and stores it, when none is known.
    QCoro::Task<void> adoptRoomSeq(QString room, qint64 seq);
    void raiseSeq(const QString &room, qint64 seq);
    /// An own message the server acknowledged under seq: the next number raises the room's
    /// known one (through any own numbers that waited for it); one further ahead is held, so a
    /// later gap never asks for it.
    void noteOwnSeq(const QString &room, qint64 seq);
    QCoro::Task<void> persistSeq(QString room, qint64 seq);

    // --- Syncs -------------------------------------------------------------------------------
    QCoro::Task<void> gapSync(QString room);
    /// Pages from the last known number (or lastMid); false when skipped or failed.
    QCoro::Task<bool> syncIncremental(QString room, std::optional<qint64> lastMid = std::nullopt, bool quiet = false);
    QCoro::Task<void> establishBaseline(QString room);
    /// A quiet incremental sync, given up after three failures in a row.
    QCoro::Task<void> backgroundCatchUp(QString room);
    /// The given rooms, then the current room, then every room with pending numbers, one by one.
    QCoro::Task<void> syncRooms(QStringList rooms = {});
    void scheduleGapRetry(const QString &room);
    QCoro::Task<SyncReply> requestSync(SyncRequest request);

    // --- Which rooms sync --------------------------------------------------------------------
    [[nodiscard]] bool isBrowsingMode() const;
    [[nodiscard]] bool isRoomSyncEnabled(const QString &room) const;
    QCoro::Task<void> enableRoomSync(QString room);
    QCoro::Task<void> loadSyncEnabledRooms();
    [[nodiscard]] const std::optional<QString> &currentRoom() const { return m_currentRoom; }
    void setCurrentRoom(std::optional<QString> room) { m_currentRoom = std::move(room); }

    // --- Reads -------------------------------------------------------------------------------
    [[nodiscard]] std::optional<qint64> lastSeqFor(const QString &room) const;
    [[nodiscard]] bool hasPendingGaps(const QString &room) const;
    [[nodiscard]] QSet<qint64> pendingGaps(const QString &room) const { return m_pendingGaps.value(room); }
    [[nodiscard]] QSet<qint64> unavailableSeqs(const QString &room) const { return m_unavailable.value(room); }
    [[nodiscard]] int retryCount(const QString &room) const { return m_retryCounts.value(room); }
    [[nodiscard]] bool hasRetryScheduled(const QString &room) const { return m_retryTimers.contains(room); }
    /// Syncs of the room running now, and how many of them wait before their next page.
    [[nodiscard]] int runningSyncs(const QString &room) const { return m_activeDepth.value(room); }
    [[nodiscard]] int syncsBetweenPages(const QString &room) const;
    void markExplicitSync(const QString &room);
    [[nodiscard]] bool explicitSyncWithin(const QString &room, qint64 ms) const;

    // Progress of the history syncs, for the banner.
    [[nodiscard]] bool isHistorySyncing(const QString &room) const { return m_historyDepth.contains(room); }
    [[nodiscard]] int historySyncRound(const QString &room) const { return m_historyRounds.value(room); }
    [[nodiscard]] int historySyncCount(const QString &room) const { return m_historyCount.value(room); }
    [[nodiscard]] bool isHistorySyncDone(const QString &room) const { return m_historyDoneAt.contains(room); }

    /// Logout: forgets everything (the sync-enabled rooms too) and stops every timer; running
    /// syncs end without touching the next session. The current room stays (its screen clears it).
    void reset();

signals:
    /// A sync of the room started, ended or brought messages, or its completion mark expired;
    /// an empty room after a reset.
    void changed(const QString &room);
    /// Messages a sync brought, in arrival order, once the room's last running sync ended.
    void syncedMessagesReady(const QString &room, const QList<pm::ChatMessage> &messages);

private:
    struct PageWait {
        QString room;
        std::coroutine_handle<> handle;
        Clock::TimerId timer = 0;
    };
    struct PageWaitAwaiter {
        MessageSyncService *service;
        QString room;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { service->startPageWait(room, handle); }
        void await_resume() const noexcept {}
    };
    PageWaitAwaiter pauseBetweenPages(const QString &room) { return PageWaitAwaiter{this, room}; }
    void startPageWait(const QString &room, std::coroutine_handle<> handle);
    void endPageWait(quint64 id);
    /// Resumes every paused sync at once; they find their generation gone and stop.
    void wakeAllPageWaits();

    /// Still the run that started: the service lives, no reset came, the same user is signed in.
    /// Kept apart from the service, so a run resumed after the service is gone reads only this.
    struct RunState {
        bool alive = true;
        quint64 generation = 0;
    };
    [[nodiscard]] static bool stillCurrent(const RunState &run, quint64 generation)
    {
        return run.alive && generation == run.generation;
    }
    struct Signer {
        qint64 uid = 0;
        QString password;
    };
    /// No request goes out without both.
    [[nodiscard]] std::optional<Signer> signedIn() const;
    [[nodiscard]] static SyncRequest newRequest(const Signer &signer, const QString &room, int limit);
    void checkSameUser(qint64 uid) const;

    /// Held own numbers at or below the known one are no longer needed.
    void pruneHeldSeqs(const QString &room);
    void beginSync(const QString &room, bool showProgress = true);
    void endSync(const QString &room, bool showProgress = true);
    void addHistoryProgress(const QString &room, int count);
    void deliver(const QString &room, const QList<ChatMessage> &messages);
    void notify(const QString &room) { emit changed(room); }

    Sources m_sources;
    std::shared_ptr<RunState> m_run = std::make_shared<RunState>();

    QHash<QString, qint64> m_lastSeq;
    QSet<QString> m_busy;
    QSet<QString> m_baselineRunning;
    QHash<QString, QSet<qint64>> m_heldSeqs; // own acknowledged numbers above the known one
    QHash<QString, QSet<qint64>> m_pendingGaps;
    QHash<QString, QSet<qint64>> m_unavailable;
    std::map<QString, std::unique_ptr<Timer>> m_retryTimers;
    QHash<QString, int> m_retryCounts;
    QHash<QString, int> m_activeDepth;
    QHash<QString, QList<ChatMessage>> m_buffered;
    QHash<QString, int> m_historyDepth;
    QHash<QString, int> m_historyCount;
    QHash<QString, int> m_historyRounds;
    QHash<QString, qint64> m_historyDoneAt;
    std::map<QString, std::unique_ptr<Timer>> m_doneTimers;
    QHash<QString, qint64> m_lastExplicitSync;
    QHash<QString, int> m_catchUpFailures;
    std::optional<QString> m_currentRoom;
    QSet<QString> m_syncEnabled;
    bool m_syncEnabledLoaded = false;
    std::map<quint64, PageWait> m_pageWaits;
    quint64 m_nextPageWait = 0;
};

} // namespace pm
