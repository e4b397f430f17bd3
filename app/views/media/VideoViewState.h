// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

namespace media {
class MediaPlayer;
}

/// One video in place: nothing is loaded until start() (the play button), then a player whose
/// surface the view shows, and the error panel when the player reports an error. Only one video
/// (or audio) plays app-wide; a playing video keeps the display awake. In a list that recycles its
/// rows, a view that plays when it moves to another message (`keepKey`) or goes hands its player
/// to the keeper, and the next view of that message takes it back, playing.
class VideoViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool madeHere READ madeHere WRITE setMadeHere NOTIFY urlChanged)
    /// The message shown, in a list; empty outside one.
    Q_PROPERTY(QString keepKey READ keepKey WRITE setKeepKey NOTIFY keepKeyChanged)
    /// The player for the video surface; null on the poster stage.
    Q_PROPERTY(QObject *player READ playerObject NOTIFY playerChanged)
    Q_PROPERTY(bool initializing READ initializing NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(double position READ position NOTIFY progressChanged)
    Q_PROPERTY(double duration READ duration NOTIFY progressChanged)
    Q_PROPERTY(double buffered READ buffered NOTIFY progressChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit VideoViewState(QObject *parent = nullptr);
    ~VideoViewState() override;

    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString &v);
    [[nodiscard]] bool madeHere() const { return m_madeHere; }
    void setMadeHere(bool v);
    [[nodiscard]] QString keepKey() const { return m_keepKey; }
    void setKeepKey(const QString &v);
    [[nodiscard]] QObject *playerObject() const;
    [[nodiscard]] media::MediaPlayer *player() const { return m_player.get(); }
    [[nodiscard]] bool initializing() const { return m_initializing; }
    [[nodiscard]] bool hasError() const { return m_hasError; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] bool isPlaying() const { return m_isPlaying; }
    [[nodiscard]] qint64 position() const;
    [[nodiscard]] qint64 duration() const;
    [[nodiscard]] qint64 buffered() const;
    [[nodiscard]] QString positionText() const;
    [[nodiscard]] QVariantMap texts() const;

    /// Prepares the player when there is none, then plays. A press while preparing does nothing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void seek(double positionMs);
    /// 0 .. 100; kept for the next player too.
    Q_INVOKABLE void setVolume(double volume);
    /// The error panel's Retry: from the poster, start; with a player, a fresh one, paused.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void releasePlayer();
    /// The error panel's Copy: the error text to the clipboard, and a message saying how it went.
    Q_INVOKABLE void copyError();

signals:
    void urlChanged();
    void keepKeyChanged();
    void playerChanged();
    void stateChanged();
    void progressChanged();
    void textsChanged();
    /// Once per view, the first time playback starts.
    void firstPlay();

private:
    QCoro::Task<void> runStart();
    /// Makes the player and opens the source paused; false (the player released, the error shown)
    /// when it cannot.
    QCoro::Task<bool> initPlayer();
    void showError(const QString &text);
    void attachPlayer(media::MediaPlayer *player);
    /// A playing player with a key goes to the keeper; true when it went.
    bool handOverPlayer();
    void adoptKeptPlayer();
    void setPlaying(bool playing);

    QString m_url;
    bool m_madeHere = false;
    QString m_keepKey;
    std::unique_ptr<media::MediaPlayer> m_player;
    bool m_initializing = false;
    bool m_hasError = false;
    QString m_errorText;
    bool m_isPlaying = false;
    bool m_firstPlayReported = false;
    double m_volume = 100;
};

} // namespace pm
