// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCardState.h"

#include "MediaTexts.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "services/l10n/L10n.h"
#include "services/media/ActivePlayerRegistry.h"
#include "services/media/MediaFormat.h"
#include "services/media/MediaPlayer.h"
#include "services/media/MediaSource.h"

#include <QPointer>

namespace pm {

using media::MediaPlayer;

// Runs one audio card: setters and player signals change plain fields, and stateChanged makes QML
// read them again. A player is either made new or taken back by its keep key, and attachPlayer
// then mirrors its signals into the fields. openSource works out the address in two awaited steps,
// then opens it, waits for a press or shows an error. Once the component is complete, a new source
// or key goes through one queued reopen, which starts over with a fresh player.
AudioCardState::AudioCardState(QObject *parent) : QObject(parent)
{
    // label can fall back to a translated word and is notified through stateChanged, so a language
    // change has to emit both signals.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit stateChanged();
    });
}

AudioCardState::~AudioCardState()
{
    // Keeping comes first: dropPlayer retires and resets whatever m_player still holds, which
    // would leave nothing to play on.
    media::keepIfPlaying(m_keepKey, m_playing, m_player, this);
    dropPlayer();
}

QVariantMap AudioCardState::texts() const { return L10n::instance().texts(mediaTexts()); }

void AudioCardState::setSource(const QString &v)
{
    if (v == m_source)
        return;
    m_source = v;
    emit inputsChanged();
    if (m_complete)
        scheduleReopen();
}

void AudioCardState::setKeepKey(const QString &v)
{
    if (v == m_keepKey)
        return;
    // Runs while m_keepKey still has its old value, so a playing player is kept for the message it
    // belongs to and not for the new one.
    media::keepIfPlaying(m_keepKey, m_playing, m_player, this);
    dropPlayer();
    m_keepKey = v;
    resetPlayback();
    if (MediaPlayer *kept = m_keepKey.isEmpty() ? nullptr : media::takeKeptPlayer(m_keepKey)) {
        m_player.reset(kept);
        attachPlayer(kept);
        // Cancels a reopen queued earlier, which would otherwise drop the player just taken back
        // and open the source from the start.
        m_reopenPending = false;
        m_opened = true;
        m_playing = kept->playing();
        m_position = kept->position();
        m_sliderValue = m_position;
        // A kept player without a length yet leaves the value that resetPlayback chose.
        if (kept->duration() > 0)
            m_duration = kept->duration();
    } else if (m_complete) {
        scheduleReopen();
    }
    emit inputsChanged();
    emit stateChanged();
}

void AudioCardState::resetPlayback()
{
    m_hasError = false;
    m_errorText.clear();
    m_playing = false;
    m_position = 0;
    m_sliderValue = 0;
    m_dragging = false;
    // A length of 4200 gives a bar of 4200 and 0 stays 0; only a negative one falls back to 1000,
    // until the player reports its own.
    m_duration = m_durationMs >= 0 ? m_durationMs : 1000;
}

void AudioCardState::scheduleReopen()
{
    if (m_reopenPending)
        return;
    m_reopenPending = true;
    // Queued, so that several inputs set in one go are all in place when reopen reads them; the
    // flag folds repeated requests into one call.
    QMetaObject::invokeMethod(this, &AudioCardState::reopen, Qt::QueuedConnection);
}

void AudioCardState::reopen()
{
    if (!m_reopenPending)
        return;
    m_reopenPending = false;
    dropPlayer();
    resetPlayback();
    emit stateChanged();
    if (makePlayer())
        runDetached(openSource(false, false), QStringLiteral("AudioCardState.open"));
}

void AudioCardState::setFileName(const QString &v)
{
    if (v == m_fileName)
        return;
    m_fileName = v;
    emit inputsChanged();
    emit stateChanged();
}

void AudioCardState::setDurationMs(qint64 v)
{
    if (v == m_durationMs)
        return;
    m_durationMs = v;
    // A length reported by the player wins over the one given from outside.
    if (!m_player || m_player->duration() <= 0)
        m_duration = v >= 0 ? v : 1000;
    emit inputsChanged();
    emit stateChanged();
}

void AudioCardState::setMadeHere(bool v)
{
    if (v == m_madeHere)
        return;
    m_madeHere = v;
    emit inputsChanged();
}

void AudioCardState::componentComplete()
{
    m_complete = true;
    if (m_player)
        return; // a kept player of its message, taken back
    if (makePlayer())
        runDetached(openSource(false, false), QStringLiteral("AudioCardState.open"));
}

// The first match wins: position and length while playing or dragging, then the known length, the
// file name and the generic word. A length of 0 counts as known and so hides the file name.
QString AudioCardState::label() const
{
    if (m_playing || m_dragging)
        return media::formatPlaybackTime(m_position) + QStringLiteral(" / ") + media::formatPlaybackTime(m_duration);
    if (m_durationMs >= 0)
        return media::formatPlaybackTime(m_durationMs);
    if (!m_fileName.isEmpty())
        return m_fileName;
    return lookupText(mediaTexts(), QStringLiteral("audio"), L10n::instance().language());
}

bool AudioCardState::makePlayer()
{
    try {
        m_player = std::make_unique<MediaPlayer>(MediaPlayer::Kind::audio);
    } catch (...) {
        setError(currentFailureText());
        return false;
    }
    media::followActivePlayerRule(*m_player);
    attachPlayer(m_player.get());
    return true;
}

void AudioCardState::attachPlayer(MediaPlayer *player)
{
    connect(player, &MediaPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        // During a drag the position moves on but the slider stays where the reader holds it.
        if (!m_dragging)
            m_sliderValue = ms;
        emit stateChanged();
    });
    connect(player, &MediaPlayer::bufferedChanged, this, [this](qint64 ms) {
        m_buffered = ms;
        emit stateChanged();
    });
    connect(player, &MediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms <= 0)
            return;
        m_duration = ms;
        emit stateChanged();
    });
    connect(player, &MediaPlayer::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        emit stateChanged();
    });
    connect(player, &MediaPlayer::errorOccurred, this, [this](const QString &message) { setError(message); });
}

void AudioCardState::dropPlayer()
{
    if (!m_player)
        return;
    media::retirePlayer(*m_player, this);
    m_player.reset();
    // These flags describe the dropped player's source; m_opened left true would let togglePlay
    // start a new player whose address is not there yet.
    m_opened = false;
    m_opening = false;
    m_waitsForTap = false;
}

// The first open passes false for both flags, a press on a waiting card true for both, and a retry
// is tapped without start, so it opens the source but does not ask for playback.
QCoro::Task<void> AudioCardState::openSource(bool tapped, bool start)
{
    // The coroutine can outlive the card, so after an await no member may be touched before self
    // is tested. Comparing player with m_player also drops the answer of an older run after a
    // reopen.
    QPointer self(this);
    QPointer<MediaPlayer> player(m_player.get());
    m_opening = true;
    m_waitsForTap = false;
    // Named tasks: GCC 12 frees temporaries built inside a co_await twice.
    QCoro::Task<QString> resolving = media::resolveMediaUrl(m_source, std::nullopt, m_madeHere);
    const QString resolved = co_await std::move(resolving);
    if (!self || !player || player != m_player.get())
        co_return;
    QCoro::Task<media::PlayableAddress> checking = media::playableAddress(resolved, tapped);
    const media::PlayableAddress playable = co_await std::move(checking);
    // The card may have gone, or a retry made another player, while the address was worked out.
    if (!self || !player || player != m_player.get())
        co_return;
    m_opening = false;
    switch (playable.kind) {
    case media::PlayableAddress::Kind::unplayable:
        setError(lookupText(mediaTexts(), QStringLiteral("unplayable"), L10n::instance().language()));
        break;
    case media::PlayableAddress::Kind::needsTap: m_waitsForTap = true; break;
    case media::PlayableAddress::Kind::ready:
        m_opened = true;
        player->open(playable.address, start);
        break;
    }
}

void AudioCardState::togglePlay()
{
    if (m_hasError || !m_player)
        return;
    if (m_waitsForTap) {
        // openSource clears m_waitsForTap before its first await, so a second press meanwhile
        // stops at the m_opened test and starts no second open.
        runDetached(openSource(true, true), QStringLiteral("AudioCardState.open"));
        return;
    }
    if (!m_opened)
        return; // still working out the address; the button is pressed again once it is there
    m_player->playOrPause();
}

void AudioCardState::pause()
{
    if (m_player)
        m_player->pause();
}

void AudioCardState::startDrag()
{
    m_dragging = true;
    emit stateChanged();
}

void AudioCardState::dragTo(double valueMs)
{
    // Moves the slider only; the player seeks once, in endDrag. The value is cut to whole
    // milliseconds and held at 0 or above: 1250.9 gives 1250, -3.5 gives 0.
    m_sliderValue = qMax<qint64>(0, qint64(valueMs));
    emit stateChanged();
}

void AudioCardState::endDrag(double valueMs)
{
    m_sliderValue = qMax<qint64>(0, qint64(valueMs));
    m_dragging = false;
    if (m_player)
        m_player->seek(m_sliderValue);
    emit stateChanged();
}

// Unlike resetPlayback, this leaves m_duration alone, so a length already learnt stays on the bar.
void AudioCardState::retry()
{
    dropPlayer();
    m_hasError = false;
    m_errorText.clear();
    m_playing = false;
    m_position = 0;
    m_sliderValue = 0;
    emit stateChanged();
    if (m_complete && makePlayer())
        runDetached(openSource(true, false), QStringLiteral("AudioCardState.open"));
}

// The player stays in place, but togglePlay ignores presses until retry or resetPlayback clears
// m_hasError.
void AudioCardState::setError(const QString &text)
{
    m_hasError = true;
    m_errorText = text;
    m_playing = false;
    emit stateChanged();
}

} // namespace pm
