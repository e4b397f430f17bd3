// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

namespace pm::fake {

/// What /message/read_receipt answers for this room and mid; an absent entry answers
/// success false.
void setReadReceipt(FakeServer &server, const QString &roomKey, qint64 mid, const Json &receipt);

} // namespace pm::fake
