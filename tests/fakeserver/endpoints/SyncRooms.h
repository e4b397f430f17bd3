// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rooms behind /message/sync: each room's history by sequence number, and the faults a test
// asks for (a share of failed requests, dropped connections as during a restart, scripted replies).

#include "FakeServer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>

namespace pm::fake {

class SyncRooms {
public:
    /// The rooms of one server, made on first use and gone with the server.
    static SyncRooms &of(FakeServer &server);

    struct Room {
        std::map<qint64, Json> messages; // by room sequence number
        qint64 currentSeq = 0;
    };

    // --- History ------------------------------------------------------------------------------
    /// A text message at the next number; returns its number.
    qint64 addMessage(const QString &room, qint64 senderUid = 7, const QString &text = {});
    void addMessages(const QString &room, int count, qint64 senderUid = 7);
    /// Raises the room's number without a message: one the server does not have.
    void skipSeq(const QString &room);
    /// Marks the message recalled and adds the recall event at the next number; returns its number.
    qint64 recall(const QString &room, qint64 seq, qint64 byUid = 7);
    [[nodiscard]] const Room &room(const QString &room) const;
    [[nodiscard]] std::optional<Json> message(const QString &room, qint64 seq) const;
    [[nodiscard]] QList<qint64> seqs(const QString &room) const;

    // --- Conversations between accounts ---------------------------------------------------------
    /// The room of a direct conversation, one for both accounts (not a room key any client uses).
    [[nodiscard]] static QString conversation(qint64 a, qint64 b);
    /// The room an account means by a room key: "U" + peer is its conversation with the peer once
    /// one holds messages; any other key, or a direct one without a conversation, stands as it is.
    [[nodiscard]] QString resolve(const QString &roomKey, qint64 viewerUid) const;
    /// A message the server took in, at the next number with a fresh mid; the stored copy.
    const Json &addServerMessage(const QString &room, Json message);
    struct Location {
        QString room;
        qint64 seq = 0;
    };
    /// Where the message with this mid is stored.
    [[nodiscard]] std::optional<Location> findMid(qint64 mid) const;
    /// How many stored messages, in every room, match.
    [[nodiscard]] int countMessages(const std::function<bool(const Json &)> &match) const;
    /// Every room's key, in key order.
    [[nodiscard]] QStringList roomKeys() const;
    /// The rooms as JSON, and back (a demo server keeps them across runs); false when the JSON is
    /// not saved rooms, which then change nothing.
    [[nodiscard]] Json save() const;
    bool restore(const Json &saved);

    // --- Faults -------------------------------------------------------------------------------
    enum class Failure { rejected, serverError, dropped };
    /// Answers about this share of requests with a failure of these kinds, by turns, drawn from a
    /// generator with this seed. A dropped connection may make the client's HTTP stack send the
    /// request once more by itself.
    void setFailureShare(double share, quint32 seed,
                         QList<Failure> kinds = {Failure::rejected, Failure::serverError, Failure::dropped});
    /// Drops the connections of the next count requests, as a server going down and back up.
    void dropNext(int count) { m_dropping = count; }
    /// Serves these instead of the next replies, in order.
    void scriptReply(SecretReply reply) { m_scripted.push_back(std::move(reply)); }
    /// Pages at most this many messages whatever the client asks (0: the client's limit).
    void setPageLimit(int limit) { m_pageLimit = limit; }

    // --- What happened ------------------------------------------------------------------------
    struct Call {
        qint64 atMs = 0; // on the clock below
        Json inner;
        bool failed = false;
        bool dropped = false; // the connection was closed without an answer
    };
    [[nodiscard]] const QList<Call> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    /// The clock requests are dated by (the test's fake clock).
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

    SecretReply answer(const SecretCall &call);

private:
    Json &append(const QString &room, Json message);

    std::map<QString, Room> m_rooms;
    qint64 m_nextMid = 1000;
    double m_failureShare = 0;
    std::mt19937 m_random;
    QList<Failure> m_failureKinds;
    int m_failureTurn = 0;
    int m_dropping = 0;
    std::deque<SecretReply> m_scripted;
    int m_pageLimit = 0;
    QList<Call> m_calls;
    std::function<qint64()> m_nowMs;
};

} // namespace pm::fake
