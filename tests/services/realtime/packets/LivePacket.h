// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"
#include "endpoints/SyncRooms.h"

#include <string>

namespace pm::test {

/// The MESSAGE.NEW packet the server pushes for a message of its history.
inline Json livePacketOf(const fake::SyncRooms &rooms, const QString &room, qint64 seq)
{
    const Json stored = *rooms.message(room, seq);
    Json live{{"event", "message.plain"},
              {"mid", stored["mid"]},
              {"sender", "U" + std::to_string(stored["sender_uid"].get<qint64>())},
              {"room_seq", seq},
              {"content", stored["content"]},
              {"title", std::to_string(stored["send_time"].get<qint64>())}};
    return Json{{"type", "MESSAGE.NEW"}, {"message", live}};
}

} // namespace pm::test
