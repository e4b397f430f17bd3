// SPDX-License-Identifier: GPL-3.0-or-later
// The universal search's /user/search and /group/search replies through their readers: whatever
// the server sends, each gives hits, a refusal (ApiErrorException) or a failure
// (std::runtime_error), and what it read reads back as the same hits.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "screens/search/UniversalSearchApi.h"
#include "services/api/ApiError.h"

#include <stdexcept>

using namespace pm;

namespace {

template <typename Read>
auto readOrNone(Read read, const QString &text) -> std::optional<decltype(read(text))>
{
    try {
        return read(text);
    } catch (const ApiErrorException &) {
        return std::nullopt;
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));

    if (const auto users = readOrNone([](const QString &t) { return api::readUserSearchReply(t); }, text)) {
        Json list = Json::array();
        for (const UserSearchHit &u : *users)
            list.push_back(u.toJson());
        const auto again = readOrNone([](const QString &t) { return api::readUserSearchReply(t); },
                                      json::dumpString(list));
        if (!again || *again != *users)
            fuzz::fail("user hits do not read back as themselves", json::dump(list));
    }

    if (const auto page = readOrNone([](const QString &t) { return api::readGroupSearchReply(t); }, text)) {
        const Json written = page->toJson();
        const auto again = readOrNone([](const QString &t) { return api::readGroupSearchReply(t); },
                                      json::dumpString(written));
        if (!again || *again != *page)
            fuzz::fail("a group page does not read back as itself", json::dump(written));
    }
    return 0;
}
