// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace pm {

namespace media {
class MediaPlayer;
}

/// The body of a voice message: a waveform read from the file's bytes (loaded at once), a player
/// made at the first press and started as soon as it opens, and a label of position and length.
/// A list recycles its bubbles: one that plays when it moves to another message (`keepKey`) or
/// goes is kept playing for its message, and the next bubble of that message takes it back.
class VoiceBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY inputsChanged)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY inputsChanged)
    Q_PROPERTY(double durationMs READ durationMsValue WRITE setDurationMsValue NOTIFY inputsChanged)
    Q_PROPERTY(QString fileHash READ fileHash WRITE setFileHash NOTIFY inputsChanged)
    Q_PROPERTY(bool madeHere READ madeHere WRITE setMadeHere NOTIFY inputsChanged)
    Q_PROPERTY(QString keepKey READ keepKey WRITE setKeepKey NOTIFY inputsChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY stateChanged)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY stateChanged)
    Q_PROPERTY(double position READ position NOTIFY stateChanged)
    Q_PROPERTY(double effectiveDuration READ effectiveDuration NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString label READ label NOTIFY stateChanged)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY barsChanged)

public:
    explicit VoiceBubbleState(QObject *parent = nullptr);
    ~VoiceBubbleState() override;

    void classBegin() override {}
    void componentComplete() override;

    [[nodiscard]] QString path() const { return m_path; }
    void setPath(const QString &v);
    [[nodiscard]] QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &v);
    [[nodiscard]] qint64 durationMs() const { return m_durationMs; }
    void setDurationMs(qint64 v);
    [[nodiscard]] double durationMsValue() const { return double(durationMs()); }
    void setDurationMsValue(double v) { setDurationMs(qint64(v)); }
    [[nodiscard]] QString fileHash() const { return m_fileHash; }
    void setFileHash(const QString &v);
    [[nodiscard]] bool madeHere() const { return m_madeHere; }
    void setMadeHere(bool v);
    [[nodiscard]] QString keepKey() const { return m_keepKey; }
    void setKeepKey(const QString &v);

    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] bool opening() const { return m_opening; }
    [[nodiscard]] bool hasPlayer() const { return m_player != nullptr; }
    [[nodiscard]] qint64 position() const { return m_position; }
    [[nodiscard]] qint64 effectiveDuration() const;
    [[nodiscard]] qint64 shownPosition() const { return m_dragging ? m_dragPosition : m_position; }
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] QVariantList bars() const;
    [[nodiscard]] media::MediaPlayer *player() const { return m_player.get(); }

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void pause();
    /// A press or move on the waveform at a fraction 0..1 of its width.
    Q_INVOKABLE void seekTo(double fraction);
    Q_INVOKABLE void seekEnd();

signals:
    void inputsChanged();
    void stateChanged();
    void barsChanged();

private:
    QCoro::Task<void> loadWaveform();
    QCoro::Task<bool> openPlayer();
    QCoro::Task<void> pressPlay();
    void discardPlayer();
    void attachPlayer(media::MediaPlayer *player);
    /// Lets go of the player: kept for the message when it plays, else retired.
    void handOverPlayer();
    void adoptKeptPlayer();
    [[nodiscard]] std::optional<QString> hash() const;

    QString m_path;
    QByteArray m_bytes;
    qint64 m_durationMs = -1;
    QString m_fileHash;
    bool m_madeHere = false;
    QString m_keepKey;
    bool m_complete = false;
    std::unique_ptr<media::MediaPlayer> m_player;
    bool m_opening = false;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    bool m_playing = false;
    bool m_dragging = false;
    qint64 m_dragPosition = 0;
    std::optional<QList<double>> m_bars;
    std::optional<QString> m_waveformSource;
};

} // namespace pm
