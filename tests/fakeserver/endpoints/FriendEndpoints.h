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

/// The addressee accepts a pending request as deal_ship "allow" does (friends, direct rooms, the
/// requester's notification); false when there was no such request.
bool acceptFriendRequest(FakeServer &server, qint64 from, qint64 to);
/// Files a pending request as add_friend would, without its notification.
void fileFriendRequest(FakeServer &server, qint64 from, qint64 to, const QString &message, double requestAt);
/// Test switches: /friend/relationship answers {"success": false}; /friend/blocked answers with
/// this HTTP status (0: as usual); each reply of these paths comes this much later.
void refuseRelationship(FakeServer &server, bool on);
/// /friend/list answers a text that is no list.
void refuseFriendList(FakeServer &server, bool on);
void setBlockedListStatus(FakeServer &server, int status);
void delayFriendReplies(FakeServer &server, int ms);

/// The /friend/presence entry of a user (setPresence), and the user's friends hear it over their
/// sockets as "presence.update".
void announcePresence(FakeServer &server, qint64 uid, const QString &status);
/// From now on a socket sign-in announces its user online, the close of its last one offline.
void followSocketPresence(FakeServer &server);

} // namespace pm::fake
