// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "platform/AudioRecorderChannel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

/// The hold-to-record voice control: press to record, release to send, slide more than 56 px
/// above the control and release to discard. Recordings go into a private folder of ours below
/// the temporary folder; a file is deleted once its send has ended, and none is kept after a
/// cancel, a too-short recording or the control going away.
class VoiceRecorderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool willCancel READ willCancel NOTIFY changed)
    Q_PROPERTY(qint64 elapsedMs READ elapsedMs NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString restText READ restText NOTIFY changed)
    Q_PROPERTY(QVariantList levels READ levelList NOTIFY levelsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kMaxDurationMs = 300'000;
    static constexpr qint64 kTickMs = 150;
    /// A recording of this long or less is discarded.
    static constexpr qint64 kLongestDiscardedMs = 399;
    static constexpr double kCancelZonePx = 56;
    /// How many level bars the strip keeps.
    static constexpr int kLevelBars = 48;

    /// Hands a finished recording over (path, duration in ms); returns once the send is done.
    using SendVoice = std::function<QCoro::Task<void>(QString path, qint64 durationMs)>;

    explicit VoiceRecorderState(QObject *parent = nullptr);
    ~VoiceRecorderState() override;

    void setOnSend(SendVoice onSend) { m_onSend = std::move(onSend); }
    /// The recorder to use instead of the platform's.
    void setRecorder(platform::AudioRecorderChannel *recorder) { m_recorder = recorder; }

    /// mm:ss of whole seconds, 0 to 5999.
    [[nodiscard]] static QString formatRecordingTime(qint64 microseconds);
    /// The height of a level bar for a sample, its insertion's progress t (0..1) along: from 4 up
    /// to 14, following the sample's magnitude over 60.
    Q_INVOKABLE [[nodiscard]] static double levelBarHeight(double sample, double t);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool recording() const { return m_recording; }
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] bool willCancel() const { return m_willCancel; }
    [[nodiscard]] qint64 elapsedMs() const { return m_elapsedMs; }
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString timeText() const { return formatRecordingTime(m_elapsedMs * 1000); }
    [[nodiscard]] QString restText() const;
    [[nodiscard]] const QList<double> &levels() const { return m_levels; }
    [[nodiscard]] QVariantList levelList() const;
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] const std::optional<QString> &recordingPath() const { return m_recordingPath; }

    // The control's pointer: down, moved (y in the control's own coordinates), up.
    Q_INVOKABLE void press();
    Q_INVOKABLE void pointerMoved(double y);
    Q_INVOKABLE void release();

    QCoro::Task<void> startRecording();
    QCoro::Task<void> stopRecording(bool cancel);
    void onTick();
    /// The control goes: a running recording is dropped with its file, nothing is sent.
    Q_INVOKABLE void dispose();

signals:
    void changed();
    void levelsChanged();
    void textsChanged();

private:
    [[nodiscard]] platform::AudioRecorderChannel *recorder() const;
    [[nodiscard]] qint64 stopwatchMs() const;
    void stopTicking();
    void addLevel(double dbfs);

    SendVoice m_onSend;
    QPointer<platform::AudioRecorderChannel> m_recorder;
    QMetaObject::Connection m_levelSubscription;
    Timer m_tick;
    std::optional<qint64> m_startedAtMs; // the stopwatch
    std::optional<QString> m_recordingPath;
    QList<double> m_levels;
    bool m_enabled = true;
    bool m_recording = false;
    bool m_sending = false;
    bool m_willCancel = false;
    bool m_starting = false;
    bool m_disposed = false;
    qint64 m_elapsedMs = 0;
};

/// A new file for a voice recording in our private folder below the temporary folder, made
/// exclusively; why not when the folder or the file cannot be had.
[[nodiscard]] std::optional<QString> newVoiceRecordingFile(QString *why = nullptr);

} // namespace pm
