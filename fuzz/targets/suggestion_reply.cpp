// SPDX-License-Identifier: GPL-3.0-or-later
// A search engine's suggestion reply through its reader: whatever the engine sends, the reader
// answers completions or none and never throws; completions are trimmed and never empty, and a
// reply read twice reads the same.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/browser/SuggestionReply.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<QStringList> first = parseSuggestionReply(text);
    if (first != parseSuggestionReply(text))
        fuzz::fail("one reply read two ways");
    if (!first)
        return 0;
    Json again = Json::object();
    again["s"] = Json::array();
    for (const QString &item : *first) {
        if (item.isEmpty() || item != item.trimmed())
            fuzz::fail("a completion not trimmed", item.toUtf8());
        again["s"].push_back(json::toStd(item));
    }
    if (parseSuggestionReply(json::dumpString(again)) != first)
        fuzz::fail("completions do not read back", json::dump(again));
    return 0;
}
