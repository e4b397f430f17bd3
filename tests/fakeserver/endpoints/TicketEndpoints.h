// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QHash>
#include <QString>

#include <deque>
#include <map>
#include <string>

namespace pm::fake {

/// The support desk behind /ticket/*: every account's tickets with their conversations, the staff
/// queue (admin and root only), the unread and pending counts, and the restrictions a test puts
/// on an account. A staff reply files a "ticket.reply" notification for the creator.
struct TicketDesk {
    /// Tickets by id, in the order they were made (ids rise).
    std::map<qint64, Json> tickets;
    qint64 nextId = 1;
    /// Account uid -> the restriction its writes are refused with ("account_muted", ...).
    QHash<qint64, QString> restrictions;
    /// Served instead of the next replies of a path, in order ("/ticket/list" -> ...).
    std::map<std::string, std::deque<SecretReply>> script;
    /// Requests per path.
    std::map<std::string, int> calls;
    /// The request bodies per path, in order (credentials included).
    std::map<std::string, std::vector<Json>> bodies;
    /// Seconds since the epoch the desk dates tickets and messages by.
    double now = 1'767'225'600;
    /// Dates by the wall clock instead (the demo server), still rising with every change.
    bool wallClock = false;
    /// The next time a change is dated by: a second on, or the wall clock's now.
    double advance();

    /// The body of the last request to path, without its credentials; null when none came.
    [[nodiscard]] Json lastBody(const std::string &path) const;
    /// A ticket of the account, as the server would store it; its id.
    static qint64 file(FakeServer &server, qint64 uid, const Json &fields);
    static TicketDesk &of(FakeServer &server);
};

} // namespace pm::fake
