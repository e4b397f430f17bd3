// SPDX-License-Identifier: GPL-3.0-or-later
// The /group/group_info/<gid> reply body through its reader: a body that is no JSON throws a
// std::exception the caller logs; a reading is empty or one map with the eight named keys.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/realtime/GroupInfo.h"

#include <exception>

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    try {
        const QList<Json> info = api::readGroupInfo(body);
        if (info.size() > 1)
            fuzz::fail("a group-info reading holds more than one group");
        for (const Json &group : info) {
            if (!group.is_object() || group.size() != 8)
                fuzz::fail("a group-info reading is not the eight named keys", QByteArray::fromStdString(group.dump()));
        }
    } catch (const std::exception &) {
        // not JSON: the caller logs it
    }
    return 0;
}
