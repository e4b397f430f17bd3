// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// POST /chat/preferences/update: a room's settings as each account last saved them.

#include "FakeServer.h"

#include <QHash>
#include <QList>
#include <QString>

namespace pm::fake {

class ChatPreferences {
public:
    /// The settings of one server, made on first use and gone with the server.
    static ChatPreferences &of(FakeServer &server);

    /// While on, every update is answered "False" and nothing is saved.
    void setRefusing(bool on) { m_refusing = on; }
    /// Each update's settings members as they arrived (room_id first), refused ones too.
    [[nodiscard]] const QList<Json> &updates() const { return m_updates; }
    /// The settings saved for the account's room: the members of every accepted update merged.
    [[nodiscard]] Json saved(qint64 uid, const QString &roomKey) const;

    SecretReply answer(const Account &caller, const Json &inner);

private:
    bool m_refusing = false;
    QList<Json> m_updates;
    QHash<QString, Json> m_saved; // uid + "/" + room key
};

} // namespace pm::fake
