// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"
#include "platform/WebRtcChannel.h"

#include <memory>

namespace pm::test {

/// A media session that does nothing and always succeeds, for the call service's signalling
/// without devices or a connection. ice() reports a connection state as a real one would.
class StandInRtcSession final : public platform::RtcSession {
public:
    QCoro::Task<Json> createOffer() override { co_return Json{{"sdp", "v=0"}, {"sdp_type", "offer"}}; }
    QCoro::Task<Json> createAnswer() override { co_return Json{{"sdp", "v=0"}, {"sdp_type", "answer"}}; }
    QCoro::Task<void> setRemoteDescription(Json) override { co_return; }
    QCoro::Task<void> addRemoteCandidate(Json) override { co_return; }
    QCoro::Task<void> setMicrophoneEnabled(bool) override { co_return; }
    QCoro::Task<void> setCameraEnabled(bool) override { co_return; }
    QCoro::Task<void> switchCamera(QString) override { co_return; }
    bool hasVideo() const override { return true; }
    bool hasRemoteStream() const override { return false; }
    platform::RtcVideoFeed *localVideo() override { return &m_feed; }
    platform::RtcVideoFeed *remoteVideo() override { return nullptr; }
    QCoro::Task<void> dispose() override { co_return; }
    void ice(const QString &state) { emit iceStateChanged(state); }

    /// CallService::setSessionFactoryForTests(&StandInRtcSession::make)
    static QCoro::Task<std::unique_ptr<platform::RtcSession>> make(bool, QList<Json>)
    {
        co_return std::unique_ptr<platform::RtcSession>(std::make_unique<StandInRtcSession>());
    }

private:
    platform::RtcVideoFeed m_feed;
};

} // namespace pm::test
