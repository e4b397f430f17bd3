// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonType.h"

#include <QMetaType>
#include <QString>

namespace pm {

/// One inbound packet of the realtime socket as its listeners get it: the packet's type and its
/// data (the "message" or "notification" member for the types that carry one, else the whole
/// packet, "type" included).
struct ChatWsPacket {
    QString type;
    Json data;

    bool operator==(const ChatWsPacket &) const = default;
};

} // namespace pm

Q_DECLARE_METATYPE(pm::ChatWsPacket)
