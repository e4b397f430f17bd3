// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm::platform {

/// How a voice recording is made: AAC-LC in an MP4 ("m4a") file.
struct RecordingSettings {
    int bitRate = 128'000;
    int sampleRate = 44'100;
    int channels = 1;
    bool autoGain = true;
    bool echoCancel = true;
    bool noiseSuppress = true;
};

/// The microphone recorder. While a recording runs it reports the input level every
/// kLevelIntervalMs through levelChanged. Unavailable (isAvailable() false, with the reason)
/// when this system cannot encode AAC into MP4; it never writes a file of another kind.
class AudioRecorderChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    static constexpr int kLevelIntervalMs = 90;

    /// Whether a microphone may be used now: the recorder works and an input device is there.
    virtual QCoro::Task<bool> hasPermission() = 0;
    /// Starts recording into path (which must not exist or is replaced); throws std::runtime_error
    /// with the reason when it cannot start. A running recording is dropped first.
    virtual QCoro::Task<void> start(RecordingSettings settings, QString path) = 0;
    /// Ends the recording and finishes its file; the path of the file, none when nothing ran or
    /// the file could not be finished.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    /// Drops a running recording at once, its file unfinished.
    virtual void release() = 0;
    [[nodiscard]] virtual bool isRecording() const = 0;

signals:
    /// The current input level in dBFS (0 is full scale, quieter is more negative).
    void levelChanged(double dbfs);
};

} // namespace pm::platform
