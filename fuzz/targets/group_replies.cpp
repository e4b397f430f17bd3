// SPDX-License-Identifier: GPL-3.0-or-later
// The group replies through their readers; the first byte picks the reader, the rest is the
// reply. A reader gives a whole record, none, or (where it may) a std::exception its caller
// logs: never a half-read record.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/GroupsApi.h"

#include <exception>

using namespace pm;

// libFuzzer calls this once, before the first input, so the application set up here is shared by
// every input of the run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no reader to pick, and size - 1 would wrap round to a huge
    // length.
    if (size == 0)
        return 0;
    const QByteArray body = fuzz::bytes(data + 1, size - 1).toByteArray();
    // Always holds a value here, so the dereference in case 4 is valid. Bytes that are not UTF-8
    // become replacement characters; only the readers given body see them raw.
    const std::optional<QString> text = QString::fromUtf8(body);
    try {
        switch (data[0] % 6) {
        case 0:
            if (const std::optional<GroupPreview> p = api::readGroupPreview(text)) {
                // p holds a value, so a second reading that came back empty would count as a
                // difference too.
                if (GroupPreview::fromJson(p->toJson()) != p)
                    fuzz::fail("a group preview does not read its own form back",
                               QByteArray::fromStdString(p->toJson().dump()));
            }
            break;
        case 1: (void)api::readCreatedGroupId(text); break;
        case 2:
            for (const Json &request : api::readJoinRequests(text)) {
                if (!request.is_object())
                    fuzz::fail("a join request is not a map");
            }
            break;
        case 3:
            // The top bit of the same byte picks the content type: 3 gives an empty one, 129 (also
            // remainder 3) the latin1 one.
            for (const Json &group : api::readGroupSearch(body, data[0] & 0x80 ? "text/json; charset=latin1" : "")) {
                if (!group.is_object() || group.size() != 8 || !group.at("members").is_array())
                    fuzz::fail("a search row is not the eight named keys", QByteArray::fromStdString(group.dump()));
            }
            break;
        case 4:
            if (const std::optional<Json> reply = api::readGroupMembersReply(*text)) {
                if (const auto reading = api::readGroupMembers(*reply)) {
                    for (const api::GroupMemberRow &m : reading->members) {
                        if (m.uid <= 0 || m.name.isEmpty())
                            fuzz::fail("a member row without a uid or a name", QByteArray::number(m.uid));
                    }
                }
            }
            break;
        default: {
            const std::optional<Json> value = json::parse(QByteArrayView(body));
            // The nullable reader's "no answer" counts as false, which is what the plain reader
            // must give for such a value.
            if (value && parseGroupFlag(*value) != parseGroupFlagOrNull(*value).value_or(false))
                fuzz::fail("the two flag readers disagree", body);
            if (value)
                (void)groupRoleRank(*value);
            break;
        }
        }
    } catch (const std::exception &) {
        // a broken map reply: the caller logs it
    }
    // Also reached after a caught exception, so a throwing reader passes; a type not derived from
    // std::exception would escape and end the run.
    return 0;
}
