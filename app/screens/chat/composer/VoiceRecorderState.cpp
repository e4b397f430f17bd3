// SPDX-License-Identifier: GPL-3.0-or-later
#include "VoiceRecorderState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/AudioRecorderChannel.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/l10n/L10n.h"
#include "services/transfer/FileCacheFolder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <exception>
#include <variant>

namespace pm {

namespace {
// Runs a voice recording from press to release: startRecording() asks for permission, creates the
// file and starts the recorder, addLevel() and onTick() feed the level strip and the clock, and
// stopRecording() ends it, then sends or deletes the file. m_starting, m_recording and m_sending
// mark the stages, and a new start is refused while one of them is set. Both coroutines suspend
// while the recorder works, so the object may be gone or disposed when they resume; they check for
// that before touching members again.
const LocalizedText kTexts[] = {
    {"rest", "Hold to record voice", "按住录音", "長按以錄語音"},
    {"recording", "Recording • swipe up to cancel", "录音中 • 上滑取消", "錄音中 • 上滑即止"},
    {"cancelZone", "Release to cancel", "松开取消", "鬆手即止"},
    {"uploading", "Uploading voice message...", "正在上传语音...", "語音上傳中⋯"},
    {"sendingAudio", "Sending audio...", "正在发送音频...", "音訊傳送中⋯"},
};

void removeFile(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path); // errors ignored: nothing more can be done about it
}
} // namespace

// Claims a name by creating the file empty. NewOnly makes open() fail on an existing file, so a
// clash moves on to the next suffix: voice_5000.m4a, then voice_5000_1.m4a, up to _99. The caller
// owns the file and has to delete it.
std::optional<QString> newVoiceRecordingFile(QString *why)
{
    const auto folder = privateTempFolder(QStringLiteral("voice"));
    if (const auto *refused = std::get_if<FolderRefused>(&folder)) {
        if (why)
            *why = refused->reason;
        return std::nullopt;
    }
    const QDir dir(std::get<QString>(folder));
    const QString stem = QStringLiteral("voice_") + QString::number(nowMs());
    for (int n = 0; n < 100; ++n) {
        const QString path = dir.filePath(stem + (n ? QStringLiteral("_%1").arg(n) : QString())
                                          + QStringLiteral(".m4a"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
    }
    if (why)
        *why = QStringLiteral("no new file could be made in ") + dir.path();
    return std::nullopt;
}

VoiceRecorderState::VoiceRecorderState(QObject *parent) : QObject(parent)
{
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &Timer::timeout, this, &VoiceRecorderState::onTick);
    // label() is notified through changed(), so a language switch has to emit both signals.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
}

VoiceRecorderState::~VoiceRecorderState() { dispose(); }

QString VoiceRecorderState::formatRecordingTime(qint64 microseconds)
{
    // Out-of-range input is clamped, which keeps the minutes at two digits: 65,400,000 µs gives 65
    // s and "01:05", a negative time "00:00", and anything from 5999 s up "99:59".
    const qint64 seconds = std::clamp<qint64>(microseconds / 1'000'000, 0, 5999);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double VoiceRecorderState::levelBarHeight(double sample, double t)
{
    // std::clamp would let a NaN through, so it gets the lowest bar here.
    if (std::isnan(sample) || std::isnan(t))
        return 4;
    // The floor of 0.16 keeps a zero sample visible: at t = 1 it is 0.16 × 10 + 4 = 5.6 high. A
    // sample of -30 gives 0.5, so 9 at t = 1 and 6.5 at t = 0.5.
    const double level = std::clamp(std::fabs(sample) / 60.0, 0.16, 1.0);
    return std::clamp(level * 10.0 * std::clamp(t, 0.0, 1.0) + 4.0, 4.0, 14.0);
}

void VoiceRecorderState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

double VoiceRecorderState::progress() const
{
    return std::clamp(static_cast<double>(m_elapsedMs) / static_cast<double>(kMaxDurationMs), 0.0, 1.0);
}

QString VoiceRecorderState::label() const
{
    if (m_recording)
        return lookupText(kTexts, m_willCancel ? QStringLiteral("cancelZone") : QStringLiteral("recording"));
    return lookupText(kTexts, m_sending ? QStringLiteral("uploading") : QStringLiteral("rest"));
}

QString VoiceRecorderState::restText() const
{
    return timeText() + QStringLiteral(" / ") + formatRecordingTime(kMaxDurationMs * 1000);
}

QVariantList VoiceRecorderState::levelList() const
{
    QVariantList out;
    out.reserve(m_levels.size());
    for (double level : m_levels)
        out << level;
    return out;
}

QVariantMap VoiceRecorderState::texts() const { return L10n::instance().texts(kTexts); }

platform::AudioRecorderChannel *VoiceRecorderState::recorder() const
{
    // An injected recorder wins; m_recorder is a QPointer, so once that object is destroyed the
    // platform's channel is used again.
    if (m_recorder)
        return m_recorder;
    return platform::channel<platform::AudioRecorderChannel>(platform::names::kAudioRecorder);
}

qint64 VoiceRecorderState::stopwatchMs() const
{
    return m_startedAtMs ? Clock::current().elapsedMs() - *m_startedAtMs : 0;
}

void VoiceRecorderState::press() { runDetached(startRecording(), QStringLiteral("VoiceRecorder.start")); }

// The cancel choice is passed by value, so it is fixed at the moment of release.
void VoiceRecorderState::release() { runDetached(stopRecording(m_willCancel), QStringLiteral("VoiceRecorder.stop")); }

void VoiceRecorderState::pointerMoved(double y)
{
    if (!m_recording || m_disposed)
        return;
    // y is negative above the control: -57 is inside the cancel zone, -56 is not yet.
    const bool inZone = y < -kCancelZonePx;
    if (inZone == m_willCancel)
        return;
    m_willCancel = inZone;
    emit changed();
}

QCoro::Task<void> VoiceRecorderState::startRecording()
{
    // m_recording turns true only at the end of this coroutine, so m_starting is what turns away a
    // second press during the permission question.
    if (!m_enabled || m_recording || m_sending || m_starting || m_disposed)
        co_return;
    QPointer<platform::AudioRecorderChannel> channel = recorder();
    if (channel && !channel->isAvailable()) {
        appLogger().warning(QStringLiteral("VoiceRecorder unavailable"), channel->unavailableReason());
        co_return;
    }
    m_starting = true;
    QPointer self(this);
    bool allowed = false;
    if (channel) {
        QCoro::Task<bool> asking = channel->hasPermission();
        allowed = co_await std::move(asking);
    }
    if (!self)
        co_return;
    if (!allowed || !channel) {
        // Without this reset every later press would be refused.
        m_starting = false;
        appLogger().warning(QStringLiteral("VoiceRecorder: microphone permission denied"));
        co_return;
    }
    // Declared outside the try so that the failure branch can delete a file that was already
    // created.
    std::optional<QString> path;
    std::exception_ptr failure;
    try {
        QString why;
        path = newVoiceRecordingFile(&why);
        if (!path)
            throw std::runtime_error(why.toStdString());
        QCoro::Task<void> starting = channel->start(platform::RecordingSettings{}, *path);
        co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (path)
            removeFile(*path);
        if (self) {
            m_starting = false;
            appLogger().error(QStringLiteral("VoiceRecorder start failed"), describeFailure(failure));
        }
        co_return;
    }
    if (!self || m_disposed) {
        // Nobody is left to stop it: the microphone is let go and the file goes.
        if (channel)
            channel->release();
        removeFile(*path);
        co_return;
    }
    m_starting = false;
    m_recordingPath = path;
    // The stopwatch begins after the recorder has started, so time spent on the permission
    // question does not count towards the duration.
    m_startedAtMs = Clock::current().elapsedMs();
    m_tick.start();
    disconnect(m_levelSubscription);
    m_levelSubscription = connect(channel.data(), &platform::AudioRecorderChannel::levelChanged, this,
                                  &VoiceRecorderState::addLevel);
    m_levels.clear();
    emit levelsChanged();
    m_recording = true;
    m_willCancel = false;
    m_elapsedMs = 0;
    emit changed();
}

void VoiceRecorderState::addLevel(double dbfs)
{
    m_levels.append(dbfs);
    // A sliding window: the 49th level pushes out the oldest.
    if (m_levels.size() > kLevelBars)
        m_levels.removeFirst();
    emit levelsChanged();
}

// Leaves m_startedAtMs alone, because stopRecording() still reads the duration after this call.
void VoiceRecorderState::stopTicking()
{
    m_tick.stop();
    disconnect(m_levelSubscription);
    m_levelSubscription = {};
}

void VoiceRecorderState::onTick()
{
    if (m_disposed || !m_recording)
        return;
    const qint64 ms = stopwatchMs();
    if (ms < kMaxDurationMs) {
        m_elapsedMs = ms;
        emit changed();
        return;
    }
    // Ticks come about every 150 ms and can overshoot the limit, so the shown time is pinned to it
    // before the recording is stopped and sent.
    m_elapsedMs = kMaxDurationMs;
    emit changed();
    runDetached(stopRecording(false), QStringLiteral("VoiceRecorder.stop"));
}

QCoro::Task<void> VoiceRecorderState::stopRecording(bool cancel)
{
    if (!m_recording)
        co_return;
    stopTicking();
    // Read before the reset below, which would turn it into 0, and before the wait for the
    // recorder, which would lengthen it.
    const qint64 durationMs = std::min(stopwatchMs(), kMaxDurationMs);
    m_startedAtMs.reset();
    // Stopping is under way: a second release or the limit's tick finds nothing to stop.
    m_recording = false;
    const QString remembered = m_recordingPath.value_or(QString());
    // Starts as the path we created, so the file is still found and deleted when stop() throws or
    // returns nothing.
    QString path = remembered;
    bool finished = false;
    QPointer self(this);
    QPointer<platform::AudioRecorderChannel> channel = recorder();
    std::exception_ptr failure;
    try {
        if (channel) {
            QCoro::Task<std::optional<QString>> stopping = channel->stop();
            const std::optional<QString> stopped = co_await std::move(stopping);
            // A recorder that could not finish the file gives none: that file is not playable.
            finished = stopped.has_value();
            if (stopped)
                path = *stopped;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        appLogger().error(QStringLiteral("VoiceRecorder stop failed"), describeFailure(failure));
    // A stop that failed leaves finished false and discards the recording. By length, 399 ms is
    // dropped and 400 ms is sent.
    const bool discard = cancel || path.isEmpty() || !finished || durationMs <= kLongestDiscardedMs;
    if (!self || m_disposed) {
        removeFile(path);
        if (path != remembered)
            removeFile(remembered);
        co_return;
    }
    m_willCancel = false;
    m_recordingPath.reset();
    // The recorder may report another path than the one it was given; the file we created is then
    // left over and has to go too.
    if (path != remembered)
        removeFile(remembered);
    if (discard) {
        removeFile(path);
        m_elapsedMs = 0;
        emit changed();
        co_return;
    }
    // Blocks a new start and switches label() to the uploading text until the send has ended.
    m_sending = true;
    emit changed();
    try {
        if (m_onSend) {
            QCoro::Task<void> sending = m_onSend(path, durationMs);
            co_await std::move(sending);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The send has read what it needs; the recording is not kept.
    removeFile(path);
    if (failure)
        appLogger().error(QStringLiteral("VoiceRecorder send failed"), describeFailure(failure));
    // Reached after a failed send as well, so the control becomes usable again.
    if (self && !m_disposed) {
        m_sending = false;
        m_elapsedMs = 0;
        emit changed();
    }
}

// Safe to repeat, as the destructor calls it again. When a start or stop is still waiting,
// m_recording is false and nothing is released here; the coroutine sees m_disposed on resuming and
// removes the file itself.
void VoiceRecorderState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    stopTicking();
    if (m_recording) {
        // A recording in progress is not sent.
        if (platform::AudioRecorderChannel *channel = recorder())
            channel->release();
        if (m_recordingPath)
            removeFile(*m_recordingPath);
        m_recording = false;
        m_recordingPath.reset();
    }
}

} // namespace pm
