// SPDX-License-Identifier: GPL-3.0-or-later
#include "VoiceBubbleState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/media/ActivePlayerRegistry.h"
#include "services/media/MediaFormat.h"
#include "services/media/MediaPlayer.h"
#include "services/media/MediaSource.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/MediaAddressRule.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace pm {

using media::MediaPlayer;

namespace {
/// Larger files are no voice message: their waveform is not worth reading them whole.
constexpr qint64 kWaveformFileLimit = 64LL * 1024 * 1024;

// Runs on a worker thread and so works only on the path it is given. The limit is inclusive: a
// file of exactly 67108864 bytes is still read. The exception for an unreadable or larger file
// travels through the future and is logged by loadWaveform.
std::optional<QList<double>> barsOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kWaveformFileLimit)
        throw std::runtime_error("cannot read " + path.toStdString());
    return media::computeWaveformBars(file.readAll());
}

} // namespace

VoiceBubbleState::VoiceBubbleState(QObject *parent) : QObject(parent) {}

// A playing player goes to the keeper under the message's key. One that is not kept is retired
// here and then deleted along with the m_player member.
VoiceBubbleState::~VoiceBubbleState()
{
    if (m_player && !media::keepIfPlaying(m_keepKey, m_playing, m_player, this))
        media::retirePlayer(*m_player, this);
}

// The old player is let go while m_keepKey still names the old message. Position, drag and length
// are then zeroed so that nothing of that message shows, and adoptKeptPlayer may fill them again
// from a kept player before the closing signals.
void VoiceBubbleState::setKeepKey(const QString &v)
{
    if (v == m_keepKey)
        return;
    handOverPlayer();
    m_keepKey = v;
    m_position = 0;
    m_dragPosition = 0;
    m_dragging = false;
    m_duration = 0;
    adoptKeptPlayer();
    emit inputsChanged();
    emit stateChanged();
}

void VoiceBubbleState::handOverPlayer()
{
    if (!m_player)
        return;
    if (media::keepIfPlaying(m_keepKey, m_playing, m_player, this)) {
        m_opening = false;
        m_playing = false;
    } else {
        discardPlayer();
    }
}

// Copies the player's present state by hand, as the signals connected here report only later
// changes.
void VoiceBubbleState::adoptKeptPlayer()
{
    if (m_keepKey.isEmpty() || m_player)
        return;
    MediaPlayer *player = media::takeKeptPlayer(m_keepKey);
    if (!player)
        return;
    m_player.reset(player);
    attachPlayer(player);
    m_playing = player->playing();
    m_position = player->position();
    m_dragPosition = m_position;
    // A negative length from the player becomes 0, which makes effectiveDuration fall back to the
    // length given with the message.
    m_duration = std::max<qint64>(player->duration(), 0);
}

// Until now the setters only stored their values, so the properties set at creation lead to one
// waveform load with all of them in place, not one load per property.
void VoiceBubbleState::componentComplete()
{
    m_complete = true;
    runDetached(loadWaveform(), QStringLiteral("VoiceBubbleState.loadWaveform"));
}

void VoiceBubbleState::setPath(const QString &v)
{
    if (v == m_path)
        return;
    m_path = v;
    emit inputsChanged();
    if (m_complete)
        runDetached(loadWaveform(), QStringLiteral("VoiceBubbleState.loadWaveform"));
}

void VoiceBubbleState::setBytes(const QByteArray &v)
{
    if (v == m_bytes)
        return;
    m_bytes = v;
    emit inputsChanged();
}

void VoiceBubbleState::setDurationMs(qint64 v)
{
    if (v == m_durationMs)
        return;
    m_durationMs = v;
    emit inputsChanged();
    emit stateChanged();
}

void VoiceBubbleState::setFileHash(const QString &v)
{
    if (v == m_fileHash)
        return;
    m_fileHash = v;
    emit inputsChanged();
    if (m_complete)
        runDetached(loadWaveform(), QStringLiteral("VoiceBubbleState.loadWaveform"));
}

void VoiceBubbleState::setMadeHere(bool v)
{
    if (v == m_madeHere)
        return;
    m_madeHere = v;
    emit inputsChanged();
}

// An empty hash is passed on as no hash at all.
std::optional<QString> VoiceBubbleState::hash() const
{
    return m_fileHash.isEmpty() ? std::nullopt : std::optional<QString>(m_fileHash);
}

// The player's own length wins once known. Before that the given one counts: with m_duration 0 and
// m_durationMs 4200 the result is 4200, and with the default of -1 it is 0.
qint64 VoiceBubbleState::effectiveDuration() const
{
    return m_duration > 0 ? m_duration : std::max<qint64>(m_durationMs, 0);
}

// An unknown length counts as 1, which avoids a division by zero. At 1500 of 6000 ms the result is
// 0.25, and a position past the end is clamped to 1.
double VoiceBubbleState::progress() const
{
    const qint64 total = effectiveDuration() > 0 ? effectiveDuration() : 1;
    return std::clamp(double(shownPosition()) / double(total), 0.0, 1.0);
}

QString VoiceBubbleState::label() const
{
    return media::formatPlaybackTime(shownPosition()) + QStringLiteral(" / ")
        + media::formatPlaybackTime(effectiveDuration());
}

QVariantList VoiceBubbleState::bars() const
{
    QVariantList out;
    if (m_bars) {
        for (double bar : *m_bars)
            out.append(bar);
    }
    return out;
}

// Bytes in memory win over the path, and the heavy work runs on a worker thread in both cases. Any
// failure ends in the log and leaves the bars as they were.
QCoro::Task<void> VoiceBubbleState::loadWaveform()
{
    // Each path is tried once in a row, even if the attempt fails. The empty optional differs from
    // every string, so the first call always goes on.
    if (m_waveformSource == m_path)
        co_return;
    m_waveformSource = m_path;
    QPointer self(this);
    const QString source = m_path;
    try {
        std::optional<QList<double>> bars;
        if (!m_bytes.isEmpty()) {
            // The worker gets its own copy, since the bubble may change or go while the bars are
            // computed.
            const QByteArray bytes = m_bytes;
            QFuture<QList<double>> computing = QtConcurrent::run([bytes] { return media::computeWaveformBars(bytes); });
            bars = co_await computing;
        } else {
            // Named tasks: GCC 12 frees temporaries built inside a co_await twice.
            QCoro::Task<QString> resolving = media::resolveMediaUrl(m_path, hash(), m_madeHere);
            const QString address = co_await std::move(resolving);
            if (!self)
                co_return;
            QString file;
            // A leading slash marks a local file, which is read directly without the cache
            // service.
            if (address.startsWith(QLatin1Char('/'))) {
                file = address;
            } else if (!address.isEmpty() && MediaAddressRule::instance().allows(QUrl(address))) {
                // A file of another site is fetched only once the user plays it.
                QCoro::Task<std::optional<QString>> fetching = FileCacheService::instance().getFile(address);
                const std::optional<QString> cached = co_await std::move(fetching);
                if (!self || !cached)
                    co_return;
                file = *cached;
            } else {
                co_return;
            }
            QFuture<std::optional<QList<double>>> reading = QtConcurrent::run([file] { return barsOfFile(file); });
            bars = co_await reading;
        }
        // The bubble may have moved to another path while this ran, and late bars must not replace
        // those of the new one. self is tested first, because m_path is itself a member.
        if (!self || m_path != source || !bars)
            co_return;
        m_bars = std::move(bars);
        emit barsChanged();
    } catch (...) {
        // Uses no member, as the exception may arrive after the bubble has gone.
        appLogger().warning(QStringLiteral("VoiceMessageBubble waveform failed: ") + currentFailureText());
    }
}

// Returns true at once when a player exists. Otherwise it makes one and, after each wait, checks
// that the bubble still lives, then that m_player is still the one made here, before opening the
// address.
QCoro::Task<bool> VoiceBubbleState::openPlayer()
{
    if (m_player)
        co_return true;
    QPointer self(this);
    try {
        m_player = std::make_unique<MediaPlayer>(MediaPlayer::Kind::audio);
    } catch (...) {
        appLogger().error(QStringLiteral("VoiceMessageBubble open failed"), currentFailureText());
        co_return false;
    }
    MediaPlayer *player = m_player.get();
    media::followActivePlayerRule(*player);
    attachPlayer(player);
    // Stays set across both waits, so togglePlay ignores presses until the source is open.
    // discardPlayer clears it on the paths that give up the player.
    m_opening = true;
    emit stateChanged();
    QCoro::Task<QString> resolving = media::resolveMediaUrl(m_path, hash(), m_madeHere);
    const QString address = co_await std::move(resolving);
    if (!self)
        co_return false; // the bubble went: its player went with it, unplayed
    QCoro::Task<media::PlayableAddress> checking = media::playableAddress(address, true);
    const media::PlayableAddress playable = co_await std::move(checking);
    if (!self)
        co_return false;
    if (m_player.get() != player)
        co_return false; // the bubble moved to another message meanwhile: that player went
    if (playable.kind != media::PlayableAddress::Kind::ready) {
        appLogger().error(QStringLiteral("VoiceMessageBubble open failed"), QStringLiteral("no playable address"));
        discardPlayer();
        co_return false;
    }
    // Opened with true, so playback begins by itself; pressPlay relies on this and does not call
    // play() for a new player.
    player->open(playable.address, true);
    m_opening = false;
    emit stateChanged();
    co_return true;
}

void VoiceBubbleState::attachPlayer(MediaPlayer *player)
{
    connect(player, &MediaPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        // During a drag the playing position still advances in m_position, while the shown one
        // stays under the finger.
        if (!m_dragging)
            m_dragPosition = ms;
        emit stateChanged();
    });
    connect(player, &MediaPlayer::durationChanged, this, [this](qint64 ms) {
        // A length of 0 or less is ignored, so a known length is not lost.
        if (ms > 0) {
            m_duration = ms;
            emit stateChanged();
        }
    });
    connect(player, &MediaPlayer::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        emit stateChanged();
    });
    connect(player, &MediaPlayer::errorOccurred, this, [this](const QString &message) {
        appLogger().error(QStringLiteral("VoiceMessageBubble open failed"), message);
        discardPlayer();
    });
}

// Retires the player and resets the flags that described it. It can also be called without a
// player, and then only clears the flags and emits.
void VoiceBubbleState::discardPlayer()
{
    if (m_player) {
        media::retirePlayer(*m_player, this);
        // Deleted from the event loop: this may run inside one of the player's own signals.
        m_player.release()->deleteLater();
    }
    m_opening = false;
    m_playing = false;
    emit stateChanged();
}

QCoro::Task<void> VoiceBubbleState::pressPlay()
{
    QPointer self(this);
    // Must be read before openPlayer, which creates the player and would make this true for every
    // press.
    const bool had = m_player != nullptr;
    const bool ok = co_await openPlayer();
    if (!self || !ok || !m_player)
        co_return;
    if (!had)
        co_return; // a new player starts by itself once it has opened
    if (m_playing) {
        m_player->pause();
        co_return;
    }
    // The check uses the last reported position and the effective length to decide whether a press
    // plays from the beginning instead of resuming.
    if (media::restartsFromStart(m_position, effectiveDuration()))
        m_player->seek(0);
    m_player->play();
}

void VoiceBubbleState::togglePlay()
{
    if (m_opening)
        return;
    runDetached(pressPlay(), QStringLiteral("VoiceBubbleState.togglePlay"));
}

void VoiceBubbleState::pause()
{
    if (m_player)
        m_player->pause();
}

// Moves only the shown position; the player is not touched until seekEnd, so a drag leads to one
// seek. With a length of 8000 ms, 0.25 gives 2000, and 1.5 is clamped to 1 and gives 8000.
void VoiceBubbleState::seekTo(double fraction)
{
    const qint64 total = effectiveDuration() > 0 ? effectiveDuration() : 1;
    m_dragging = true;
    m_dragPosition = qint64(std::clamp(fraction, 0.0, 1.0) * double(total));
    emit stateChanged();
}

// The seek must use m_dragPosition before m_dragging is cleared, because from then on the player's
// next position report overwrites it.
void VoiceBubbleState::seekEnd()
{
    if (m_player)
        m_player->seek(m_dragPosition);
    m_dragging = false;
    emit stateChanged();
}

} // namespace pm
