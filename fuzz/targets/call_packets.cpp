// SPDX-License-Identifier: GPL-3.0-or-later
// Call signalling packets through the call service's reader (CallService::handlePacket), as the
// socket hands them over: each input line is one packet. Every input starts with a call from
// uid 7 (id "c1") ringing, answered first when the input's first byte is odd, its media session
// a stand-in, so candidates, hang-ups and further invites meet a call to change. After the packets the service must
// hold a consistent state: a call id and a peer exactly while a call runs, and no more early candidates than its bound.
#include "FuzzSupport.h"
#include "StandInRtcSession.h"

#include "core/Json.h"
#include "services/realtime/CallService.h"
#include "services/realtime/RealtimeFrames.h"

#include <QCoreApplication>

using namespace pm;

namespace {

void check(const CallService &calls)
{
    const RtcCallState state = calls.state();
    const bool running = state != RtcCallState::idle && state != RtcCallState::ended && state != RtcCallState::failed;
    if (running != calls.callId().has_value() || running != calls.peerUid().has_value())
        fuzz::fail("a call id or a peer without a running call, or the reverse");
    if (calls.pendingCandidateCount() > CallService::kMaxPendingCandidates)
        fuzz::fail("the early candidates grew past their bound");
    if (!running && calls.hasSession())
        fuzz::fail("a finished call kept its media session");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    CallService &calls = CallService::instance();
    calls.setPacketSinkForTests([](const Json &) {}); // nothing to send to
    calls.setSessionFactoryForTests(&test::StandInRtcSession::make);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CallService &calls = CallService::instance();
    calls.hangUp();
    calls.resetToIdle();
    calls.handlePacket(Json{{"type", "call.invite"},
                            {"from_uid", 7},
                            {"call_id", "c1"},
                            {"payload", Json{{"sdp", "v=0"}, {"sdp_type", "offer"}}}});
    if (size > 0 && (data[0] & 1))
        calls.accept();
    QCoreApplication::processEvents();
    for (const QByteArray &line : fuzz::bytes(data, size).toByteArray().split('\n')) {
        const std::optional<Json> parsed = json::parse(QByteArrayView(line));
        if (!parsed || !parsed->is_object())
            continue;
        if (const std::optional<ChatWsPacket> packet = realtime::streamPacketOf(*parsed);
            packet && packet->type.startsWith(QLatin1String("call.")))
            calls.handlePacket(packet->data);
        check(calls);
    }
    QCoreApplication::processEvents();
    check(calls);
    return 0;
}
