// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioRecorderChannel.h"

#include <QString>

#include <memory>

namespace pm::runner {

/// The voice recorder over GStreamer: source → level (90 ms) → AAC-LC encoder → mp4mux → file.
/// The encoder is the first of fdkaacenc, voaacenc and avenc_aac that is installed; without one
/// (or without another element of the chain) the channel is unavailable and says which is missing.
class GstAudioRecorder final : public platform::AudioRecorderChannel {
    Q_OBJECT
public:
    explicit GstAudioRecorder(QString name);
    ~GstAudioRecorder() override;

    bool isAvailable() const override { return m_reason.isEmpty(); }
    QString unavailableReason() const override { return m_reason; }
    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<void> start(platform::RecordingSettings settings, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    void release() override;
    bool isRecording() const override { return m_recording != nullptr; }

    /// Records from this GStreamer source (a launch description such as "audiotestsrc is-live=true")
    /// instead of the system's microphone; empty: the microphone again.
    void setSource(QString description) { m_source = std::move(description); }
    /// The AAC encoder's element name; empty when none is installed.
    [[nodiscard]] const QString &encoder() const { return m_encoder; }

    struct Recording;

signals:
    /// The recording of this generation reached its end (its file is finished) or failed.
    void ended(quint64 generation);

private:
    void onLevel(quint64 generation, double dbfs);
    void onEnded(quint64 generation, const QString &error);

    QString m_reason;
    QString m_encoder;
    QString m_source;
    std::shared_ptr<Recording> m_recording;
    quint64 m_generation = 0;
};

} // namespace pm::runner
