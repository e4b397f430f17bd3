// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

namespace pm::fake {

/// Makes two users friends at once, without a request.
void makeFriends(FakeServer &server, qint64 a, qint64 b);
/// The friends of a user, in the order they became friends.
[[nodiscard]] QList<qint64> friendsOf(FakeServer &server, qint64 uid);
/// Whether blocker has blocked target.
[[nodiscard]] bool hasBlocked(FakeServer &server, qint64 blocker, qint64 target);

} // namespace pm::fake
