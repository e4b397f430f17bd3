// SPDX-License-Identifier: GPL-3.0-or-later
// The /group/members reply through its readers: none or an object, never a throw; a reading
// names only positive uids, never an empty name, and an enter hint without outer blanks.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/realtime/GroupMembersApi.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<Json> reply = api::readGroupMembersReply(text);
    if (!reply)
        return 0;
    if (!reply->is_object())
        fuzz::fail("a group members reply is not an object", QByteArray::fromStdString(reply->dump()));
    const std::optional<api::GroupMembersReading> reading = api::readGroupMembers(*reply);
    if (!reading)
        return 0;
    if (reading->enterHint != reading->enterHint.trimmed())
        fuzz::fail("an enter hint kept its outer blanks", reading->enterHint.toUtf8());
    for (const api::GroupMemberRow &m : reading->members) {
        if (m.uid <= 0)
            fuzz::fail("a member without a positive uid was kept", QByteArray::number(m.uid));
        if (m.name.trimmed().isEmpty())
            fuzz::fail("a member was kept without a name", QByteArray::number(m.uid));
    }
    return 0;
}
