// SPDX-License-Identifier: GPL-3.0-or-later
// The account look-up replies through their readers, as the session restore, the sign-in and the
// profile caches meet them. The first byte picks the reply: 0 a /auth/uid/42 body (what the
// restore of a saved session reads), 1 a /auth/uids batch body, 2 an opened /auth/query_self
// reply. A reader gives a profile, none, or a std::runtime_error its caller logs; a profile
// written out reads back as the same profile.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"

#include <stdexcept>

using namespace pm;

namespace {

const QString kBase = QStringLiteral("https://chat.example.com");

void roundTrip(const UserProfile &profile)
{
    const auto again = UserProfile::fromJson(profile.toJson(), profile.avatar, profile.avatarVersion);
    if (!again || !(*again == profile))
        fuzz::fail("a profile does not read its own form back", json::dump(profile.toJson()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = fuzz::bytes(data + 1, size - 1).toByteArray();
    try {
        switch (data[0] % 3) {
        case 0:
            if (const auto profile = api::readUidReply(body, kBase, 42, 3)) {
                if (profile->avatarVersion != 3)
                    fuzz::fail("a profile lost its avatar version");
                roundTrip(*profile);
            }
            break;
        case 1: api::readUidsReply(body, kBase, [](qint64, const UserProfile &profile) { roundTrip(profile); }); break;
        default:
            if (const auto object = PmApiClient::decodeJsonMap(QString::fromUtf8(body))) {
                if (const auto profile = api::readSelfReply(*object, kBase, 0))
                    roundTrip(*profile);
            }
            break;
        }
    } catch (const std::runtime_error &) {}
    return 0;
}
