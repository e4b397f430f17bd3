// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

namespace media {
class MediaPlayer;
}

/// The inline player card of an audio attachment: one player for the card's life, the source
/// opened paused once the card stands (a remote source outside the server waits for the first
/// press), a label that reads the file name or length until playback, and a seek bar.
class AudioCardState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY inputsChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY inputsChanged)
    /// The known length; below 0 when none is known.
    Q_PROPERTY(double durationMs READ durationMsValue WRITE setDurationMsValue NOTIFY inputsChanged)
    /// The message was made on this device: a local path may be played.
    Q_PROPERTY(bool madeHere READ madeHere WRITE setMadeHere NOTIFY inputsChanged)
    // The message shown, in a list that recycles its cards: a playing player plays on for it.
    Q_PROPERTY(QString keepKey READ keepKey WRITE setKeepKey NOTIFY inputsChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(double position READ position NOTIFY stateChanged)
    Q_PROPERTY(double duration READ duration NOTIFY stateChanged)
    Q_PROPERTY(double buffered READ buffered NOTIFY stateChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY stateChanged)
    Q_PROPERTY(QString label READ label NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit AudioCardState(QObject *parent = nullptr);
    ~AudioCardState() override;

    void classBegin() override {}
    void componentComplete() override;

    [[nodiscard]] QString source() const { return m_source; }
    void setSource(const QString &v);
    [[nodiscard]] QString fileName() const { return m_fileName; }
    void setFileName(const QString &v);
    [[nodiscard]] qint64 durationMs() const { return m_durationMs; }
    void setDurationMs(qint64 v);
    [[nodiscard]] double durationMsValue() const { return double(durationMs()); }
    void setDurationMsValue(double v) { setDurationMs(qint64(v)); }
    [[nodiscard]] bool madeHere() const { return m_madeHere; }
    void setMadeHere(bool v);
    [[nodiscard]] QString keepKey() const { return m_keepKey; }
    void setKeepKey(const QString &v);

    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] qint64 position() const { return m_position; }
    [[nodiscard]] qint64 duration() const { return m_duration; }
    [[nodiscard]] qint64 buffered() const { return m_buffered; }
    [[nodiscard]] bool dragging() const { return m_dragging; }
    [[nodiscard]] qint64 sliderValue() const { return m_sliderValue; }
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool hasError() const { return m_hasError; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] media::MediaPlayer *player() const { return m_player.get(); }

    /// The button: play or pause, resuming where it stopped.
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void startDrag();
    Q_INVOKABLE void dragTo(double valueMs);
    Q_INVOKABLE void endDrag(double valueMs);
    /// After an error: a fresh player opens the source again.
    Q_INVOKABLE void retry();

signals:
    void inputsChanged();
    void stateChanged();
    void textsChanged();

private:
    bool makePlayer();
    void attachPlayer(media::MediaPlayer *player);
    void dropPlayer();
    void resetPlayback();
    /// A reused card's new file opens once all its inputs are in.
    void scheduleReopen();
    void reopen();
    QCoro::Task<void> openSource(bool tapped, bool start);
    void setError(const QString &text);

    QString m_source;
    QString m_fileName;
    qint64 m_durationMs = -1;
    bool m_madeHere = false;
    QString m_keepKey;
    bool m_reopenPending = false;
    std::unique_ptr<media::MediaPlayer> m_player;
    bool m_complete = false;
    bool m_opened = false;
    bool m_opening = false;
    bool m_waitsForTap = false;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_duration = 1000;
    qint64 m_buffered = 1000;
    bool m_dragging = false;
    qint64 m_sliderValue = 0;
    bool m_hasError = false;
    QString m_errorText;
};

} // namespace pm
