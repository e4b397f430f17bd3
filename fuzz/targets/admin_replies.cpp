// SPDX-License-Identifier: GPL-3.0-or-later
// The admin console's replies through their readers: the first byte picks the reader (the
// server settings reply, the forum review queue), the rest is the reply. A settings reply is a
// configuration only with a server name and no error; a queue holds positive numbers, in order.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/admin/AdminApi.h"
#include "services/api/ForumsApi.h"

#include <stdexcept>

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
    const QByteArray body = fuzz::bytes(data + 1, size - 1).toByteArray();
    const QString text = QString::fromUtf8(body);
    if (data[0] % 2 == 0) {
        const std::optional<ServerInfo> info = api::readServerSettingsReply(text);
        if (info) {
            const std::optional<Json> value = json::parse(text.trimmed());
            if (!value || !value->is_object() || !value->contains("server_name") || value->contains("error"))
                fuzz::fail("a settings reply without a server name or with an error was read", body);
        }
        return 0;
    }
    try {
        const QList<ForumReviewRequest> queue = api::readApprovingForumList(text);
        for (qsizetype i = 0; i < queue.size(); ++i) {
            if (queue[i].queueNumber <= 0)
                fuzz::fail("a queue entry without a positive number was read", body);
            if (i > 0 && queue[i - 1].queueNumber > queue[i].queueNumber)
                fuzz::fail("the queue is not in queue order", body);
        }
    } catch (const std::runtime_error &) {
        // The reader's own failures: no reply, a refusal, an unreadable reply.
    }
    return 0;
}
