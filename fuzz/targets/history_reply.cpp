// SPDX-License-Identifier: GPL-3.0-or-later
// The /message/history reply through its reader: a list of messages, never a throw, each one
// with an identity the caches can key it by.
#include "FuzzSupport.h"

#include "services/realtime/MessageHistoryApi.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    for (const ChatMessage &m : api::readMessageHistory(text, 42)) {
        if (m.cacheKey().isEmpty())
            fuzz::fail("a history message has no identity");
    }
    return 0;
}
