// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace pm::media {

/// One libmpv handle; the last owner (the player or a video surface still drawing it) destroys it.
class MpvHandle {
public:
    explicit MpvHandle(mpv_handle *handle) : m_handle(handle) {}
    ~MpvHandle();
    MpvHandle(const MpvHandle &) = delete;
    MpvHandle &operator=(const MpvHandle &) = delete;
    [[nodiscard]] mpv_handle *get() const { return m_handle; }

private:
    mpv_handle *m_handle;
};

/// A media player over one libmpv handle: no configuration files, scripts, terminal or input
/// bindings of its own, and only local files and http(s) to read from. Its state arrives as
/// signals on the UI thread; nothing is signalled once it is disposed.
class MediaPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double buffered READ buffered NOTIFY bufferedChanged)

public:
    enum class Kind { audio, video };
    /// Throws when libmpv cannot be loaded or the handle cannot be made.
    explicit MediaPlayer(Kind kind, QObject *parent = nullptr);
    ~MediaPlayer() override;

    /// The audio output every new player uses ("null" in tests); empty: libmpv's own choice.
    static void setAudioOutput(const QByteArray &output);

    /// Opens a local file (an absolute path) or an http(s) address; anything else is refused with
    /// an error. start false: it stays paused on the first frame.
    void open(const QString &address, bool start);
    void play();
    void pause();
    void playOrPause();
    void seek(qint64 positionMs);
    /// 0 .. 100.
    void setVolume(double volume);
    /// Stops and lets go of the handle; idempotent.
    void dispose();

    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] qint64 position() const { return m_positionMs; }
    [[nodiscard]] qint64 duration() const { return m_durationMs; }
    [[nodiscard]] qint64 buffered() const { return m_bufferedMs; }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString openedAddress() const { return m_address; }

    /// For the video surface: the handle it draws from.
    [[nodiscard]] std::shared_ptr<MpvHandle> handle() const { return m_handle; }
    /// A video player opens only once a surface can draw it (libmpv gives up the video track
    /// otherwise); the surface calls this when its render context stands.
    void setRenderReady();
    /// The surface that draws it lets go (a recycled list row) while it plays: the frames go to no
    /// output from now on, so the video keeps playing, sound or none. Must come before that surface
    /// frees its render context: libmpv drops the video track of a core whose context goes while
    /// drawing, and a video without sound ends there. Blocks until libmpv has switched.
    void detachVideo();
    /// A surface draws it again (its render context stands): the frames go there. A player whose
    /// last surface let go without detachVideo() lost its video track, which is chosen again.
    void restoreVideo();
    [[nodiscard]] bool renderReady() const { return m_renderReady; }
    [[nodiscard]] bool videoDetached() const { return m_videoDetached; }

signals:
    void playingChanged(bool playing);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void bufferedChanged(qint64 bufferedMs);
    /// The source could not be opened or broke off; the message is the player's.
    void errorOccurred(const QString &message);
    /// Playback reached the end of a whole source (it stays there, paused).
    void endReached();

private:
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void updatePlaying();
    void loadPending();
    void setFlag(const char *name, bool value);
    void fail(const QString &message);

    Kind m_kind;
    std::shared_ptr<MpvHandle> m_handle;
    std::shared_ptr<std::atomic_bool> m_wakePending = std::make_shared<std::atomic_bool>(false);
    QString m_address;
    std::optional<QString> m_pendingAddress;
    bool m_pendingStart = false;
    bool m_renderReady = false;
    bool m_videoDetached = false;
    bool m_loaded = false;
    bool m_paused = true;
    bool m_eof = false;
    bool m_playing = false;
    bool m_disposed = false;
    bool m_failed = false;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    qint64 m_bufferedMs = 0;
    QString m_streamError;
};

/// Pressing play this close to the end (or past it) starts again from 0.
inline constexpr qint64 kRestartWithinMs = 250;
[[nodiscard]] inline bool restartsFromStart(qint64 positionMs, qint64 durationMs)
{
    return positionMs >= durationMs - kRestartWithinMs;
}

} // namespace pm::media
