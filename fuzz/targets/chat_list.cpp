// SPDX-License-Identifier: GPL-3.0-or-later
// The /chat/list reply through its reader: none or a list of entries, never a throw, and no
// entry whose room key is not one of ours.
#include "FuzzSupport.h"

#include "services/realtime/ChatListApi.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const auto entries = api::readChatList(text);
    if (!entries)
        return 0;
    for (const ChatListEntry &e : *entries) {
        if (!isValidRoomKey(e.roomId))
            fuzz::fail("a chat-list entry kept a room key that is not ours", e.roomId.toUtf8());
    }
    return 0;
}
