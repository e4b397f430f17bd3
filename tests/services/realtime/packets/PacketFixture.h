// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatDataFixture.h"
#include "PresentedNotifications.h"
#include "core/Json.h"
#include "services/notifications/AppNotificationService.h"
#include "services/realtime/ChatWsPacket.h"

namespace pm::test {

/// The chat store fed packets directly, counting room listener calls and notifications.
class PacketTest : public ChatDataTest {
protected:
    // The base fixture is set up first, then the watch starts that presented() reads from.
    void SetUp() override
    {
        ChatDataTest::SetUp();
        PresentedNotifications::watch();
    }

    // Hands the packet straight to the store's handler, with no socket or server push involved.
    static void packet(const QString &type, const Json &body) { data().handlePacket(ChatWsPacket{type, body}); }

    /// The "message" object of a MESSAGE.NEW from a user (a direct room unless a room is named).
    static Json socketMessage(qint64 mid, qint64 sender, const QString &text, Json extra = Json::object())
    {
        Json m = Json::object();
        m["event"] = "message.plain";
        m["mid"] = mid;
        m["sender"] = "U" + std::to_string(sender);
        m["content"] = text.toStdString();
        // The title carries the time as text and grows with mid, so mid 5 gives "1700000005" and
        // higher mids are later.
        m["title"] = std::to_string(1'700'000'000 + mid);
        // Copied last so that extra can replace a default as well as add a key: {"content", 5}
        // turns the text into a number for the bad-packet cases.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        return m;
    }

    /// Counts the calls of the room's listeners from now on.
    int *countRoom(const QString &roomKey)
    {
        // The listener and m_counters share ownership, so the returned raw pointer stays valid for
        // the whole test and the listener never writes to a freed counter.
        auto counter = std::make_shared<int>(0);
        m_counters.push_back(counter);
        data().addRoomListener(roomKey, [counter] { ++*counter; });
        return counter.get();
    }

    static qsizetype presented() { return PresentedNotifications::list().size(); }
    // Gives -1 for a room that is not listed, to tell it apart from a listed room with 0 unread.
    static qint64 unread(const QString &key)
    {
        const ChatRoomSummary *r = listed(key);
        return r ? r->unreadCount : -1;
    }
    // A message without a mid shows as -1, which keeps the length and order of the list
    // comparable.
    static QList<qint64> mids(const ChatMessageList &messages)
    {
        QList<qint64> out;
        for (const ChatMessage &m : messages)
            out << m.mid().value_or(-1);
        return out;
    }
    // Looks at all recent log entries, so clear them first when a line must belong to one
    // particular packet.
    static bool loggedSkip()
    {
        for (const LogEntry &e : appLogger().recent()) {
            if (e.message.startsWith(QStringLiteral("ChatDataService skipped")))
                return true;
        }
        return false;
    }
    // An own message that has no mid yet; its clientMid is what a later message.ack refers to.
    static ChatMessage pending(const QString &clientMid, qint64 timestampMs, const QString &text)
    {
        ChatMessageData d;
        d.id = clientMid;
        d.clientMid = clientMid;
        d.senderUid = kMe;
        d.isMe = true;
        d.status = MessageStatus::pending;
        d.text = text;
        d.timestampMs = timestampMs;
        return ChatMessage(std::move(d));
    }
    static ChatMessage withSeq(const ChatMessage &m, qint64 seq) { return m.copyWith({.roomSeq = seq}); }

private:
    // Keeps the counters alive until the fixture is destroyed.
    std::vector<std::shared_ptr<int>> m_counters;
};

} // namespace pm::test
