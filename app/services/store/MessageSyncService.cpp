// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageSyncService.h"

#include "LocalMessageStore.h"
#include "MessageSyncApi.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <algorithm>
#include <set>

namespace pm {

namespace {

// Keeps each room's messages complete by tracking the last known sequence number, noticing skipped
// numbers and fetching them from the server page by page. Live and own messages enter through the
// note functions; a hole becomes a pending gap that gapSync requests, retries later or gives up as
// unavailable, while syncIncremental fetches what follows the known number and establishBaseline
// obtains a first number. Both fetching loops share the m_busy mark, so they do not run at once
// for one room, and messages they deliver are buffered until the room's last open sync ends.
// Coroutines capture the run state and generation at the start and must check them after each wait
// before touching a member, since reset and destruction make running ones stale. Each beginSync
// needs its endSync unless the run has gone stale.
QList<qint64> sortedNumbers(const QSet<qint64> &numbers)
{
    QList<qint64> out(numbers.begin(), numbers.end());
    std::sort(out.begin(), out.end());
    return out;
}

QString numberList(const std::set<qint64> &numbers)
{
    QStringList parts;
    for (qint64 n : numbers)
        parts << QString::number(n);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

MessageSyncService::MessageSyncService()
{
    // The credentials are asked for through these functions at each use and not stored here, which
    // is how a change of user during a request can be noticed.
    m_sources.uid = [] { return AuthState::instance().uid(); };
    m_sources.password = [] { return AuthState::instance().password(); };
}

MessageSyncService::~MessageSyncService()
{
    // The flag must drop before the waits are woken: the resumed syncs run inside this call, and
    // the flag is what makes them leave without using the service.
    m_run->alive = false;
    wakeAllPageWaits();
}

// --- Page waits ------------------------------------------------------------------------------

void MessageSyncService::startPageWait(const QString &room, std::coroutine_handle<> handle)
{
    const quint64 id = ++m_nextPageWait;
    // The timer holds the id and not the handle, so a timer that fires after its wait is gone
    // finds no entry and does nothing.
    const Clock::TimerId timer = Clock::current().schedule(kPagePauseMs, this, [this, id] { endPageWait(id); });
    m_pageWaits.emplace(id, PageWait{room, handle, timer});
}

void MessageSyncService::endPageWait(quint64 id)
{
    // The entry leaves the map before the resume, because the resumed sync may run on to its next
    // page and register a new wait, and because a handle must not be resumed twice.
    auto node = m_pageWaits.extract(id);
    if (!node.empty())
        node.mapped().handle.resume();
}

void MessageSyncService::wakeAllPageWaits()
{
    // A wait left suspended would keep its whole sync alive for ever.
    std::map<quint64, PageWait> waits;
    // Swapping the map out first lets resumed syncs change m_pageWaits without disturbing this
    // loop.
    waits.swap(m_pageWaits);
    for (auto &[id, wait] : waits) {
        // The timer is cancelled before the resume, since this wait is being ended here and not by
        // its timer.
        Clock::current().cancel(wait.timer);
        wait.handle.resume();
    }
}

int MessageSyncService::syncsBetweenPages(const QString &room) const
{
    return static_cast<int>(std::count_if(m_pageWaits.begin(), m_pageWaits.end(),
                                          [&room](const auto &entry) { return entry.second.room == room; }));
}

std::optional<MessageSyncService::Signer> MessageSyncService::signedIn() const
{
    // Either source may be unset or return nothing; a signer exists just when both the uid and the
    // password are there.
    const std::optional<qint64> uid = m_sources.uid ? m_sources.uid() : std::nullopt;
    const std::optional<QString> password = m_sources.password ? m_sources.password() : std::nullopt;
    if (!uid || !password)
        return std::nullopt;
    return Signer{*uid, *password};
}

SyncRequest MessageSyncService::newRequest(const Signer &signer, const QString &room, int limit)
{
    // lastSeq stays 0 and lastMid and the missing numbers stay empty; the callers fill in what
    // their kind of sync needs.
    SyncRequest request;
    request.uid = signer.uid;
    request.password = signer.password;
    request.roomId = room;
    request.limit = limit;
    return request;
}

void MessageSyncService::checkSameUser(qint64 uid) const
{
    // Being signed out counts as a change too, because an empty optional differs from any uid. The
    // syncs call this after a reply and before using it, so one user's messages are not delivered
    // to the next.
    const std::optional<qint64> now = m_sources.uid ? m_sources.uid() : std::nullopt;
    if (now != uid)
        throw SyncFailure(QStringLiteral("the signed-in user changed"));
}

// --- Sequence bookkeeping --------------------------------------------------------------------

void MessageSyncService::noteRoomSeq(const QString &room, const ChatMessage &message)
{
    const std::optional<qint64> seq = message.roomSeq();
    if (!seq || *seq <= 0)
        return;
    // Without a known number there is nothing to measure a gap against, so the first message just
    // sets the number.
    if (const auto last = m_lastSeq.constFind(room); last != m_lastSeq.constEnd()) {
        const qint64 known = *last;
        if (known >= *seq)
            return;
        // With 5 known, 7 held and a message 9 arriving, 6 and 8 become pending; had 6 been marked
        // unavailable, it would be left out as well. A room that does not sync records no gap, but
        // its number still moves on.
        if (isRoomSyncEnabled(room) && known + 1 < *seq) {
            const QSet<qint64> unavailable = m_unavailable.value(room);
            const QSet<qint64> held = m_heldSeqs.value(room);
            QSet<qint64> &pending = m_pendingGaps[room];
            for (qint64 n = known + 1; n < *seq; ++n) {
                if (!unavailable.contains(n) && !held.contains(n))
                    pending.insert(n);
            }
            // The lookup by [] may have created an empty set, which is removed again. Otherwise
            // the sync starts even if the pending numbers are all older ones; if the room is busy,
            // gapSync returns at once and the numbers stay pending.
            if (pending.isEmpty())
                m_pendingGaps.remove(room);
            else
                runDetached(gapSync(room), QStringLiteral("MessageSyncService.gapSync"));
        }
    }
    m_lastSeq.insert(room, *seq);
    // Held numbers at or below the new last number have done their work and are dropped.
    pruneHeldSeqs(room);
}

void MessageSyncService::noteOwnSeq(const QString &room, qint64 seq)
{
    if (seq <= 0)
        return;
    // Done before the comparison with the known number, because a pending gap usually lies below
    // it.
    if (auto gaps = m_pendingGaps.find(room); gaps != m_pendingGaps.end()) {
        gaps->remove(seq);
        if (gaps->isEmpty())
            m_pendingGaps.erase(gaps);
    }
    const auto last = m_lastSeq.constFind(room);
    // No known number: only the room's very first message is certainly the next one.
    const std::optional<qint64> known = last == m_lastSeq.constEnd() ? std::nullopt : std::optional(*last);
    if (known && *known >= seq)
        return;
    // A number that does not follow directly is held and does not raise the last number, so the
    // hole below it stays visible to noteRoomSeq. With 5 known, 7 is held; with nothing known, a
    // number other than 1 is ignored.
    if (known.value_or(0) + 1 != seq) {
        if (known)
            m_heldSeqs[room].insert(seq);
        return;
    }
    // The new number may close the hole below held ones: with 5 known and 7 and 8 held, 6 moves
    // the last number to 8 in one go.
    qint64 top = seq;
    QSet<qint64> &held = m_heldSeqs[room];
    while (held.remove(top + 1))
        ++top;
    m_lastSeq.insert(room, top);
    // Also removes the entry that the [] lookup created when no number is held.
    pruneHeldSeqs(room);
}

void MessageSyncService::pruneHeldSeqs(const QString &room)
{
    const auto it = m_heldSeqs.find(room);
    if (it == m_heldSeqs.end())
        return;
    const qint64 known = m_lastSeq.value(room, 0);
    // Keeps the rule that held numbers lie above the last known one, and that a room without any
    // has no entry.
    it->removeIf([known](qint64 n) { return n <= known; });
    if (it->isEmpty())
        m_heldSeqs.erase(it);
}

void MessageSyncService::markSeqUnavailable(const QString &room, qint64 seq)
{
    if (seq <= 0)
        return;
    // The number moves from pending to unavailable, so the current gap is no longer asked for and
    // noteRoomSeq does not open it again.
    if (auto it = m_pendingGaps.find(room); it != m_pendingGaps.end()) {
        it->remove(seq);
        if (it->isEmpty())
            m_pendingGaps.erase(it);
    }
    m_unavailable[room].insert(seq);
}

QCoro::Task<void> MessageSyncService::adoptRoomSeq(QString room, qint64 seq)
{
    // A number that is already known wins, even a lower one or the 0 of an empty room.
    if (seq <= 0 || m_lastSeq.contains(room))
        co_return;
    // Stored in memory before the wait, so messages arriving during the write are already measured
    // against it; a failed write is logged and leaves the number in use for this session.
    m_lastSeq.insert(room, seq);
    try {
        co_await persistSeq(room, seq);
    } catch (...) {
        appLogger().warning(QStringLiteral("MessageSyncService: persist sync seq failed for ") + room,
                            currentFailureText());
    }
}

void MessageSyncService::raiseSeq(const QString &room, qint64 seq)
{
    if (seq <= 0)
        return;
    // The number only goes up here. Unlike noteRoomSeq, this looks for no gap, so it suits numbers
    // that came from the server's sync replies.
    const auto it = m_lastSeq.constFind(room);
    if (it == m_lastSeq.constEnd() || seq > *it) {
        m_lastSeq.insert(room, seq);
        pruneHeldSeqs(room);
    }
}

QCoro::Task<void> MessageSyncService::persistSeq(QString room, qint64 seq)
{
    QCoro::Task<void> writing = LocalMessageStore::instance().writeSyncSeq(room, seq);
    co_await writing;
}

std::optional<qint64> MessageSyncService::lastSeqFor(const QString &room) const
{
    // A stored 0, the baseline of an empty room, is returned as 0 and stays distinct from having
    // no baseline.
    const auto it = m_lastSeq.constFind(room);
    return it == m_lastSeq.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

// Numbers that a running gapSync has taken out as its current batch are not seen here until it
// puts them back.
bool MessageSyncService::hasPendingGaps(const QString &room) const { return !m_pendingGaps.value(room).isEmpty(); }

void MessageSyncService::markExplicitSync(const QString &room) { m_lastExplicitSync.insert(room, nowMs()); }

bool MessageSyncService::explicitSyncWithin(const QString &room, qint64 ms) const
{
    const auto it = m_lastExplicitSync.constFind(room);
    return it != m_lastExplicitSync.constEnd() && nowMs() - *it < ms;
}

// --- Which rooms sync ------------------------------------------------------------------------

bool MessageSyncService::isBrowsingMode() const
{
    return SettingsStore::instance().get(settings::syncMode) == QLatin1String("browsing");
}

bool MessageSyncService::isRoomSyncEnabled(const QString &room) const
{
    // Outside browsing mode every room syncs; in browsing mode it takes an enabled room or the one
    // currently open.
    return !isBrowsingMode() || m_syncEnabled.contains(room) || m_currentRoom == room;
}

QCoro::Task<void> MessageSyncService::enableRoomSync(QString room)
{
    if (m_syncEnabled.contains(room))
        co_return;
    // Marked before the write, so a failed write costs the setting its persistence but not its
    // effect in this session, and a second call during the write returns at once.
    m_syncEnabled.insert(room);
    try {
        QCoro::Task<void> marking = LocalMessageStore::instance().markSyncEnabled(room);
        co_await marking;
    } catch (...) {
        appLogger().warning(QStringLiteral("MessageSyncService: persist sync-enabled room failed ")
                            + currentFailureText());
    }
}

QCoro::Task<void> MessageSyncService::loadSyncEnabledRooms()
{
    if (m_syncEnabledLoaded)
        co_return;
    auto run = m_run;
    const quint64 generation = run->generation;
    try {
        QCoro::Task<QSet<QString>> loading = LocalMessageStore::instance().loadSyncEnabledRooms();
        const QSet<QString> stored = co_await loading;
        // After a reset the loaded set belongs to the earlier state and must not be merged into
        // the cleared one.
        if (!stillCurrent(*run, generation))
            co_return;
        // Merged and not assigned, because a room may have been enabled while the load ran. The
        // loaded flag follows only on success, so a later call tries again after a failure.
        m_syncEnabled.unite(stored);
        m_syncEnabledLoaded = true;
    } catch (...) {
        appLogger().warning(QStringLiteral("MessageSyncService: load sync-enabled rooms failed ")
                            + currentFailureText());
    }
}

// --- Progress --------------------------------------------------------------------------------

void MessageSyncService::beginSync(const QString &room, bool showProgress)
{
    // A count and not a flag, since a baseline request does not take m_busy and can overlap
    // another sync of the same room.
    ++m_activeDepth[room];
    if (showProgress) {
        ++m_historyDepth[room];
        // A new visible sync starts its counters from zero and takes away the previous sync's done
        // mark along with the timer that would have cleared it.
        m_historyCount.insert(room, 0);
        m_historyRounds.insert(room, 0);
        m_historyDoneAt.remove(room);
        m_doneTimers.erase(room);
    }
    notify(room);
}

void MessageSyncService::endSync(const QString &room, bool showProgress)
{
    // Just the last open sync of the room releases the buffer. Depth and buffer are cleared before
    // the signal goes out, so a slot that starts a new sync finds a consistent state.
    if (auto it = m_activeDepth.find(room); it != m_activeDepth.end() && --*it <= 0) {
        m_activeDepth.erase(it);
        const QList<ChatMessage> buffered = m_buffered.take(room);
        if (!buffered.isEmpty())
            emit syncedMessagesReady(room, buffered);
    }
    if (showProgress) {
        // A quiet sync does not touch the history depth, so it neither shows progress nor leaves a
        // done mark. beginSync and endSync must therefore get the same showProgress value.
        if (auto it = m_historyDepth.find(room); it != m_historyDepth.end() && --*it <= 0) {
            m_historyDepth.erase(it);
            m_historyDoneAt.insert(room, nowMs());
            auto timer = std::make_unique<Timer>();
            timer->setSingleShot(true);
            // The room is captured by value, because the reference passed in is gone by the time
            // the timer fires.
            connect(timer.get(), &Timer::timeout, this, [this, room] {
                m_historyDoneAt.remove(room);
                // The timer ends its own entry; delete it once its signal has returned.
                if (auto node = m_doneTimers.extract(room); !node.empty())
                    node.mapped().release()->deleteLater();
                notify(room);
            });
            timer->start(kDoneMarkMs);
            m_doneTimers[room] = std::move(timer);
        }
    }
    notify(room);
}

void MessageSyncService::addHistoryProgress(const QString &room, int count)
{
    // Progress counts only while a visible sync is open; a quiet sync running alongside adds to it
    // as well.
    if (!m_historyDepth.contains(room))
        return;
    m_historyCount[room] += count;
    ++m_historyRounds[room];
    notify(room);
}

void MessageSyncService::deliver(const QString &room, const QList<ChatMessage> &messages)
{
    if (messages.isEmpty())
        return;
    // During a sync the pages are collected and go out as one signal from endSync, in the order
    // they arrived; otherwise they are emitted directly.
    if (m_activeDepth.contains(room))
        m_buffered[room].append(messages);
    else
        emit syncedMessagesReady(room, messages);
    addHistoryProgress(room, static_cast<int>(messages.size()));
}

// --- Requests --------------------------------------------------------------------------------

QCoro::Task<SyncReply> MessageSyncService::requestSync(SyncRequest request)
{
    // The shared run state outlives the service, so alive can be read after the wait even if the
    // service has been destroyed.
    auto run = m_run;
    const QString room = request.roomId;
    QCoro::Task<SyncReply> asking = api::syncMessages(std::move(request));
    SyncReply reply = co_await asking;
    // Any reply that could be read shows that the room can be reached again, so failures counted
    // by backgroundCatchUp start over.
    if (run->alive)
        m_catchUpFailures.remove(room);
    co_return reply;
}

QCoro::Task<void> MessageSyncService::gapSync(QString room)
{
    // Numbers added while a gap sync is already running are not lost: its outer loop looks at the
    // pending set again after each batch.
    if (m_pendingGaps.value(room).isEmpty() || m_busy.contains(room))
        co_return;
    const std::optional<Signer> signer = signedIn();
    if (!signer)
        co_return;
    auto run = m_run;
    const quint64 generation = run->generation;
    m_busy.insert(room);
    beginSync(room);

    while (!m_pendingGaps.value(room).isEmpty()) {
        // The whole set is taken out and sorted, the lowest kGapBatchSize numbers form the batch
        // and the rest go back. Numbers noted during the requests thus collect in the map, apart
        // from the batch being asked for.
        const QList<qint64> pending = sortedNumbers(m_pendingGaps.take(room));
        std::set<qint64> batch(pending.begin(), pending.begin() + std::min<qsizetype>(kGapBatchSize, pending.size()));
        if (pending.size() > kGapBatchSize)
            m_pendingGaps.insert(room, QSet<qint64>(pending.begin() + kGapBatchSize, pending.end()));
        bool unresolved = false;
        std::optional<QString> failure;
        try {
            while (!batch.empty()) {
                // Rebuilt for each page from what is still missing, so numbers already received
                // are not requested again.
                const SeqRuns runs = splitIntoRuns(QList<qint64>(batch.begin(), batch.end()));
                SyncRequest request = newRequest(*signer, room, kGapBatchSize);
                request.lastSeq = m_lastSeq.value(room, 0);
                request.missingSequences = runs.singles;
                request.missingSequenceRanges = runs.ranges;
                QCoro::Task<SyncReply> asking = requestSync(std::move(request));
                const SyncReply reply = co_await asking;
                // Leaves without endSync or clearing m_busy: a reset has emptied those maps, and
                // entries found there now would belong to a newer sync.
                if (!stillCurrent(*run, generation))
                    co_return;
                checkSameUser(signer->uid);
                deliver(room, reply.messages);
                bool advanced = false;
                // A number counts as progress only if it was in the batch; other messages in the
                // reply are delivered and may raise the last number, but do not keep the loop
                // going.
                auto received = [&](qint64 seq) {
                    if (seq <= 0)
                        return;
                    raiseSeq(room, seq);
                    if (batch.erase(seq) > 0)
                        advanced = true;
                };
                for (const ChatMessage &m : reply.messages) {
                    if (m.roomSeq())
                        received(*m.roomSeq());
                }
                for (qint64 seq : reply.unreadableSeqs)
                    received(seq);
                // While the server still pages, what it has not sent yet may be on a later page.
                if (!reply.hasMore) {
                    std::set<qint64> missing;
                    // On the last page, a number below the server's current one that was not sent
                    // is taken as gone for good. With 6, 8 and 12 asked for, 6 received and a
                    // current number of 12, 8 becomes unavailable while 12 stays in the batch and
                    // is tried again later.
                    while (!batch.empty() && *batch.begin() < reply.currentSeq) {
                        missing.insert(*batch.begin());
                        batch.erase(batch.begin());
                    }
                    if (!missing.empty()) {
                        appLogger().info(QStringLiteral("MessageSyncService: dropped permanently missing seqs ")
                                         + numberList(missing) + QStringLiteral(" in ") + room);
                        m_unavailable[room].unite(QSet<qint64>(missing.begin(), missing.end()));
                    }
                    if (!batch.empty())
                        unresolved = true;
                    break;
                }
                // A page that promises more but brought none of the batch would lead to the same
                // request again without end, so it is treated as a failure.
                if (!advanced && !batch.empty())
                    throw SyncFailure(QStringLiteral("Gap sync did not advance for ") + room);
                if (batch.empty())
                    break;
                co_await pauseBetweenPages(room);
                if (!stillCurrent(*run, generation))
                    co_return;
            }
        } catch (...) {
            // The text is kept and handled after the block, so a failure and an unresolved batch
            // share one path, and the stale check comes before any member is used.
            failure = currentFailureText();
            unresolved = true;
        }
        // A reset or the service's end while the request ran: nothing here is ours any more.
        if (!stillCurrent(*run, generation))
            co_return;
        if (failure)
            appLogger().error(QStringLiteral("MessageSyncService gap sync failed for ") + room, *failure);
        // What is left of the batch returns to the pending set and joins numbers noted meanwhile,
        // except those marked unavailable during the requests. The loop then stops, so further
        // batches also wait for the retry.
        if (unresolved) {
            const QSet<qint64> unavailable = m_unavailable.value(room);
            QSet<qint64> &back = m_pendingGaps[room];
            for (qint64 seq : batch) {
                if (!unavailable.contains(seq))
                    back.insert(seq);
            }
            if (back.isEmpty())
                m_pendingGaps.remove(room);
            scheduleGapRetry(room);
            break;
        }
    }

    m_busy.remove(room);
    // The retry count is forgotten once no gap is left, so the next gap starts with the shortest
    // delay.
    if (m_pendingGaps.value(room).isEmpty()) {
        m_pendingGaps.remove(room);
        m_retryCounts.remove(room);
    }
    if (const auto last = lastSeqFor(room)) {
        if (auto it = m_unavailable.find(room); it != m_unavailable.end()) {
            // noteRoomSeq looks for gaps only above the last known number, so unavailable marks at
            // or below it have no further use.
            it->removeIf([known = *last](qint64 n) { return n <= known; });
            if (it->isEmpty())
                m_unavailable.erase(it);
        }
    }
    endSync(room);
}

void MessageSyncService::scheduleGapRetry(const QString &room)
{
    // One timer per room: a further failure while a retry is waiting neither counts as an attempt
    // nor postpones it.
    if (m_retryTimers.contains(room))
        return;
    const int attempts = m_retryCounts.value(room) + 1;
    m_retryCounts.insert(room, attempts);
    if (attempts > kMaxRetries) {
        appLogger().warning(QStringLiteral("MessageSyncService: retry limit reached for ") + room
                            + QStringLiteral(", will retry on next reconnect or room entry"));
        // Clearing the count at the limit gives a later sync of this room its full set of retries
        // again.
        m_retryCounts.remove(room);
        return;
    }
    // The delay doubles with each attempt until the cap: kRetryBaseMs, then 2 and 4 times that,
    // and no more than kRetryMaxMs.
    const qint64 delay = std::min(kRetryBaseMs << (attempts - 1), kRetryMaxMs);
    auto timer = std::make_unique<Timer>();
    timer->setSingleShot(true);
    connect(timer.get(), &Timer::timeout, this, [this, room] {
        // The entry must go before gapSync runs, or a renewed failure would find a timer and
        // schedule nothing. deleteLater keeps the timer, and with it this lambda's captured room,
        // alive until the handler has returned.
        if (auto node = m_retryTimers.extract(room); !node.empty())
            node.mapped().release()->deleteLater();
        runDetached(gapSync(room), QStringLiteral("MessageSyncService.gapSync"));
    });
    timer->start(delay);
    m_retryTimers[room] = std::move(timer);
}

QCoro::Task<bool> MessageSyncService::syncIncremental(QString room, std::optional<qint64> lastMid, bool quiet)
{
    // False means that no complete sync took place, whether it failed or did not start because the
    // room is busy, nobody is signed in or there is neither a known number nor a lastMid to start
    // from.
    if (m_busy.contains(room))
        co_return false;
    const std::optional<Signer> signer = signedIn();
    if (!signer)
        co_return false;
    if (!m_lastSeq.contains(room) && !lastMid) {
        appLogger().info(QStringLiteral("MessageSyncService: skip incremental sync for ") + room
                         + QStringLiteral(" (no baseline)"));
        co_return false;
    }
    auto run = m_run;
    const quint64 generation = run->generation;
    m_busy.insert(room);
    beginSync(room, !quiet);

    bool done = false;
    std::optional<QString> failure;
    try {
        // The position is local and m_lastSeq is raised after the last page. If a later page
        // fails, the next sync starts from the old number and asks again for the pages already
        // delivered.
        qint64 cursor = m_lastSeq.value(room, 0);
        bool firstPage = true;
        for (;;) {
            const qint64 sent = cursor;
            SyncRequest request = newRequest(*signer, room, kPageSize);
            request.lastSeq = cursor;
            // lastMid places just the first request; from then on the cursor does.
            if (firstPage)
                request.lastMid = lastMid;
            QCoro::Task<SyncReply> asking = requestSync(std::move(request));
            const SyncReply reply = co_await asking;
            if (!stillCurrent(*run, generation))
                co_return false;
            checkSameUser(signer->uid);
            // Unreadable items move the cursor like messages do, so a page made up of them does
            // not look like a standstill.
            if (!reply.messages.isEmpty() || !reply.unreadableSeqs.isEmpty()) {
                deliver(room, reply.messages);
                for (const ChatMessage &m : reply.messages)
                    cursor = std::max(cursor, m.roomSeq().value_or(0));
                for (qint64 seq : reply.unreadableSeqs)
                    cursor = std::max(cursor, seq);
            } else if (lastMid && sent == 0 && !reply.hasMore) {
                // Starting from lastMid with no number, an empty final reply means nothing is
                // newer, so the server's number becomes the baseline: a current number of 42 gives
                // cursor 42, where 0 would leave the room without one.
                cursor = reply.currentSeq;
            }
            // With more pages promised, the next request would repeat this one if the cursor had
            // not passed the number sent.
            if (reply.hasMore && cursor <= sent)
                throw SyncFailure(QStringLiteral("Message sync did not advance for ") + room);
            if (!reply.hasMore)
                break;
            firstPage = false;
            co_await pauseBetweenPages(room);
            if (!stillCurrent(*run, generation))
                co_return false;
        }
        // raiseSeq leaves a higher number from a live message in place, while the stored number is
        // the cursor, the point these pages reached. A failed write makes the sync count as
        // failed, though the number in memory stays raised.
        if (cursor > 0) {
            raiseSeq(room, cursor);
            co_await persistSeq(room, cursor);
            if (!stillCurrent(*run, generation))
                co_return false;
        }
        done = true;
    } catch (...) {
        failure = currentFailureText();
    }
    if (!stillCurrent(*run, generation))
        co_return false;
    if (failure)
        appLogger().error(QStringLiteral("MessageSyncService incremental sync failed for ") + room, *failure);
    // The room is freed before endSync emits its signals, so a directly connected slot can already
    // start the next sync.
    m_busy.remove(room);
    endSync(room, !quiet);
    co_return done;
}

QCoro::Task<void> MessageSyncService::establishBaseline(QString room)
{
    // The sign-in and the socket's sign-in both prime the rooms: one baseline per room.
    if (m_lastSeq.contains(room) || m_baselineRunning.contains(room))
        co_return;
    const std::optional<Signer> signer = signedIn();
    if (!signer)
        co_return;
    auto run = m_run;
    const quint64 generation = run->generation;
    m_baselineRunning.insert(room);
    // Removes the running mark on every way out, early returns included. The run state is checked
    // first, because the service may be gone, or a reset may have let a newer baseline set the
    // same mark.
    struct Running {
        MessageSyncService *self;
        std::shared_ptr<RunState> run;
        quint64 generation;
        QString room;
        ~Running()
        {
            if (stillCurrent(*run, generation))
                self->m_baselineRunning.remove(room);
        }
    } running{this, run, generation, room};
    beginSync(room);
    std::optional<QString> failure;
    try {
        // lastSeq is 0 and the limit 1, because only the reply's current number is wanted; a
        // message that comes with it is not delivered.
        SyncRequest request = newRequest(*signer, room, 1);
        QCoro::Task<SyncReply> asking = requestSync(std::move(request));
        const SyncReply reply = co_await asking;
        if (!stillCurrent(*run, generation))
            co_return;
        checkSameUser(signer->uid);
        // A number learned while the request ran (a live message) stays: what came after it is
        // new, and the incremental sync fetches it; the reply's number would skip it.
        if (!m_lastSeq.contains(room) && reply.currentSeq > 0) {
            raiseSeq(room, reply.currentSeq);
            co_await persistSeq(room, reply.currentSeq);
            if (!stillCurrent(*run, generation))
                co_return;
        } else if (!m_lastSeq.contains(room) && reply.currentSeq == 0) {
            // An empty room: its first messages are 1, 2, ...; a live 3 then shows 1 and 2 missing.
            m_lastSeq.insert(room, 0);
        }
    } catch (...) {
        failure = currentFailureText();
    }
    if (!stillCurrent(*run, generation))
        co_return;
    if (failure)
        appLogger().error(QStringLiteral("MessageSyncService baseline failed for ") + room, *failure);
    // Reached after a failure too, so the depth counted by beginSync is given back; the room then
    // still has no number, and a later call can try again.
    endSync(room);
}

QCoro::Task<void> MessageSyncService::backgroundCatchUp(QString room)
{
    // Without a known number syncIncremental could not start, and a busy room is already being
    // synced; neither should count as a failure. At kMaxCatchUpFailures the room is left alone
    // until a successful reply or a reset clears the count.
    if (!isRoomSyncEnabled(room) || m_busy.contains(room) || !m_lastSeq.contains(room)
        || m_catchUpFailures.value(room) >= kMaxCatchUpFailures)
        co_return;
    auto run = m_run;
    const quint64 generation = run->generation;
    QCoro::Task<bool> catchingUp = syncIncremental(room, std::nullopt, true);
    const bool ok = co_await catchingUp;
    if (!stillCurrent(*run, generation))
        co_return;
    // Failures in a row are counted. Since requestSync clears the count at each reply, a sync that
    // breaks off after its first page leaves it at 1.
    if (ok)
        m_catchUpFailures.remove(room);
    else
        ++m_catchUpFailures[room];
}

QCoro::Task<void> MessageSyncService::syncRooms(QStringList rooms)
{
    // The given rooms come first, then the open room, then rooms with gaps in sorted order; a room
    // named twice is synced once, at its first place.
    QStringList order;
    QSet<QString> seen;
    auto add = [&](const QString &room) {
        if (!seen.contains(room)) {
            seen.insert(room);
            order.append(room);
        }
    };
    for (const QString &room : rooms)
        add(room);
    if (m_currentRoom)
        add(*m_currentRoom);
    QStringList gapRooms = m_pendingGaps.keys();
    gapRooms.sort();
    for (const QString &room : gapRooms)
        add(room);

    auto run = m_run;
    const quint64 generation = run->generation;
    // One room after the other, each awaited. The mode and the open room are read anew for every
    // room, because both may change during the waits.
    for (const QString &room : order) {
        if (isBrowsingMode() && !m_syncEnabled.contains(room) && m_currentRoom != room)
            continue;
        QCoro::Task<void> filling = gapSync(room);
        co_await filling;
        if (!stillCurrent(*run, generation))
            co_return;
        // Gaps that remain after gapSync are left to its retry, and the incremental sync of that
        // room is skipped for this round.
        if (!hasPendingGaps(room)) {
            QCoro::Task<bool> following = syncIncremental(room);
            co_await following;
            if (!stillCurrent(*run, generation))
                co_return;
        }
    }
}

// --- Reset -----------------------------------------------------------------------------------

void MessageSyncService::reset()
{
    // Raised first, so that every coroutine started earlier finds itself stale on its next check
    // and leaves the emptied maps alone.
    ++m_run->generation;
    m_lastSeq.clear();
    m_busy.clear();
    m_baselineRunning.clear();
    m_heldSeqs.clear();
    m_pendingGaps.clear();
    m_unavailable.clear();
    // Destroying the timers stops pending retries, which would otherwise start a gap sync in the
    // new state.
    m_retryTimers.clear();
    m_retryCounts.clear();
    m_activeDepth.clear();
    m_buffered.clear();
    m_historyDepth.clear();
    m_historyCount.clear();
    m_historyRounds.clear();
    m_historyDoneAt.clear();
    m_doneTimers.clear();
    m_lastExplicitSync.clear();
    m_catchUpFailures.clear();
    m_syncEnabled.clear();
    m_syncEnabledLoaded = false;
    // Woken last: the suspended syncs resume inside this call, see the new generation and end
    // without changing what was just cleared.
    wakeAllPageWaits();
    notify(QString());
}

} // namespace pm
