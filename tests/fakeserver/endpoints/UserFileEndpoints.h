// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QHash>

#include <deque>

namespace pm::fake {

/// The uploads /file/get_user_files lists for each account, and the replies a test scripts.
struct UserFiles {
    /// Account uid -> the records the server lists, in its order; none: an empty list.
    QHash<qint64, Json> lists;
    /// Served instead of the next replies, in order (a failure, a reply that is no list).
    std::deque<SecretReply> script;
    /// How many requests arrived.
    int calls = 0;

    static UserFiles &of(FakeServer &server);
};

} // namespace pm::fake
