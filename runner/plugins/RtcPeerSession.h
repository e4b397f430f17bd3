// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WebRtcChannel.h"

#include <QList>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace pm::runner {

/// A capture device: "audioinput" or "videoinput", with the GStreamer source that captures it.
struct RtcDevice {
    QString kind;
    QString deviceId;
    QString label;
    QString source; // a launch description such as "audiotestsrc is-live=true"; empty: the system device
};

/// The devices calls capture from: the system's (GstDeviceMonitor), or a list a test registers.
class RtcDevices {
public:
    /// Throws std::runtime_error when the devices cannot be read.
    static QList<RtcDevice> enumerate();
    /// Tests: these devices instead of the system's; none: the system's again.
    static void setForTests(std::optional<QList<RtcDevice>> devices);
    static void setEnumerationFailsForTests(bool fails);
};

/// One call's media over GStreamer webrtcbin: microphone and camera sources sent as Opus and
/// VP8, the peer's media decoded to the speaker and to a video feed. All signals come on the UI
/// thread; nothing comes after dispose().
class RtcPeerSession final : public platform::RtcSession {
    Q_OBJECT
public:
    struct Pipeline;
    ~RtcPeerSession() override;

    /// Captures (with the two fallbacks of video), builds the connection and adds the local tracks.
    static QCoro::Task<std::unique_ptr<RtcPeerSession>> create(bool video, QList<Json> iceServers);

    QCoro::Task<Json> createOffer() override;
    QCoro::Task<Json> createAnswer() override;
    QCoro::Task<void> setRemoteDescription(Json description) override;
    QCoro::Task<void> addRemoteCandidate(Json candidate) override;
    QCoro::Task<void> setMicrophoneEnabled(bool on) override;
    QCoro::Task<void> setCameraEnabled(bool on) override;
    QCoro::Task<void> switchCamera(QString deviceId) override;
    bool hasVideo() const override { return m_hasVideo; }
    bool hasAudio() const { return m_hasAudio; }
    bool hasRemoteStream() const override { return m_remoteStream; }
    platform::RtcVideoFeed *localVideo() override { return m_localFeed; }
    platform::RtcVideoFeed *remoteVideo() override { return m_remoteStream ? m_remoteFeed : nullptr; }
    QCoro::Task<void> dispose() override;
    [[nodiscard]] bool isDisposed() const { return m_disposed; }

    /// The last half second of the peer's audio, mono 16-bit at kAudioRate.
    [[nodiscard]] QVector<qint16> remoteAudio() const;
    static constexpr int kAudioRate = 48'000;
    /// The STUN server and the number of TURN servers the connection was given.
    [[nodiscard]] QString stunServer() const { return m_stunServer; }
    [[nodiscard]] int turnServerCount() const { return m_turnServers; }
    /// The source description of the camera being sent; empty without video.
    [[nodiscard]] QString cameraSource() const { return m_cameraSource; }

    /// Test setting: ICE over 127.0.0.1 only (libnice skips the loopback address otherwise).
    static void setLoopbackOnly(bool on);
    /// Where the peer's audio plays; default "autoaudiosink". Tests use "fakesink sync=true".
    static void setAudioOutput(QString description);
    /// Sessions whose pipeline is not freed yet.
    static int livePipelines();

    // What the media threads hand to the UI thread.
    void onIceCandidate(unsigned mline, const QString &candidate);
    void onIceState(const QString &state);
    void onRemoteTrack();

private:
    RtcPeerSession();
    [[nodiscard]] QString midOfLine(unsigned mline) const;
    [[nodiscard]] std::optional<unsigned> lineOfMid(const QString &mid) const;
    QCoro::Task<Json> negotiate(bool offer);

    std::shared_ptr<Pipeline> m_pipe;
    platform::RtcVideoFeed *m_localFeed = nullptr;
    platform::RtcVideoFeed *m_remoteFeed = nullptr;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    bool m_remoteStream = false;
    bool m_disposed = false;
    bool m_cameraOn = true;
    QString m_stunServer;
    int m_turnServers = 0;
    QString m_cameraSource;
    QStringList m_localMids;  // by m-line, from the local description
    QStringList m_remoteMids; // by m-line, from the remote description
};

/// "pellmar/webrtc" over RtcPeerSession.
class RtcWebRtcChannel final : public platform::WebRtcChannel {
    Q_OBJECT
public:
    explicit RtcWebRtcChannel(QString name);
    bool isAvailable() const override { return m_reason.isEmpty(); }
    QString unavailableReason() const override { return m_reason; }
    QCoro::Task<std::unique_ptr<platform::RtcSession>> createSession(bool video, QList<Json> iceServers) override;
    QCoro::Task<QList<platform::CameraDevice>> listVideoInputs() override;

private:
    QString m_reason;
};

} // namespace pm::runner
