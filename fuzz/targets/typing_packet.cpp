// SPDX-License-Identifier: GPL-3.0-or-later
// Peers' typing packets through the chat screen's typing table: one packet, or an array of them
// in order. Whatever they hold, nothing escapes, the user's own uid is never listed, each peer
// and scope is listed once, only uploads carry a progress, and the sweep empties the table.
#include "FuzzSupport.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "screens/chat/RemoteTyping.h"
#include "services/realtime/ChatWsPacket.h"

#include <QSet>

using namespace pm;

namespace {

const QString kRoom = QStringLiteral("G7");
constexpr qint64 kOwnUid = 42;

RemoteTyping *g_table = nullptr;

ChatWsPacket packetOf(const Json &data)
{
    const std::optional<QString> type = json::string(data, "type");
    return {type.value_or(QStringLiteral("typing.start")), data};
}

void check(const RemoteTyping &table, qint64 now)
{
    QSet<QString> keys;
    for (const RemoteTypingState &e : table.entries()) {
        if (e.uid == kOwnUid)
            fuzz::fail("the user's own typing was listed");
        if (keys.contains(e.key()))
            fuzz::fail("one peer and scope listed twice", e.key().toUtf8());
        keys.insert(e.key());
        if (e.progress && e.scope != QLatin1String("uploading"))
            fuzz::fail("a progress kept for a scope that is no upload", e.scope.toUtf8());
        if (e.receivedAtMs != now)
            fuzz::fail("an entry received at another time");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    g_table = new RemoteTyping();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> input = json::parse(fuzz::bytes(data, size));
    if (!input)
        return 0;
    RemoteTyping &table = *g_table;
    table.clear(false);
    const qint64 now = nowMs();
    const auto feed = [&](const Json &packet) {
        const int before = table.typingVersion();
        const QList<RemoteTypingState> entries = table.entries();
        table.onTypingPacket(packetOf(packet), kRoom, kOwnUid, now);
        if (table.entries() != entries && table.typingVersion() != before + 1)
            fuzz::fail("the table changed without one raise of its version");
        if (table.typingVersion() < before || table.typingVersion() > before + 1)
            fuzz::fail("one packet moved the version by more than one");
        check(table, now);
    };
    if (input->is_array()) {
        for (const Json &packet : *input)
            feed(packet);
    } else {
        feed(*input);
    }
    table.sweep(now + RemoteTyping::kStaleAfterMs + 1);
    if (!table.entries().isEmpty())
        fuzz::fail("the sweep left stale entries");
    return 0;
}
