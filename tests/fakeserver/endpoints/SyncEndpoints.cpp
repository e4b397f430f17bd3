// SPDX-License-Identifier: GPL-3.0-or-later
// POST /message/sync: a room's messages by sequence number (see SyncRooms).
#include "FakeServer.h"
#include "endpoints/SyncRooms.h"

PM_FAKE_ENDPOINTS(sync)
{
    using namespace pm::fake;
    server.secretRoute(QStringLiteral("/message/sync"),
                       [](const SecretCall &call) { return SyncRooms::of(call.server).answer(call); });
}
