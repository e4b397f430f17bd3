// SPDX-License-Identifier: GPL-3.0-or-later
// The replies of /message/send, the recalls, the pinned list, the essence query and the merged
// forward, each through its reader: none of them throws, and what they answer holds together
// (a sent message never carries a refusal, a refusal always has its code, an essence list
// reads its own form back, a merged forward with an "error" is never a success).
#include "FuzzSupport.h"

#include "core/Json.h"
#include "models/RecordReaders.h"
#include "services/realtime/MessageActionsApi.h"
#include "services/realtime/MessageSendApi.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));

    const api::SendResult send = api::readSendReply(text);
    switch (send.outcome) {
    case api::SendResult::Outcome::sent:
        if (!send.reply || !send.error.isEmpty() || rec::get(*send.reply, "error"))
            fuzz::fail("a sent reply carries a refusal");
        if (send.mid && *send.mid <= 0)
            fuzz::fail("a sent reply kept a mid that is no server id");
        if (api::accountRestrictionError(*send.reply))
            fuzz::fail("a sent reply reads as an account restriction");
        break;
    case api::SendResult::Outcome::refused:
        if (!send.reply || send.error.isEmpty() || send.mid)
            fuzz::fail("a refusal without its code, or with a mid");
        if (const auto code = api::accountRestrictionError(*send.reply); code && *code != send.error)
            fuzz::fail("the restriction is not the refusal's code", code->toUtf8());
        break;
    case api::SendResult::Outcome::noReply:
        if (send.reply)
            fuzz::fail("no reply, yet a reply object");
        break;
    }

    if (const std::optional<Json> recalled = api::readRecallReply(text)) {
        if (!recalled->is_object())
            fuzz::fail("a recalled message that is not an object");
        if (const std::optional<qint64> at = api::recallDeletedAtMs(*recalled); at && std::abs(*at) > kMaxTimeMs)
            fuzz::fail("a recall time out of range");
        (void)api::recallDeletedBy(*recalled);
    }

    (void)api::readPinnedMessages(text);

    if (const std::optional<EssenceQueryResult> essence = api::readEssenceReply(text)) {
        if (EssenceQueryResult::fromJson(essence->toJson()) != essence)
            fuzz::fail("an essence list does not read its own form back", json::dump(essence->toJson()));
    }

    if (const std::optional<Json> forwarded = api::readRedirectReply(text)) {
        if (!forwarded->is_object() || rec::get(*forwarded, "error"))
            fuzz::fail("a refused merged forward reads as sent");
    }
    return 0;
}
