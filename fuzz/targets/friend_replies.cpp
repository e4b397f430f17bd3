// SPDX-License-Identifier: GPL-3.0-or-later
// The friend replies through their readers; the first byte picks the reader (and, for the
// blocked list, the status), the rest is the reply. None or a whole list, never a throw but
// the blocked list's own errors.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/FriendsApi.h"
#include "services/api/PmApiClient.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(fuzz::bytes(data + 1, size - 1));
    switch (data[0] % 5) {
    case 0:
        if (const auto requests = api::readFriendRequests(text)) {
            for (const FriendRequest &r : *requests) {
                if (FriendRequest::fromJson(r.toJson()) != r)
                    fuzz::fail("a friend request does not read its own form back", text.toUtf8());
            }
        }
        break;
    case 1: (void)api::readFriendList(text); break;
    case 2: (void)api::readRelationship(text); break;
    case 3:
        if (api::readAddFriendReply(text).ok != PmApiClient::isTrueResponse(text))
            fuzz::fail("ok is not the reply's True", text.toUtf8());
        break;
    default: {
        static const int kStatuses[] = {0, 200, 404, 405, 500};
        const int status = kStatuses[(data[0] / 5) % 5];
        try {
            (void)api::parseBlockedUsersReply(status, (data[0] & 0x80) ? std::nullopt : std::optional(text));
        } catch (const api::BlockedListError &) {
            // the caller's to show
        }
        break;
    }
    }
    return 0;
}
