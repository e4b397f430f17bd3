// SPDX-License-Identifier: GPL-3.0-or-later
// POST /message/history: a room's messages before a mid, newest first (see ChatRooms).
#include "FakeServer.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/SyncRooms.h"

#include <algorithm>

namespace pm::fake {

namespace {

// A missing key and a value of another type both give the fallback, so the text "5" is not read as
// 5.
qint64 integerOr(const Json &object, const char *key, qint64 fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<qint64>() : fallback;
}

} // namespace

SecretReply ChatRooms::answerHistory(const SecretCall &call)
{
    // Recorded before anything can refuse the call, so refused and scripted calls are in the list
    // too.
    m_historyCalls.append(call.inner);
    if (m_onHistory)
        m_onHistory();
    // Scripted replies go out one per call, in order and without authentication; once they are
    // used up, the stored rooms answer.
    if (!m_historyScript.empty()) {
        SecretReply reply = std::move(m_historyScript.front());
        m_historyScript.pop_front();
        return reply;
    }
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal)
        return *caller.refusal;
    const qint64 groupId = integerOr(call.inner, "group_id", 0);
    const qint64 targetUid = integerOr(call.inner, "target_uid", 0);
    if (groupId <= 0 && targetUid <= 0)
        return SecretReply::json({{"error", "no target"}});
    // The group wins when both targets are given.
    const QString room = groupId > 0 ? QStringLiteral("G%1").arg(groupId) : QStringLiteral("U%1").arg(targetUid);
    const qint64 beforeMid = integerOr(call.inner, "before_mid", 0);
    // A limit of 0 or less becomes 1, and one that is too large becomes a full page.
    const qint64 limit = std::clamp<qint64>(integerOr(call.inner, "limit", kMaxHistoryPage), 1, kMaxHistoryPage);

    Json page = Json::array();
    const SyncRooms &rooms = SyncRooms::of(call.server);
    const auto &messages = rooms.room(rooms.resolve(room, caller.account->uid)).messages;
    // Skipped messages do not count towards the limit: with mids 1 to 5 stored in that order,
    // before_mid 4 and limit 2 give 3, then 2.
    for (auto it = messages.rbegin(); it != messages.rend() && static_cast<qint64>(page.size()) < limit; ++it) {
        const Json &message = it->second;
        const auto mid = message.find("mid");
        const bool hasMid = mid != message.end() && mid->is_number_integer();
        // A message without a mid cannot be placed before another, so it is served only when no
        // before_mid is given.
        if (beforeMid > 0 && (!hasMid || mid->get<qint64>() >= beforeMid))
            continue;
        page.push_back(message);
    }
    return SecretReply::json(page);
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(history)
{
    using namespace pm::fake;
    server.secretRoute(QStringLiteral("/message/history"),
                       [](const SecretCall &call) { return ChatRooms::of(call.server).answerHistory(call); });
}
