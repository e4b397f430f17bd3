// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealtimeFrames.h"

#include "core/Json.h"
#include "services/api/EnvelopeCodec.h"

#include <algorithm>
#include <string>

namespace pm::realtime {

namespace {

// Builds and reads the realtime socket's texts and decides its timing, holding no state between
// calls. Outgoing packets are built as Json by the packet functions, and sealFrame encrypts a
// packet's text into a frame. Inbound text goes through openFrame; once parsed, roleOf sorts the
// packet and streamPacketOf shapes those meant for the stream. plainRoleOf is the narrower path
// for text that did not open. The last two functions work purely on numbers the caller measures.
const std::string kSignInAnswer = "AUTH.LOGIN_SUCCEEDED";
const std::string kPong = "PONG";

std::string utf8(const QString &text) { return text.toStdString(); }

// A QByteArrayView over a std::string the caller keeps alive.
QByteArrayView viewOf(const std::string &s) { return {s.data(), qsizetype(s.size())}; }

} // namespace

QByteArray keyExchangeText(QByteArrayView sessionKey, const RsaPublicKey &serverKey)
{
    Json packet = Json::object();
    packet["type"] = "REQ.UPDATE_AES_KEY";
    // The encrypted key is raw bytes, which JSON text cannot carry, so it travels as Base64.
    packet["aes_key"] = base64Encode(rsaOaepEncrypt(sessionKey, serverKey)).toStdString();
    return json::dump(packet);
}

Json signInPacket(const std::optional<QString> &token, qint64 uid, const QString &password)
{
    Json packet = Json::object();
    packet["type"] = "AUTH.LOGIN";
    // The two forms exclude each other: with a token, neither uid nor password is put in the
    // packet.
    if (token) {
        packet["token"] = utf8(*token);
    } else {
        packet["uid"] = uid;
        packet["password"] = utf8(password);
    }
    return packet;
}

QByteArray sealFrame(QByteArrayView packetText, QByteArrayView key, QByteArrayView iv)
{
    const QByteArray content = base64Encode(aesCbcEncrypt(packetText, key, iv));
    const QByteArray ivText = base64Encode(iv);
    // Base64 needs no escaping, so the frame is written directly.
    QByteArray frame;
    // The fixed parts take 7 + 13 + 2 = 22 bytes, so 24 extra is enough to append without growing
    // the buffer again.
    frame.reserve(content.size() + ivText.size() + 24);
    frame += "{\"iv\":\"";
    frame += ivText;
    frame += "\",\"content\":\"";
    frame += content;
    frame += "\"}";
    return frame;
}

std::optional<QByteArray> openFrame(QByteArrayView frameText, QByteArrayView key)
{
    if (key.size() != kAesKeyBytes)
        return std::nullopt;
    std::optional<QByteArrayView> iv;
    std::optional<QByteArrayView> content;
    // Declared out here because iv and content may view these strings after the else block has
    // ended.
    std::string ivText;
    std::string contentText;
    // The scan of a flat frame is tried first; whatever it does not accept gets a full JSON parse.
    if (const auto parts = envelope::scanFlatReply(frameText)) {
        iv = parts->iv;
        content = parts->content;
    } else {
        const std::optional<Json> parsed = json::parse(frameText);
        if (!parsed || !parsed->is_object())
            return std::nullopt;
        const Json *ivMember = json::member(*parsed, "iv");
        const Json *contentMember = json::member(*parsed, "content");
        if (!ivMember || !ivMember->is_string() || !contentMember || !contentMember->is_string())
            return std::nullopt;
        ivText = ivMember->get<std::string>();
        contentText = contentMember->get<std::string>();
        iv = viewOf(ivText);
        content = viewOf(contentText);
    }
    // The parsed branch has set both by now, so this covers the scan branch.
    if (!iv || !content)
        return std::nullopt;
    try {
        const QByteArray ivBytes = base64Decode(*iv);
        if (ivBytes.size() != kAesIvBytes)
            return std::nullopt;
        QByteArray plain = aesCbcDecrypt(base64Decode(*content), key, ivBytes);
        // Decryption may yield bytes that are no text, and callers are promised valid UTF-8.
        if (!QByteArrayView(plain).isValidUtf8())
            return std::nullopt;
        return plain;
    } catch (const CryptoError &) {
        return std::nullopt;
    }
}

PacketRole roleOf(const Json &packet)
{
    const Json *type = json::member(packet, "type");
    if (!type || !type->is_string())
        return PacketRole::untyped;
    // The comparison is exact and case-sensitive, so "pong" counts as forStream.
    const auto &text = type->get_ref<const std::string &>();
    if (text == kSignInAnswer)
        return PacketRole::signInAnswer;
    if (text == kPong)
        return PacketRole::pong;
    return PacketRole::forStream;
}

std::optional<ChatWsPacket> streamPacketOf(Json packet)
{
    const Json *type = json::member(packet, "type");
    if (!type || !type->is_string())
        return std::nullopt;
    const auto &text = type->get_ref<const std::string &>();
    const char *carried = nullptr;
    if (text == "NOTIFICATION.NEW")
        carried = "notification";
    else if (text == "MESSAGE.NEW" || text == "MESSAGE.RECALLED")
        carried = "message";
    ChatWsPacket out;
    // text refers into packet, so it must be copied out before packet is moved from below.
    out.type = QString::fromStdString(text);
    if (!carried) {
        out.data = std::move(packet);
        return out;
    }
    const auto member = packet.find(carried);
    if (member == packet.end() || !member->is_object())
        return std::nullopt;
    // Only the inner object goes on: {"type":"MESSAGE.NEW","message":{...}} gives that type with
    // the message object as data, and the wrapper's other members are dropped.
    out.data = std::move(*member);
    return out;
}

PacketRole plainRoleOf(QByteArrayView text)
{
    const std::optional<Json> parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return PacketRole::untyped;
    const PacketRole role = roleOf(*parsed);
    // A plain PONG keeps its role, while a plain MESSAGE.NEW becomes untyped and so is not taken
    // for a stream packet.
    return role == PacketRole::forStream ? PacketRole::untyped : role;
}

QString directRoomKey(const QString &peerUid) { return QStringLiteral("U") + peerUid; }

// The letter keeps the two kinds of room apart: peer 42 is "U42", group 42 is "G42".
QString groupRoomKey(qint64 gid) { return QStringLiteral("G") + QString::number(gid); }

Json textMessagePacket(const QString &roomKey, const QString &text, const std::optional<QString> &clientId,
                       qint64 quote)
{
    Json packet = Json::object();
    packet["type"] = "message.plain";
    Json content = Json::object();
    content["plain"] = utf8(text);
    content["send_to"] = utf8(roomKey);
    content["quote"] = quote;
    packet["content"] = std::move(content);
    // client_mid sits beside content, not inside it, and is left out when the caller has no id.
    if (clientId)
        packet["client_mid"] = utf8(*clientId);
    return packet;
}

Json fileMessagePacket(const QString &roomKey, const QString &fileHash, const QString &clientId,
                       std::optional<qint64> durationMs, qint64 quote)
{
    Json packet = Json::object();
    packet["type"] = "message.file";
    Json content = Json::object();
    content["send_to"] = utf8(roomKey);
    content["quote"] = quote;
    content["file_hashes"] = utf8(fileHash);
    // A known duration of 0 is still sent; only an unknown one is left out.
    if (durationMs)
        content["duration_ms"] = *durationMs;
    packet["content"] = std::move(content);
    packet["client_mid"] = utf8(clientId);
    return packet;
}

Json readPacket(const QString &roomKey, qint64 lastMid)
{
    Json packet = Json::object();
    packet["type"] = "message.read";
    packet["room_id"] = utf8(roomKey);
    packet["last_mid"] = lastMid;
    return packet;
}

Json typingPacket(const QString &roomKey, bool started, const QString &scope, std::optional<double> progress,
                  qint64 nowMs)
{
    Json packet = Json::object();
    packet["type"] = started ? "typing.start" : "typing.stop";
    packet["room_id"] = utf8(roomKey);
    packet["scope"] = utf8(scope);
    packet["ts"] = nowMs;
    // NaN compares false both ways; it is no progress at all.
    if (progress && scope == QLatin1String("uploading") && *progress == *progress)
        packet["progress"] = std::clamp(*progress, 0.0, 1.0);
    return packet;
}

Json pingPacket()
{
    Json packet = Json::object();
    packet["type"] = "PING";
    return packet;
}

ChatWsPingAction pingActionFor(qint64 silenceMs, bool answered)
{
    // Exactly 110000 ms still sends a ping. Beyond that, silence counts as a dead connection only
    // if the server has answered a ping here before; otherwise it may simply not answer pings.
    if (silenceMs <= kDeadSilenceMs)
        return ChatWsPingAction::send;
    return answered ? ChatWsPingAction::reconnect : ChatWsPingAction::passive;
}

qint64 reconnectDelayMs(int attempt, int jitterMs)
{
    // 500 ms doubled 6 times already passes the bound; larger shifts would overflow.
    const int doublings = std::clamp(attempt - 1, 0, 16);
    // Attempts 1, 2 and 6 give 500, 1000 and 16000 ms; attempt 7 would give 32000 and is cut to
    // 30000. An attempt of 0 or less counts as the first.
    const qint64 base = std::clamp<qint64>(500LL << doublings, 500, 30'000);
    // Clamped again after the jitter: 30000 + 99 stays 30000, while 500 - 100 gives 400.
    return std::clamp<qint64>(base + jitterMs, 100, 30'000);
}

} // namespace pm::realtime
