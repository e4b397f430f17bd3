// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the server does with the messages its users send and act on: /message/send and the
// socket's "message.plain" / "message.file" (stored in the rooms of SyncRooms, so history and
// sync see them, and pushed to the other members as MESSAGE.NEW), the acknowledgements a test
// scripts, one message per sender and client id, and the rights of recall, pins, essence and
// merged forward, which the server checks itself.

#include "FakeServer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace pm::fake {

/// Members of a request read strictly: absent and null give none, another type gives none and
/// marks the request bad.
struct MemberReader {
    const Json &object;
    bool bad = false;

    std::optional<QString> text(const char *key);
    std::optional<qint64> integer(const char *key);
};

class MessageCenter {
public:
    /// The message side of one server, made on first use and gone with the server.
    static MessageCenter &of(FakeServer &server);
    explicit MessageCenter(FakeServer &server) : m_server(server) {}

    static constexpr int kMaxRedirect = 100;

    // --- Rights ---------------------------------------------------------------------------------
    /// An account's site role: "admin" and "root" are the administrators, anything else a user.
    /// The account's role: what its profile says and what the checks here go by.
    void setSiteRole(qint64 uid, const QString &role);
    [[nodiscard]] QString siteRole(qint64 uid) const;
    /// A member's role in a group: "owner", "admin" or "member"; an empty role takes them out.
    /// The "groups" table counts too: its "creator" is the owner, its "members" are members.
    void setGroupRole(qint64 gid, qint64 uid, const QString &role);
    [[nodiscard]] std::optional<QString> groupRole(qint64 gid, qint64 uid) const;
    [[nodiscard]] QList<qint64> groupMembers(qint64 gid) const;
    /// Messages of this account are refused with this code ("account_muted", ...); empty lifts it.
    /// A banned account (FakeState::setBanned) is refused with "account_banned".
    void setSendRestriction(qint64 uid, const QString &code);
    void setEssenceEnabled(qint64 gid, bool on) { m_essenceOff[gid] = !on; }
    /// The longest text the server takes, in characters; a longer one is refused with
    /// "message_too_long", over either path.
    static constexpr int kDefaultMaxMessageLength = 5000;
    void setMaxMessageLength(int characters) { m_maxMessageLength = characters; }

    // --- Socket acknowledgements ----------------------------------------------------------------
    struct Ack {
        enum class Kind {
            ack,   // the acknowledgement at once
            hold,  // kept until releaseHeldAcks(); with an `error`, a refusal kept so (nothing stored)
            drop,  // never sent (the message is stored: the ack is what got lost)
            lose,  // the packet never reached the server: nothing stored, no ack
            close, // the connection is closed instead
            fail,  // a failed acknowledgement with `error`; the message is not stored
        };
        Kind kind = Kind::ack;
        QString error = {};

        static Ack failed(const QString &code) { return {Kind::fail, code}; }
        static Ack heldFailure(const QString &code) { return {Kind::hold, code}; }
    };
    /// How the next message packets are acknowledged, in order; then the default.
    void scriptAck(Ack ack) { m_ackScript.push_back(std::move(ack)); }
    void setDefaultAck(Ack ack) { m_defaultAck = std::move(ack); }
    /// Sends the held acknowledgements to those of their connections that are still open;
    /// returns how many went.
    int releaseHeldAcks();
    /// The same for the held acknowledgement of one client id (a late ack of one message).
    bool releaseHeldAck(const QString &clientMid);
    [[nodiscard]] int heldAcks() const { return int(m_held.size()); }

    /// While on, the messages uid should hear of are stored but never pushed to it (lost on the
    /// way), so only a sync brings them.
    void setPushesLost(qint64 uid, bool on)
    {
        if (on)
            m_lostPushes.insert(uid);
        else
            m_lostPushes.remove(uid);
    }

    // --- HTTP replies ---------------------------------------------------------------------------
    /// Serves these instead of the next /message/send replies, in order (the arrival still counts,
    /// nothing is stored).
    void scriptSendReply(SecretReply reply) { m_sendScript.push_back(std::move(reply)); }

    // --- What happened --------------------------------------------------------------------------
    /// How often a client id arrived over the socket and over /message/send (repeats included).
    [[nodiscard]] int socketArrivals(const QString &clientMid) const { return m_socketArrivals.value(clientMid); }
    [[nodiscard]] int httpArrivals(const QString &clientMid) const { return m_httpArrivals.value(clientMid); }
    /// How many stored messages carry this client id: at most one, as the server de-duplicates.
    [[nodiscard]] int storedCount(const QString &clientMid) const;
    /// The mid the first arrival of this sender's client id was stored under.
    [[nodiscard]] std::optional<qint64> midOf(qint64 senderUid, const QString &clientMid) const;
    [[nodiscard]] const QList<Json> &pins(qint64 gid) const;
    [[nodiscard]] QList<qint64> essence(qint64 gid) const { return m_essence.value(gid); }
    /// The time messages and pins are dated by (milliseconds); the wall clock unless replaced.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

    // --- Server-side senders -----------------------------------------------------------------------
    /// What the server does with a text that sender sends to recipient (a room key as the sender
    /// sees it): stored and pushed to the other members; its mid, or the refusal's code.
    std::variant<qint64, QString> sendAs(qint64 sender, const QString &recipient, const QString &content);
    /// Told of every message the server stores, after it was pushed (sender, room, stored copy).
    using StoredObserver = std::function<void(qint64 sender, const QString &room, const Json &stored)>;
    void onStored(StoredObserver observer) { m_onStored = std::move(observer); }
    /// The groups' pins as JSON, and back (a demo server keeps them across runs).
    [[nodiscard]] Json savePins() const;
    void restorePins(const Json &saved);

    // --- Handlers -------------------------------------------------------------------------------
    void onSocketMessage(int connection, qint64 uid, const Json &packet);
    SecretReply answerSend(const SecretCall &call);
    SecretReply answerRecall(const SecretCall &call);
    SecretReply answerRecalledOriginal(const SecretCall &call);
    SecretReply answerPin(const SecretCall &call);
    SecretReply answerUnpin(const SecretCall &call);
    SecretReply answerPinned(const SecretCall &call);
    SecretReply answerEssence(const SecretCall &call, bool add);
    SecretReply answerQueryEssence(const SecretCall &call);
    SecretReply answerRedirect(const SecretCall &call);

private:
    struct Outgoing {
        QString recipient; // the room key as the sender sees it
        QString content;
        QString contentType; // "plain", "file" or "redirect"
        std::optional<QString> clientMid;
        qint64 quote = -1;
        qint64 forwarded = -1;
        std::optional<qint64> durationMs;
    };
    struct Stored {
        qint64 mid = 0;
        qint64 seq = 0;
    };
    /// Stores and pushes the message, or answers the first copy of a repeat; an error code when
    /// the server refuses it.
    std::variant<Stored, QString> accept(qint64 sender, const Outgoing &message);
    /// The room and message behind a mid when the caller may see it.
    struct Visible {
        QString room;
        qint64 seq = 0;
        Json message;
    };
    [[nodiscard]] std::optional<Visible> visibleTo(qint64 uid, qint64 mid) const;
    [[nodiscard]] bool canSee(qint64 uid, const QString &room, const Json &message) const;
    /// The message is a live one of the group that uid can see.
    [[nodiscard]] bool inGroup(qint64 uid, qint64 gid, qint64 mid) const;
    [[nodiscard]] bool isManager(qint64 gid, qint64 uid) const;
    [[nodiscard]] double nowSeconds() const;
    bool sendAck(int connection, const Json &ack);

    FakeServer &m_server;
    QHash<qint64, QString> m_siteRoles;
    QHash<qint64, QString> m_restrictions;
    QHash<qint64, bool> m_essenceOff;
    int m_maxMessageLength = kDefaultMaxMessageLength;
    std::deque<Ack> m_ackScript;
    Ack m_defaultAck;
    std::deque<std::pair<int, Json>> m_held;
    std::deque<SecretReply> m_sendScript;
    QSet<qint64> m_lostPushes;
    QHash<QString, int> m_socketArrivals;
    QHash<QString, int> m_httpArrivals;
    std::map<std::pair<qint64, QString>, Stored> m_firstCopies;
    QHash<qint64, QList<Json>> m_pins;
    qint64 m_nextPinId = 500;
    QHash<qint64, QList<qint64>> m_essence;
    std::function<qint64()> m_nowMs;
    StoredObserver m_onStored;
};

} // namespace pm::fake
