// SPDX-License-Identifier: GPL-3.0-or-later
#include "EssenceQueryResult.h"

#include "RecordReaders.h"
#include "core/JsonType.h"

namespace pm {

using namespace rec;

std::optional<EssenceQueryResult> EssenceQueryResult::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    // A ReadError from the list check, an entry or the flag ends in the one catch, so a single bad
    // entry rejects the whole result rather than giving a shorter list.
    try {
        const Json *list = get(json, "essence");
        if (!list || !list->is_array())
            fail("essence", "a list");
        EssenceQueryResult result;
        result.mids.reserve(static_cast<qsizetype>(list->size()));
        for (const Json &mid : *list)
            result.mids.append(truncate(mid, "essence"));
        result.enabled = boolean(json, "essence_enabled").value_or(true);
        return result;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

// Writes the two keys that fromJson reads, with the flag always present, so the result can be read
// back.
Json EssenceQueryResult::toJson() const
{
    Json j = Json::object();
    j["essence"] = intList(mids);
    j["essence_enabled"] = enabled;
    return j;
}

} // namespace pm
