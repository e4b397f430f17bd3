// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chat list behind /chat/list and the history pages behind /message/history. A room's
// messages are the ones SyncRooms keeps for /message/sync, so both endpoints see one history.

#include "FakeServer.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <functional>

namespace pm::fake {

class ChatRooms {
public:
    /// The chat list of one server, made on first use and gone with the server.
    static ChatRooms &of(FakeServer &server);

    static constexpr int kMaxHistoryPage = 50;

    // --- Chat list ----------------------------------------------------------------------------
    /// The entries /chat/list answers an account with, in order; none: an empty list.
    void setChatList(qint64 uid, Json entries) { m_chatLists.insert(uid, std::move(entries)); }
    [[nodiscard]] Json chatList(qint64 uid) const { return m_chatLists.value(uid, Json::array()); }
    /// A plain direct-room entry the tests adjust.
    [[nodiscard]] static Json directEntry(qint64 peerUid, const QString &name, qint64 unread = 0);
    [[nodiscard]] static Json groupEntry(qint64 gid, const QString &name, qint64 unread = 0);

    // --- Scripts and delays (both endpoints) --------------------------------------------------
    /// Serves these instead of the next chat-list replies, in order.
    void scriptChatList(SecretReply reply) { m_chatListScript.push_back(std::move(reply)); }
    /// Serves these instead of the next history replies, in order.
    void scriptHistory(SecretReply reply) { m_historyScript.push_back(std::move(reply)); }
    /// Runs when a /chat/list request arrives, before it is answered: the client's request is
    /// then in flight, whatever the test changes meanwhile.
    void onChatListRequest(std::function<void()> callback) { m_onChatList = std::move(callback); }
    /// The same for /message/history.
    void onHistoryRequest(std::function<void()> callback) { m_onHistory = std::move(callback); }
    /// Holds every chat-list reply this long (real time) after it was worked out.
    void delayChatList(int ms) { m_chatListDelayMs = ms; }
    /// Works each account's list out from its stored entries (the groups' rooms join them so).
    using ChatListSource = std::function<Json(qint64 uid, const Json &stored)>;
    void setChatListSource(ChatListSource source) { m_source = std::move(source); }

    // --- What happened ------------------------------------------------------------------------
    [[nodiscard]] const QList<Json> &chatListCalls() const { return m_chatListCalls; }
    [[nodiscard]] const QList<Json> &historyCalls() const { return m_historyCalls; }

    SecretReply answerChatList(const SecretCall &call);
    SecretReply answerHistory(const SecretCall &call);

private:
    QHash<qint64, Json> m_chatLists;
    std::deque<SecretReply> m_chatListScript;
    std::deque<SecretReply> m_historyScript;
    std::function<void()> m_onChatList;
    std::function<void()> m_onHistory;
    int m_chatListDelayMs = 0;
    ChatListSource m_source;
    QList<Json> m_chatListCalls;
    QList<Json> m_historyCalls;
};

} // namespace pm::fake
