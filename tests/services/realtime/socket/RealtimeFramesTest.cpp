// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/realtime/RealtimeFrames.h"
#include "FakeCrypto.h"
#include "core/Json.h"
#include "services/api/EnvelopeCrypto.h"

#include <gtest/gtest.h>

using namespace pm;
using namespace pm::realtime;

namespace {

// AES-256 takes a 32-byte key and CBC a 16-byte IV. Fixed values make each sealed frame the same
// on every run.
const QByteArray kKey = QByteArray(32, '\x11');
const QByteArray kIv = QByteArray(16, '\x22');

QByteArray text(const Json &value) { return json::dump(value); }

// The parse result is dereferenced unchecked, so this is only for text known to be valid JSON.
Json parsed(QByteArrayView bytes) { return *json::parse(bytes); }

// A frame built by hand, so a fault in sealFrame cannot hide one in openFrame.
QByteArray handFrame(const QByteArray &iv, const QByteArray &cipher)
{
    // Base64 has no character that JSON needs escaped, so plain joining gives a valid document for
    // any bytes.
    return "{\"iv\":\"" + iv.toBase64() + "\",\"content\":\"" + cipher.toBase64() + "\"}";
}

} // namespace

TEST(RealtimeFramesTest, SealedFrameIsIvThenContentAndOpensWithTheServersOwnCrypto)
{
    // The note holds characters of two and three UTF-8 bytes, so a conversion that is not UTF-8 on
    // the way would change the packet.
    const QByteArray packet = R"({"type":"PING","note":"żółw ✓"})";
    const QByteArray frame = sealFrame(packet, kKey, kIv);
    EXPECT_TRUE(frame.startsWith("{\"iv\":\"")) << frame.constData();
    const Json outer = parsed(frame);
    ASSERT_EQ(outer.size(), 2u);
    // Json keeps members in the order they were read; sorted keys would put content first.
    EXPECT_EQ(outer.begin().key(), "iv");
    const QByteArray iv = fake::strictBase64(QByteArray::fromStdString(outer["iv"].get<std::string>()));
    const QByteArray cipher = fake::strictBase64(QByteArray::fromStdString(outer["content"].get<std::string>()));
    EXPECT_EQ(iv, kIv);
    // Decrypting with the fake's own code checks the sealed form by itself. The round trip below
    // would also pass if sealFrame and openFrame shared the same mistake.
    EXPECT_EQ(fake::aes256CbcDecrypt(cipher, kKey, iv), packet);
    EXPECT_EQ(openFrame(frame, kKey), packet);
    // The server's frames open too, in any member order and spacing.
    const QByteArray cipherOfServer = fake::aes256CbcEncrypt(packet, kKey, kIv);
    EXPECT_EQ(openFrame(handFrame(kIv, cipherOfServer), kKey), packet);
    EXPECT_EQ(
        openFrame(" { \"content\" : \"" + cipherOfServer.toBase64() + "\", \"iv\": \"" + kIv.toBase64() + "\"}", kKey),
        packet);
}

TEST(RealtimeFramesTest, AnythingButAFrameUnderTheKeyOpensToNothing)
{
    const QByteArray good = fake::aes256CbcEncrypt("{\"type\":\"x\"}", kKey, kIv);
    QByteArray badPadding = good;
    // The plaintext is 12 bytes, so the cipher is a single 16-byte block. Changing one byte of it
    // garbles the whole decrypted block, padding included, and the fixed key and IV make the
    // outcome repeatable.
    badPadding[badPadding.size() - 1] = char(badPadding.back() ^ 0x5a);
    struct Row {
        const char *why;
        QByteArray frame;
    };
    // The rows fail at successive stages: JSON shape, member types, Base64, IV length, decryption,
    // and last the text itself. A 16-byte IV encodes to 24 characters ending in two equals signs,
    // so leaving them out gives 22, which is refused. The "not UTF-8" row decrypts correctly but
    // holds 0xC3 followed by 0x28, which is no continuation byte.
    const Row rows[] = {
        {"not JSON", "hello"},
        {"an array", "[\"iv\",\"content\"]"},
        {"no iv", "{\"content\":\"" + good.toBase64() + "\"}"},
        {"iv not text", "{\"iv\":16,\"content\":\"" + good.toBase64() + "\"}"},
        {"content not text", "{\"iv\":\"" + kIv.toBase64() + "\",\"content\":[1]}"},
        {"bad base64", "{\"iv\":\"" + kIv.toBase64() + "\",\"content\":\"@@@@\"}"},
        {"base64 without padding",
         "{\"iv\":\"" + kIv.toBase64(QByteArray::OmitTrailingEquals) + "\",\"content\":\"" + good.toBase64() + "\"}"},
        {"short iv", handFrame(QByteArray(8, 'a'), good)},
        {"bad padding", handFrame(kIv, badPadding)},
        {"wrong key", handFrame(kIv, fake::aes256CbcEncrypt("{}", QByteArray(32, '\x33'), kIv))},
        {"not UTF-8", handFrame(kIv, fake::aes256CbcEncrypt("{\"type\":\"\xc3\x28\"}", kKey, kIv))},
        {"empty", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(openFrame(row.frame, kKey), std::nullopt) << row.why;
    // The frame itself is a good one, so only the empty key can be the reason for the refusal.
    EXPECT_EQ(openFrame(handFrame(kIv, good), QByteArray()), std::nullopt) << "no session key";
}

TEST(RealtimeFramesTest, HandshakePacketsKeepTheirKeyOrderAndTheKeyReachesTheServer)
{
    const fake::ServerKeyPair &pair = fake::ServerKeyPair::shared();
    const RsaPublicKey serverKey = parseRsaPublicKeyPem(pair.publicKeyPem());
    const QByteArray exchange = keyExchangeText(kKey, serverKey);
    EXPECT_TRUE(exchange.startsWith("{\"type\":\"REQ.UPDATE_AES_KEY\",\"aes_key\":\"")) << exchange.constData();
    const Json packet = parsed(exchange);
    EXPECT_EQ(packet.size(), 2u);
    // OAEP padding is random, so the encrypted key differs on each run and can only be checked by
    // decrypting it with the server's private key.
    EXPECT_EQ(pair.decryptOaep(fake::strictBase64(QByteArray::fromStdString(packet["aes_key"].get<std::string>()))),
              kKey);

    // A token takes precedence: the uid and password passed along with it must not appear in the
    // packet.
    EXPECT_EQ(text(signInPacket(QStringLiteral("tok"), 7, QStringLiteral("ignored"))),
              R"({"type":"AUTH.LOGIN","token":"tok"})");
    // Without a token the uid and password are sent, and the quotes inside the password come out
    // escaped.
    EXPECT_EQ(text(signInPacket(std::nullopt, 7, QStringLiteral("pw \"q\""))),
              R"({"type":"AUTH.LOGIN","uid":7,"password":"pw \"q\""})");
}

TEST(RealtimeFramesTest, InboundTypesDecideWhatTheStreamCarries)
{
    struct Row {
        const char *packet;
        PacketRole role;
        std::optional<const char *> data; // nullopt: dropped
    };
    // Notifications and new or recalled messages are unwrapped to their inner object, and dropped
    // if that is missing or not an object. Other types pass whole, so call.ice keeps its message
    // member even though that is plain text. A type that is not a string counts as untyped, the
    // same as none at all.
    const Row rows[] = {
        {R"({"type":"AUTH.LOGIN_SUCCEEDED","uid":1})", PacketRole::signInAnswer, std::nullopt},
        {R"({"type":"PONG"})", PacketRole::pong, std::nullopt},
        {R"({"type":7})", PacketRole::untyped, std::nullopt},
        {R"({"kind":"MESSAGE.NEW"})", PacketRole::untyped, std::nullopt},
        {R"({"type":"NOTIFICATION.NEW","notification":{"id":3}})", PacketRole::forStream, R"({"id":3})"},
        {R"({"type":"NOTIFICATION.NEW","notification":"x"})", PacketRole::forStream, std::nullopt},
        {R"({"type":"MESSAGE.NEW","message":{"mid":9}})", PacketRole::forStream, R"({"mid":9})"},
        {R"({"type":"MESSAGE.NEW","mid":9})", PacketRole::forStream, std::nullopt},
        {R"({"type":"MESSAGE.RECALLED","message":{"mid":9}})", PacketRole::forStream, R"({"mid":9})"},
        {R"({"type":"MESSAGE.RECALLED","message":[1]})", PacketRole::forStream, std::nullopt},
        {R"({"type":"presence.update","uid":4,"status":"online"})", PacketRole::forStream,
         R"({"type":"presence.update","uid":4,"status":"online"})"},
        {R"({"type":"call.ice","message":"kept"})", PacketRole::forStream, R"({"type":"call.ice","message":"kept"})"},
    };
    for (const Row &row : rows) {
        const Json packet = parsed(QByteArray(row.packet));
        EXPECT_EQ(roleOf(packet), row.role) << row.packet;
        // Sign-in answers, pongs and untyped packets are not meant for the stream, so their rows
        // carry no data to compare.
        if (row.role != PacketRole::forStream)
            continue;
        const std::optional<ChatWsPacket> out = streamPacketOf(packet);
        // This has to stop the test on a mismatch, because row.data is dereferenced below on the
        // strength of out having a value.
        ASSERT_EQ(out.has_value(), row.data.has_value()) << row.packet;
        if (out) {
            // The type stays that of the outer packet even when the data has been unwrapped.
            EXPECT_EQ(out->type.toStdString(), packet["type"].get<std::string>());
            EXPECT_EQ(text(out->data), QByteArray(*row.data)) << row.packet;
        }
    }
}

TEST(RealtimeFramesTest, OnlyTheSignInAnswerAndPongCountInPlainForm)
{
    EXPECT_EQ(plainRoleOf(R"({"type":"AUTH.LOGIN_SUCCEEDED"})"), PacketRole::signInAnswer);
    EXPECT_EQ(plainRoleOf(R"({"type":"PONG"})"), PacketRole::pong);
    // A well-formed MESSAGE.NEW is untyped here, although roleOf() gives the same type a place on
    // the stream: in plain form it does not count. Text that is no JSON object gets the same
    // answer and no error.
    for (const char *other : {R"({"type":"MESSAGE.NEW","message":{}})", R"(["PONG"])", "PONG", "", R"({"type":1})"})
        EXPECT_EQ(plainRoleOf(other), PacketRole::untyped) << other;
}

TEST(RealtimeFramesTest, OutgoingPacketsFollowTheTable)
{
    struct Row {
        Json packet;
        const char *expected;
    };
    // Direct rooms are addressed with U and groups with G. A missing client id or duration leaves
    // its member out, while a quote of -1 is still written. Progress is held between 0 and 1, so
    // 1.7 becomes 1.0 and -0.2 becomes 0.0, and the typing.stop row given 0.5 carries none.
    const Row rows[] = {
        {textMessagePacket(directRoomKey("42"), "hi", QStringLiteral("c1"), -1),
         R"({"type":"message.plain","content":{"plain":"hi","send_to":"U42","quote":-1},"client_mid":"c1"})"},
        {textMessagePacket(groupRoomKey(5), "hi", std::nullopt, 77),
         R"({"type":"message.plain","content":{"plain":"hi","send_to":"G5","quote":77}})"},
        {fileMessagePacket(directRoomKey("42"), "h1", "c2", 1500, -1),
         R"({"type":"message.file","content":{"send_to":"U42","quote":-1,"file_hashes":"h1","duration_ms":1500},"client_mid":"c2"})"},
        {fileMessagePacket(groupRoomKey(5), "h1", "c2", std::nullopt, 3),
         R"({"type":"message.file","content":{"send_to":"G5","quote":3,"file_hashes":"h1"},"client_mid":"c2"})"},
        {readPacket("G5", 99), R"({"type":"message.read","room_id":"G5","last_mid":99})"},
        {typingPacket("U1", true, "uploading", 1.7, 1000),
         R"({"type":"typing.start","room_id":"U1","scope":"uploading","ts":1000,"progress":1.0})"},
        {typingPacket("U1", true, "uploading", -0.2, 1000),
         R"({"type":"typing.start","room_id":"U1","scope":"uploading","ts":1000,"progress":0.0})"},
        {typingPacket("U1", true, "uploading", 0.25, 1000),
         R"({"type":"typing.start","room_id":"U1","scope":"uploading","ts":1000,"progress":0.25})"},
        {typingPacket("U1", false, "typing", 0.5, 1000),
         R"({"type":"typing.stop","room_id":"U1","scope":"typing","ts":1000})"},
        {typingPacket("U1", false, "uploading", std::nullopt, 1000),
         R"({"type":"typing.stop","room_id":"U1","scope":"uploading","ts":1000})"},
        {pingPacket(), R"({"type":"PING"})"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(text(row.packet), QByteArray(row.expected));
}

TEST(RealtimeFramesTest, HeartbeatDecisionAndBackoffArithmetic)
{
    EXPECT_EQ(pingActionFor(0, false), ChatWsPingAction::send);
    // The limit itself still sends; only 1 ms more than 110 s is too long. The flag says whether
    // the server has ever answered, and decides between reconnecting and going passive.
    EXPECT_EQ(pingActionFor(110'000, true), ChatWsPingAction::send);
    EXPECT_EQ(pingActionFor(110'001, true), ChatWsPingAction::reconnect);
    EXPECT_EQ(pingActionFor(110'001, false), ChatWsPingAction::passive);

    struct Row {
        int attempt;
        int jitter;
        qint64 delay;
    };
    // The base is 500 ms doubled per attempt, so attempt 6 gives 16000. It is capped at 30000 both
    // before and after the jitter: attempt 8 with -100 gives 29900, and attempt 7 with 99 stays at
    // 30000. Attempt 0 counts as 1, attempt 40 must not overflow, and 500 - 1000 is raised to the
    // floor of 100.
    const Row rows[] = {
        {1, 0, 500},   {1, -100, 400}, {1, 99, 599},     {2, 0, 1000},   {3, 0, 2000},   {4, 0, 4000},    {5, 0, 8000},
        {6, 0, 16000}, {7, 99, 30000}, {8, -100, 29900}, {40, 0, 30000}, {0, -100, 400}, {1, -1000, 100},
    };
    for (const Row &row : rows)
        EXPECT_EQ(reconnectDelayMs(row.attempt, row.jitter), row.delay) << row.attempt << " " << row.jitter;
}
