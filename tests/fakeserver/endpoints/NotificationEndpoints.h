// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

namespace pm::fake {

/// Files an entry in a user's inbox the way the server does for its own events, and returns it
/// in the server form: {"id", "time_stamp", "read_at", "locked", "info": {"event", "title",
/// "content", "sender", "meta"}}. Time stamps are the wall clock's seconds, rising by at
/// least a millisecond per entry. The entry is pushed to the user's signed-in sockets as
/// {"type": "NOTIFICATION.NEW", "notification": entry}.
Json fileNotification(FakeServer &server, qint64 uid, const QString &event, const QString &title,
                      const QString &content, const QString &sender, const Json &meta = Json::object(),
                      bool locked = false);
/// A user's inbox, oldest first; tests may add or change entries.
Json &inboxOf(FakeServer &server, qint64 uid);

} // namespace pm::fake
