// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPlayer.h"

#include "MediaFormat.h"
#include "MpvLibrary.h"
#include "core/Log.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pm::media {

namespace {
enum Observed : quint64 { kPause = 1, kCoreIdle, kTimePos, kDuration, kCacheTime, kEofReached };

QByteArray &audioOutput()
{
    static QByteArray output;
    return output;
}

qint64 toMs(double seconds) { return std::isfinite(seconds) && seconds > 0 ? qint64(std::llround(seconds * 1000)) : 0; }

/// What libmpv may be given: an http(s) address, or an absolute path that is a regular file.
bool isOpenable(const QString &address)
{
    if (address.startsWith(QLatin1Char('/')))
        return QFileInfo(address).isFile();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

MpvHandle::~MpvHandle()
{
    if (m_handle)
        mpv().terminateDestroy(m_handle);
}

void MediaPlayer::setAudioOutput(const QByteArray &output) { audioOutput() = output; }

MediaPlayer::MediaPlayer(Kind kind, QObject *parent) : QObject(parent), m_kind(kind)
{
    const MpvFunctions &f = mpv();
    mpv_handle *raw = f.create();
    if (!raw)
        throw std::runtime_error("mpv_create failed");
    m_handle = std::make_shared<MpvHandle>(raw);
    auto option = [&](const char *name, const char *value) {
        const int rc = f.setOptionString(raw, name, value);
        if (rc < 0)
            throw std::runtime_error(std::string("media player option ") + name + ": " + f.errorString(rc));
    };
    // Nothing of the user's mpv set-up, no scripts and no key handling: the app drives it alone.
    option("config", "no");
    option("terminal", "no");
    option("ytdl", "no");
    option("load-scripts", "no");
    option("input-default-bindings", "no");
    option("input-vo-keyboard", "no");
    option("osc", "no");
    option("idle", "yes");
    option("keep-open", "yes");
    option("hwdec", "no");
    // Only files and the web: no other protocol, no reference files or playlists that point elsewhere.
    option("access-references", "no");
    option("load-unsafe-playlists", "no");
    // A broken-off stream is asked for again (libmpv's own reconnect), but not for long: the source
    // is nearly always the loopback proxy, and the user waits on the error panel meanwhile.
    option("stream-lavf-o", "protocol_whitelist=[file,http,https,tcp,tls],reconnect_delay_max=2");
    option("demuxer-lavf-o", "protocol_whitelist=[file,http,https,tcp,tls]");
    option("network-timeout", "30");
    if (!audioOutput().isEmpty())
        option("ao", audioOutput().constData());
    if (kind == Kind::audio) {
        option("vo", "null");
        option("vid", "no");
    } else {
        option("vo", "libmpv");
        // Decoded in software, so no GPU interop is probed (and nothing of it loaded).
        option("gpu-hwdec-interop", "no");
    }
    const int rc = f.initialize(raw);
    if (rc < 0)
        throw std::runtime_error(std::string("mpv_initialize failed: ") + f.errorString(rc));
    f.observeProperty(raw, kPause, "pause", MPV_FORMAT_FLAG);
    f.observeProperty(raw, kCoreIdle, "core-idle", MPV_FORMAT_FLAG);
    f.observeProperty(raw, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    f.observeProperty(raw, kDuration, "duration", MPV_FORMAT_DOUBLE);
    f.observeProperty(raw, kCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    f.observeProperty(raw, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    f.requestLogMessages(raw, "error");
    // libmpv wakes us from its own threads; the events are read on ours. One wake-up waits at a
    // time, and dispose() unhooks the callback before the player can go.
    f.setWakeupCallback(
        raw,
        [](void *context) {
            auto *self = static_cast<MediaPlayer *>(context);
            if (self->m_wakePending->exchange(true))
                return;
            QMetaObject::invokeMethod(self, &MediaPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
}

MediaPlayer::~MediaPlayer() { dispose(); }

void MediaPlayer::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    const MpvFunctions &f = mpv();
    f.setWakeupCallback(m_handle->get(), nullptr, nullptr);
    const char *stop[] = {"stop", nullptr};
    f.command(m_handle->get(), stop);
    m_handle.reset();
}

void MediaPlayer::open(const QString &address, bool start)
{
    if (m_disposed)
        return;
    if (!isOpenable(address)) {
        // The views hand over only proxy addresses and checked local files; anything else is a bug
        // upstream and must not reach the player.
        appLogger().warning(QStringLiteral("MediaPlayer.open refused"), address.left(200));
        QMetaObject::invokeMethod(
            this, [this] { fail(QStringLiteral("This media address cannot be played")); }, Qt::QueuedConnection);
        return;
    }
    m_pendingAddress = address;
    m_pendingStart = start;
    if (m_kind == Kind::audio || m_renderReady)
        loadPending();
}

void MediaPlayer::setRenderReady()
{
    if (m_renderReady || m_disposed)
        return;
    m_renderReady = true;
    loadPending();
}

void MediaPlayer::detachVideo()
{
    // Only one that plays goes on without a surface; a paused or failed one loses its track as
    // before, and a surface that shows it again chooses the track again.
    if (m_disposed || m_kind != Kind::video || !m_renderReady || m_videoDetached || !m_playing)
        return;
    // A change of the video output rebuilds the video chain on the same track, at the same place:
    // the null output takes each frame at its time, so the clock runs on without a picture. It
    // must have happened before the render context goes, hence the synchronous call.
    const int rc = mpv().setPropertyString(m_handle->get(), "vo", "null");
    if (rc < 0) {
        appLogger().warning(QStringLiteral("MediaPlayer detach failed"), QString::fromUtf8(mpv().errorString(rc)));
        return;
    }
    m_videoDetached = true;
}

void MediaPlayer::restoreVideo()
{
    if (m_disposed || m_kind != Kind::video)
        return;
    if (m_videoDetached) {
        m_videoDetached = false;
        // Not awaited: the surface's render context stands already, and the switch rebuilds the
        // video chain, which the window need not wait for.
        const char *output = "libmpv";
        mpv().setPropertyAsync(m_handle->get(), 0, "vo", MPV_FORMAT_STRING, &output);
        return;
    }
    if (!m_loaded)
        return;
    // The track was dropped without a change of the choice: "auto" alone would change nothing.
    mpv().setPropertyString(m_handle->get(), "vid", "no");
    mpv().setPropertyString(m_handle->get(), "vid", "auto");
}

void MediaPlayer::loadPending()
{
    if (!m_pendingAddress)
        return;
    m_address = *m_pendingAddress;
    m_pendingAddress.reset();
    m_loaded = false;
    m_eof = false;
    m_failed = false;
    m_streamError.clear();
    setFlag("pause", !m_pendingStart);
    const QByteArray target = m_address.toUtf8();
    const char *load[] = {"loadfile", target.constData(), "replace", nullptr};
    const int rc = mpv().command(m_handle->get(), load);
    if (rc < 0)
        fail(QString::fromUtf8(mpv().errorString(rc)));
}

void MediaPlayer::play()
{
    if (m_disposed)
        return;
    if (m_pendingAddress) {
        m_pendingStart = true;
        return;
    }
    if (m_loaded && (m_eof || (m_durationMs > 0 && restartsFromStart(m_positionMs, m_durationMs))))
        seek(0);
    setFlag("pause", false);
}

void MediaPlayer::pause()
{
    if (m_disposed)
        return;
    if (m_pendingAddress)
        m_pendingStart = false;
    setFlag("pause", true);
}

void MediaPlayer::playOrPause()
{
    if (m_playing)
        pause();
    else
        play();
}

void MediaPlayer::seek(qint64 positionMs)
{
    if (m_disposed || !m_loaded)
        return;
    const QByteArray at = QByteArray::number(double(qMax<qint64>(0, positionMs)) / 1000.0, 'f', 3);
    const char *seek[] = {"seek", at.constData(), "absolute+exact", nullptr};
    mpv().command(m_handle->get(), seek);
    // Shown at once: the player's own report follows when the seek is done.
    m_positionMs = qMax<qint64>(0, positionMs);
    m_eof = false;
    emit positionChanged(m_positionMs);
    updatePlaying();
}

void MediaPlayer::setVolume(double volume)
{
    if (m_disposed)
        return;
    double value = std::clamp(volume, 0.0, 100.0);
    mpv().setProperty(m_handle->get(), "volume", MPV_FORMAT_DOUBLE, &value);
}

void MediaPlayer::setFlag(const char *name, bool value)
{
    int flag = value ? 1 : 0;
    mpv().setProperty(m_handle->get(), name, MPV_FORMAT_FLAG, &flag);
}

void MediaPlayer::drainEvents()
{
    m_wakePending->store(false);
    const MpvFunctions &f = mpv();
    while (!m_disposed) {
        mpv_event *event = f.waitEvent(m_handle->get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MediaPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const bool hasValue = property->format != MPV_FORMAT_NONE && property->data;
        const auto flag = [&] { return hasValue && *static_cast<const int *>(property->data) != 0; };
        const auto number = [&] { return hasValue ? *static_cast<const double *>(property->data) : 0.0; };
        switch (event.reply_userdata) {
        case kPause:
            m_paused = flag();
            updatePlaying();
            break;
        case kTimePos:
            if (hasValue && toMs(number()) != m_positionMs) {
                m_positionMs = toMs(number());
                emit positionChanged(m_positionMs);
            }
            break;
        case kDuration:
            if (hasValue && toMs(number()) != m_durationMs) {
                m_durationMs = toMs(number());
                emit durationChanged(m_durationMs);
            }
            break;
        case kCacheTime:
            if (hasValue && toMs(number()) != m_bufferedMs) {
                m_bufferedMs = toMs(number());
                emit bufferedChanged(m_bufferedMs);
            }
            break;
        case kEofReached: {
            const bool eof = flag();
            if (eof == m_eof)
                break;
            m_eof = eof;
            updatePlaying();
            if (eof) {
                // Where it stopped, as it stands now: the last position report may be a while back.
                double at = 0;
                if (mpv().getProperty(m_handle->get(), "time-pos", MPV_FORMAT_DOUBLE, &at) >= 0
                    && toMs(at) != m_positionMs) {
                    m_positionMs = toMs(at);
                    emit positionChanged(m_positionMs);
                }
                appLogger().debug(QStringLiteral("MediaPlayer end"),
                                  QStringLiteral("%1 of %2 ms").arg(m_positionMs).arg(m_durationMs));
                // A source that broke off mid-way ends early with the stream's complaint logged;
                // one that ends before anything was played held nothing to play.
                if (!m_streamError.isEmpty())
                    fail(m_streamError);
                else if (m_durationMs <= 0 && m_positionMs <= 0)
                    fail(QStringLiteral("The media holds nothing to play"));
                else if (!m_disposed)
                    emit endReached();
            }
            break;
        }
        default: break;
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        updatePlaying();
        break;
    case MPV_EVENT_END_FILE: {
        // Read first: a listener of the change below may dispose of this player, which frees the event.
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        const bool failed = end->reason == MPV_END_FILE_REASON_ERROR;
        const int error = end->error;
        m_loaded = false;
        updatePlaying();
        if (failed && !m_disposed)
            fail(m_streamError.isEmpty() ? QString::fromUtf8(mpv().errorString(error)) : m_streamError);
        break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
        // Only the video output's switch back to a surface is asked without waiting.
        if (event.error < 0)
            appLogger().warning(QStringLiteral("MediaPlayer video output switch failed"),
                                QString::fromUtf8(mpv().errorString(event.error)));
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        const QString text = QString::fromUtf8(message->text).trimmed();
        if (!text.isEmpty())
            m_streamError = withoutAccessTokens(text); // shown and copied by the error panel
        break;
    }
    default: break;
    }
}

void MediaPlayer::updatePlaying()
{
    const bool playing = m_loaded && !m_paused && !m_eof && !m_failed;
    if (playing == m_playing || m_disposed)
        return;
    m_playing = playing;
    emit playingChanged(playing);
}

void MediaPlayer::fail(const QString &message)
{
    if (m_disposed || m_failed)
        return;
    m_failed = true;
    appLogger().warning(QStringLiteral("MediaPlayer playback failed"), message);
    updatePlaying();
    emit errorOccurred(message);
}

} // namespace pm::media
