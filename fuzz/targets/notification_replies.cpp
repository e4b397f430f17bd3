// SPDX-License-Identifier: GPL-3.0-or-later
// The /notification/ replies through their readers; the first byte picks the reader. A list is
// whole (one entry per element of the reply) or none, never a throw.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/NotificationsApi.h"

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
    switch (data[0] % 3) {
    case 0:
        if (const auto list = api::readNotificationList(text, QStringLiteral("queryAllNotifications"))) {
            const std::optional<Json> value = json::parse(text);
            if (!value || !value->is_array() || value->size() != static_cast<size_t>(list->size()))
                fuzz::fail("a notification list is not one entry per element", text.toUtf8());
        }
        break;
    case 1: (void)api::readUnreadCount(text); break;
    default: (void)api::readMarkRead(text); break;
    }
    return 0;
}
