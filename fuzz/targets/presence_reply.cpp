// SPDX-License-Identifier: GPL-3.0-or-later
// The /friend/presence reply through its reader: whatever the server sends, the reader answers
// a map or none and never throws; a reply read twice reads the same.
#include "FuzzSupport.h"

#include "services/realtime/PresenceQuery.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<api::PresenceMap> first = api::readPresenceReply(text);
    if (first != api::readPresenceReply(text))
        fuzz::fail("one reply read two ways");
    return 0;
}
