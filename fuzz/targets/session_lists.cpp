// SPDX-License-Identifier: GPL-3.0-or-later
// The session list, device list and action replies through their readers: whatever the server
// sends, each answers a value or none (a broken object may throw, which the callers catch), and
// a reply read twice reads the same.
#include "FuzzSupport.h"

#include "services/api/session/AccountSecurityApi.h"

#include <exception>

using namespace pm;

namespace {

template <typename Read>
auto readOnce(Read read, const QString &text) -> std::optional<decltype(read(text))>
{
    try {
        return read(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

template <typename Read>
void readTwice(Read read, const QString &text, const char *what)
{
    if (readOnce(read, text).has_value() != readOnce(read, text).has_value())
        fuzz::fail(what);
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
    readTwice([](const QString &t) { return api::readSessionList(t).has_value(); }, text, "session list");
    readTwice([](const QString &t) { return api::readDeviceList(t).has_value(); }, text, "device list");
    readTwice([](const QString &t) { return api::readActionReply(t); }, text, "action reply");
    const auto first = readOnce([](const QString &t) { return api::readSessionList(t); }, text);
    const auto second = readOnce([](const QString &t) { return api::readSessionList(t); }, text);
    if (first && second && first->has_value() && second->has_value() && (**first).sessions != (**second).sessions)
        fuzz::fail("one session list read two ways");
    return 0;
}
