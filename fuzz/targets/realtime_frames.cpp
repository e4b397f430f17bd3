// SPDX-License-Identifier: GPL-3.0-or-later
// Inbound realtime frames as the server hands them over, through the socket's own inbound path
// (ChatWsService::receiveFrame): the flat scan and the full parse of the frame, strict base64,
// AES-CBC padding, UTF-8, the packet's JSON and the type rules. Every input is also sealed as a
// packet under the session key, so the decrypted side is fuzzed as deeply as the frame side.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/EnvelopeCrypto.h"
#include "services/realtime/ChatWsService.h"
#include "services/realtime/RealtimeFrames.h"

using namespace pm;

namespace {

const QByteArray kKey(kAesKeyBytes, '\x6b');
const QByteArray kIv(kAesIvBytes, '\x1d');
constexpr qint64 kUid = 4242;

QList<ChatWsPacket> s_emitted;

// What the stream carries is always a typed packet with object data.
void checkEmitted()
{
    for (const ChatWsPacket &p : s_emitted) {
        if (p.type.isEmpty() && p.data.is_null())
            fuzz::fail("an empty packet reached the stream");
        if (!p.data.is_object())
            fuzz::fail("a packet's data is no object", json::dump(p.data));
        const bool carried = p.type == QLatin1String("MESSAGE.NEW") || p.type == QLatin1String("MESSAGE.RECALLED")
            || p.type == QLatin1String("NOTIFICATION.NEW");
        if (!carried && json::string(p.data, "type") != p.type)
            fuzz::fail("a whole packet lost its type", json::dump(p.data));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    auto &socket = ChatWsService::instance();
    socket.useReplaySession(kKey, kUid);
    QObject::connect(&socket, &ChatWsService::packetReceived, [](const ChatWsPacket &p) { s_emitted.append(p); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    auto &socket = ChatWsService::instance();

    // The input as a frame off the wire.
    s_emitted.clear();
    socket.receiveFrame(input);
    checkEmitted();
    const std::optional<QByteArray> opened = realtime::openFrame(input, kKey);
    if (opened && !QByteArrayView(*opened).isValidUtf8())
        fuzz::fail("a frame opened to bytes that are not UTF-8");
    (void)realtime::plainRoleOf(input);

    // The input as a packet sealed under the session key: it opens to itself or not at all,
    // and what reaches the stream is what the type rules make of it.
    const QByteArray frame = realtime::sealFrame(input, kKey, kIv);
    const std::optional<QByteArray> back = realtime::openFrame(frame, kKey);
    if (back.has_value() != input.isValidUtf8())
        fuzz::fail("a sealed packet of valid UTF-8 did not open, or one of invalid UTF-8 did");
    if (back && *back != input)
        fuzz::fail("a sealed packet opened to another text");
    s_emitted.clear();
    socket.receiveFrame(frame);
    checkEmitted();
    std::optional<Json> packet = back ? json::parse(QByteArrayView(*back)) : std::nullopt;
    const bool forStream = packet && packet->is_object()
        && realtime::roleOf(*packet) == realtime::PacketRole::forStream;
    const std::optional<ChatWsPacket> expected = forStream ? realtime::streamPacketOf(*packet) : std::nullopt;
    if (s_emitted.size() != (expected ? 1 : 0))
        fuzz::fail("a sealed packet reached the stream a wrong number of times", input.toByteArray());
    if (expected && !(s_emitted.front() == *expected))
        fuzz::fail("a sealed packet reached the stream changed", input.toByteArray());
    return 0;
}
