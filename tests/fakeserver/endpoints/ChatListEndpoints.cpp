// SPDX-License-Identifier: GPL-3.0-or-later
// POST /chat/list: the caller's chat list (see ChatRooms).
#include "FakeServer.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/SyncRooms.h"

#include <algorithm>
#include <memory>

namespace pm::fake {

// The instance sits on the heap behind a shared pointer, so the returned reference stays valid
// when the map grows, up to the server's destruction.
ChatRooms &ChatRooms::of(FakeServer &server)
{
    static QHash<const FakeServer *, std::shared_ptr<ChatRooms>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<ChatRooms>());
        const FakeServer *key = &server;
        // Without this removal a later server allocated at the same address would inherit the old
        // lists and scripts.
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

Json ChatRooms::directEntry(qint64 peerUid, const QString &name, qint64 unread)
{
    return {{"room_id", "U" + std::to_string(peerUid)},
            {"room_type", "direct"},
            {"partner_uid", peerUid},
            {"username", name.toStdString()},
            {"avatar", nullptr},
            {"is_friend", true},
            {"unread_count", unread}};
}

// A group shares the partner_uid field with direct rooms by negation: gid 7 gives room_id "G7" and
// partner_uid -7.
Json ChatRooms::groupEntry(qint64 gid, const QString &name, qint64 unread)
{
    return {{"room_id", "G" + std::to_string(gid)},
            {"room_type", "group"},
            {"partner_uid", -gid},
            {"username", name.toStdString()},
            {"unread_count", unread}};
}

SecretReply ChatRooms::answerChatList(const SecretCall &call)
{
    // Recorded first, so scripted and refused calls count too.
    m_chatListCalls.append(call.inner);
    // Runs before the script queue is read, so a reply queued from the callback already answers
    // this call.
    if (m_onChatList)
        m_onChatList();
    SecretReply reply;
    // A scripted reply is used up by one call and skips authentication.
    if (!m_chatListScript.empty()) {
        reply = std::move(m_chatListScript.front());
        m_chatListScript.pop_front();
    } else {
        const Caller caller = call.server.authenticate(call.inner);
        if (caller.refusal)
            return *caller.refusal;
        const Json stored = m_chatLists.value(caller.account->uid, Json::array());
        reply = SecretReply::json(m_source ? m_source(caller.account->uid, stored) : stored);
    }
    // The longer delay wins: a scripted 200 ms against a general 50 ms waits 200 ms.
    reply.delayMs = std::max(reply.delayMs, m_chatListDelayMs);
    return reply;
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(chatList)
{
    using namespace pm::fake;
    server.secretRoute(QStringLiteral("/chat/list"),
                       [](const SecretCall &call) { return ChatRooms::of(call.server).answerChatList(call); });
}
