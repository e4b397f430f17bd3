// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The realtime socket's wire rules without the socket: the handshake packets, sealing and
// opening of frames, the inbound type rules, the outgoing packets, the heartbeat's decision and
// the reconnect arithmetic. Everything here is pure, so it is tested and fuzzed on its own.

#include "ChatWsPacket.h"
#include "core/JsonType.h"
#include "models/ChatEnums.h"
#include "services/api/EnvelopeCrypto.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pm::realtime {

inline constexpr int kDefaultTcpPort = 21474;
inline constexpr qint64 kOpenTimeoutMs = 5'000;
inline constexpr qint64 kSignInTimeoutMs = 10'000;
inline constexpr qint64 kHeartbeatMs = 50'000;
inline constexpr qint64 kDeadSilenceMs = 110'000;
inline constexpr qint64 kReconnectWindowMs = 60'000;
inline constexpr int kReconnectsPerWindow = 5;
inline constexpr qint64 kReconnectPauseMs = 30'000;

// --- Handshake ------------------------------------------------------------------------------

/// {"type":"REQ.UPDATE_AES_KEY","aes_key":...}: the session key sealed for the server, sent plain.
[[nodiscard]] QByteArray keyExchangeText(QByteArrayView sessionKey, const RsaPublicKey &serverKey);
/// The sign-in packet: the token form when a token is given, else uid and password.
[[nodiscard]] Json signInPacket(const std::optional<QString> &token, qint64 uid, const QString &password);

// --- Frames ---------------------------------------------------------------------------------

/// {"iv":...,"content":...} of the packet's UTF-8 text under key and iv.
[[nodiscard]] QByteArray sealFrame(QByteArrayView packetText, QByteArrayView key, QByteArrayView iv);
/// The packet text inside a frame, as valid UTF-8; nullopt for anything that is not a frame
/// sealed under key (never throws).
[[nodiscard]] std::optional<QByteArray> openFrame(QByteArrayView frameText, QByteArrayView key);

// --- Inbound rules --------------------------------------------------------------------------

/// What the socket itself does with a packet before the stale-uid check.
enum class PacketRole { signInAnswer, pong, forStream, untyped };
[[nodiscard]] PacketRole roleOf(const Json &packet);
/// The packet as the stream carries it (the "message" or "notification" member for the types
/// that carry one, else the whole packet); nullopt when that member is missing or no object.
[[nodiscard]] std::optional<ChatWsPacket> streamPacketOf(Json packet);
/// A frame that did not open under the session key, read as plain JSON: only the sign-in answer
/// and PONG are honoured in that form; untyped for everything else.
[[nodiscard]] PacketRole plainRoleOf(QByteArrayView text);

// --- Outgoing packets -----------------------------------------------------------------------

[[nodiscard]] QString directRoomKey(const QString &peerUid);
[[nodiscard]] QString groupRoomKey(qint64 gid);
[[nodiscard]] Json textMessagePacket(const QString &roomKey, const QString &text,
                                     const std::optional<QString> &clientId, qint64 quote);
[[nodiscard]] Json fileMessagePacket(const QString &roomKey, const QString &fileHash, const QString &clientId,
                                     std::optional<qint64> durationMs, qint64 quote);
[[nodiscard]] Json readPacket(const QString &roomKey, qint64 lastMid);
[[nodiscard]] Json typingPacket(const QString &roomKey, bool started, const QString &scope,
                                std::optional<double> progress, qint64 nowMs);
[[nodiscard]] Json pingPacket();

// --- Liveness and reconnects ----------------------------------------------------------------

/// The heartbeat's decision: silence is the time since the last sign of life; answered says the
/// server has answered a ping on this connection (a PONG packet or a control pong).
[[nodiscard]] ChatWsPingAction pingActionFor(qint64 silenceMs, bool answered);

/// The delay before reconnect attempt n (1-based) of a window: 500 ms doubled per attempt,
/// kept within 500..30000, plus jitter (-100..+99), kept within 100..30000.
[[nodiscard]] qint64 reconnectDelayMs(int attempt, int jitterMs);

} // namespace pm::realtime
