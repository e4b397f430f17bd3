// SPDX-License-Identifier: GPL-3.0-or-later
// The /message/sync reply as the server hands it back, through the reader the sync uses. A
// rejection or a malformed member is a thrown std::exception the sync logs; anything else
// escaping, or a reply that breaks what the sync relies on, is a finding.
#include "FuzzSupport.h"

#include "services/store/MessageSyncApi.h"

#include <exception>

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    SyncRequest request;
    request.uid = 42;
    request.roomId = QStringLiteral("G7");
    request.lastSeq = 10;
    try {
        const SyncReply reply = api::readSyncReply(text, request);
        for (qint64 seq : reply.unreadableSeqs) {
            if (seq <= 0)
                fuzz::fail("an unreadable item counted a number that is no sequence");
        }
        for (const ChatMessage &m : reply.messages) {
            if (m.cacheKey().isEmpty())
                fuzz::fail("a synced message has no identity");
        }
    } catch (const std::exception &) {
        // rejected or malformed: the sync logs it and retries
    }
    return 0;
}
