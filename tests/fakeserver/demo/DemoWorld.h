// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The world of `pellmar_fake_server --demo`: a signed-in user meets friends, chats with a history,
// groups, forums, stickers, an inbox, a ticket and the admin console. Everything is put in through
// the endpoints' own tables and helpers, so it is served exactly as what clients make.

#include "FakeServer.h"

#include <QList>
#include <QString>

namespace pm::fake::demo {

inline constexpr auto kServerName = "Demo server";
/// The account the demo signs in with; it is the server's root, so the admin console works.
inline constexpr auto kDemoUser = "demo";

struct DemoAccount {
    QString user;
    qint64 uid = 0;
    QString password;
    QString role;
};

/// Makes the server the demo server, after start(): its name, the wall clock everywhere, chat
/// lists worked out from the rooms (groups and unread counts included), the accounts' pictures and
/// the friends' replies. Files uploaded during a run are kept below filesFolder (none: not kept).
void install(FakeServer &server, const QString &filesFolder = {});

/// Seeds the world once: a state that holds it already is kept as it is. The demo accounts, the
/// demo user first.
QList<DemoAccount> seed(FakeServer &server);

/// The parts of the world held outside the state's tables go into its "demo_world" table (before
/// a save) and come back from it (after a restore).
void store(FakeServer &server);
void reload(FakeServer &server);

/// The friends' answers, in turn.
[[nodiscard]] const QStringList &friendReplies();

} // namespace pm::fake::demo
