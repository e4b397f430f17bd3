// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <memory>

namespace pm::platform {

/// One video input device; deviceId is never empty.
struct CameraDevice {
    QString deviceId;
    QString label;
    bool operator==(const CameraDevice &) const = default;
};

/// The latest picture of one video (the local preview or the peer's video). Frames are handed in
/// from the media threads; views read the last one on the UI thread after frameChanged.
class RtcVideoFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] QImage frame() const
    {
        QMutexLocker lock(&m_mutex);
        return m_frame;
    }
    [[nodiscard]] quint64 frameCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_count;
    }
    /// Any thread: keeps the frame and tells the views on this object's thread.
    void publish(QImage frame)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_frame = std::move(frame);
            ++m_count;
            if (m_signalPending)
                return;
            m_signalPending = true;
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    QMutexLocker lock(&m_mutex);
                    m_signalPending = false;
                }
                emit frameChanged();
            },
            Qt::QueuedConnection);
    }

signals:
    void frameChanged();

private:
    mutable QMutex m_mutex;
    QImage m_frame;
    quint64 m_count = 0;
    bool m_signalPending = false;
};

/// The media side of one call: captured microphone and camera, one peer connection, the local
/// offer or answer, remote description and candidates. Operations throw std::runtime_error with
/// the reason when they fail; dispose() never fails, runs once, and no signal comes after it.
class RtcSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// {"sdp", "sdp_type"} of the local offer or answer, already set as the local description.
    virtual QCoro::Task<Json> createOffer() = 0;
    virtual QCoro::Task<Json> createAnswer() = 0;
    /// {"sdp", "sdp_type"} of the peer.
    virtual QCoro::Task<void> setRemoteDescription(Json description) = 0;
    /// {"candidate", "sdpMid", "sdpMLineIndex"} of the peer.
    virtual QCoro::Task<void> addRemoteCandidate(Json candidate) = 0;
    virtual QCoro::Task<void> setMicrophoneEnabled(bool on) = 0;
    virtual QCoro::Task<void> setCameraEnabled(bool on) = 0;
    /// Sends another camera's video; an empty id takes any camera.
    virtual QCoro::Task<void> switchCamera(QString deviceId) = 0;
    [[nodiscard]] virtual bool hasVideo() const = 0;
    [[nodiscard]] virtual bool hasRemoteStream() const = 0;
    [[nodiscard]] virtual RtcVideoFeed *localVideo() = 0;
    /// Null until the peer's media arrived.
    [[nodiscard]] virtual RtcVideoFeed *remoteVideo() = 0;
    virtual QCoro::Task<void> dispose() = 0;

signals:
    /// A local ICE candidate (never an empty one).
    void iceCandidate(const QString &candidate, const QString &sdpMid, int sdpMLineIndex);
    /// "connected", "completed", "disconnected", "failed" or another lower-case state name.
    void iceStateChanged(const QString &state);
    /// A remote track was attached to the remote stream.
    void remoteStreamAdded();
};

/// "pellmar/webrtc": camera, microphone and peer connections.
class WebRtcChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    /// A ready session (local tracks added). iceServers: {"urls", "username"?, "credential"?}
    /// maps; empty takes the built-in list. Throws when not even audio-only capture works.
    virtual QCoro::Task<std::unique_ptr<RtcSession>> createSession(bool video, QList<Json> iceServers) = 0;
    virtual QCoro::Task<QList<CameraDevice>> listVideoInputs() = 0;
};

} // namespace pm::platform
