// SPDX-License-Identifier: GPL-3.0-or-later
#include "VideoViewState.h"

#include "MediaTexts.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/l10n/L10n.h"
#include "services/media/ActivePlayerRegistry.h"
#include "services/media/MediaFormat.h"
#include "services/media/MediaNotices.h"
#include "services/media/MediaPlayer.h"
#include "services/media/MediaSource.h"
#include "services/media/PlaybackWakeLock.h"
#include "views/common/SmallViewSupport.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace pm {

using media::MediaPlayer;

namespace {
// Runs one video view from poster to playback and back, around a single MediaPlayer that exists
// only from a start, a retry or an adoption until it is released or handed over. A start goes
// through runStart to initPlayer, which makes the player, resolves the address across two
// suspensions and opens it paused, before runStart plays it. The player's signals come back
// through attachPlayer into setPlaying and showError, which keep the wake lock and the visible
// state in step. When the source or key changes or the view goes, handOverPlayer is tried first,
// and releasePlayer runs where it declines.
QString text(const char *key)
{
    return lookupText(mediaTexts(), QString::fromLatin1(key), L10n::instance().language());
}
} // namespace

VideoViewState::VideoViewState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &VideoViewState::textsChanged);
}

// Handing over must come first: releasePlayer would dispose a video that should go on playing for
// its message. When nothing was handed over, the view still gives up its own registration before
// the player goes.
VideoViewState::~VideoViewState()
{
    handOverPlayer();
    media::ActivePlayerRegistry::instance().release(this);
    releasePlayer();
}

QVariantMap VideoViewState::texts() const { return L10n::instance().texts(mediaTexts()); }
QObject *VideoViewState::playerObject() const { return m_player.get(); }
// Without a player the three progress values read 0, so bindings on the poster stage need no null
// check.
qint64 VideoViewState::position() const { return m_player ? m_player->position() : 0; }
qint64 VideoViewState::duration() const { return m_player ? m_player->duration() : 0; }
qint64 VideoViewState::buffered() const { return m_player ? m_player->buffered() : 0; }

void VideoViewState::setUrl(const QString &v)
{
    if (v == m_url)
        return;
    m_url = v;
    // Another source: back to the poster.
    m_hasError = false;
    m_errorText.clear();
    // A reused row may get its new source before its new key: a playing video stays its message's.
    if (!handOverPlayer())
        releasePlayer();
    emit urlChanged();
    emit stateChanged();
}

// The old key must still be in m_keepKey while the player is handed over, since that key files it
// with the keeper. Only then is the new key stored and used to look for a kept player.
void VideoViewState::setKeepKey(const QString &v)
{
    if (v == m_keepKey)
        return;
    if (!handOverPlayer())
        releasePlayer();
    m_keepKey = v;
    adoptKeptPlayer();
    emit keepKeyChanged();
}

bool VideoViewState::handOverPlayer()
{
    if (!m_player || !m_isPlaying || m_keepKey.isEmpty())
        return false;
    MediaPlayer *player = m_player.get();
    // The view gives up the wake lock and its registration under its own identity, and the player
    // is then registered in its own name. adoptKeptPlayer undoes this in the other direction.
    media::PlaybackWakeLock::instance().letGo(this);
    media::ActivePlayerRegistry::instance().release(this);
    // Kept, it answers the one-player rule itself: another that starts pauses it, and the keeper
    // lets a paused player go.
    media::activatePausing(*player);
    media::keepIfPlaying(m_keepKey, true, m_player, this);
    m_isPlaying = false;
    emit playerChanged();
    emit stateChanged();
    emit progressChanged();
    return true;
}

// Takes over a player kept under the current key, if there is one. An empty key or a player
// already here ends it at once, so a running player is never replaced.
void VideoViewState::adoptKeptPlayer()
{
    if (m_keepKey.isEmpty() || m_player)
        return;
    MediaPlayer *player = media::takeKeptPlayer(m_keepKey);
    if (!player)
        return;
    media::ActivePlayerRegistry::instance().release(player);
    m_player.reset(player);
    m_hasError = false;
    m_errorText.clear();
    // Set before the signals are connected, so an adopted video that goes on or resumes does not
    // emit firstPlay again from this view.
    m_firstPlayReported = true;
    attachPlayer(player);
    if (player->playing())
        media::activatePausing(*this);
    // The player was already playing when it was connected, so no playingChanged announces it. The
    // state and the wake lock are taken from it by hand.
    setPlaying(player->playing());
    emit playerChanged();
    emit progressChanged();
}

void VideoViewState::setMadeHere(bool v)
{
    if (v == m_madeHere)
        return;
    m_madeHere = v;
    emit urlChanged();
}

void VideoViewState::start()
{
    if (m_player) {
        m_player->play();
        return;
    }
    if (m_initializing)
        return;
    runDetached(runStart(), QStringLiteral("VideoViewState.start"));
}

QCoro::Task<void> VideoViewState::runStart()
{
    // The view may be deleted while the coroutine is suspended, so self is tested after the wait,
    // before any member is touched.
    QPointer self(this);
    m_initializing = true;
    emit stateChanged();
    const bool ready = co_await initPlayer();
    if (!self)
        co_return;
    m_initializing = false;
    emit stateChanged();
    // The player is tested again because slots of the stateChanged just emitted may have released
    // it.
    if (ready && m_player)
        m_player->play();
}

// The raw player pointer marks this attempt. After each wait it is compared with m_player: if the
// source changed meanwhile, releasePlayer emptied m_player, the pointers differ and the attempt
// ends without touching the newer state.
QCoro::Task<bool> VideoViewState::initPlayer()
{
    QPointer self(this);
    auto *output = platform::channel<platform::PlatformChannel>(platform::names::kVideoOutput);
    if (!output || !output->isAvailable()) {
        showError(output ? output->unavailableReason() : QStringLiteral("no video output"));
        co_return false;
    }
    try {
        m_player = std::make_unique<MediaPlayer>(MediaPlayer::Kind::video);
    } catch (...) {
        showError(currentFailureText());
        co_return false;
    }
    MediaPlayer *player = m_player.get();
    attachPlayer(player);
    emit playerChanged();

    // Named tasks: GCC 12 frees temporaries built inside a co_await twice.
    QCoro::Task<QString> resolving = media::resolveMediaUrl(m_url, std::nullopt, m_madeHere);
    const QString resolved = co_await std::move(resolving);
    if (!self || m_player.get() != player)
        co_return false;
    QCoro::Task<media::PlayableAddress> checking = media::playableAddress(resolved, true);
    const media::PlayableAddress playable = co_await std::move(checking);
    if (!self || m_player.get() != player)
        co_return false;
    if (playable.kind != media::PlayableAddress::Kind::ready) {
        releasePlayer();
        showError(text("unplayable"));
        co_return false;
    }
    // A new player knows nothing of the volume chosen earlier, so it is set before the source
    // opens.
    player->setVolume(m_volume);
    player->open(playable.address, false);
    co_return true;
}

void VideoViewState::attachPlayer(MediaPlayer *player)
{
    connect(player, &MediaPlayer::playingChanged, this, [this](bool playing) {
        if (playing && m_player) {
            // The one-player rule is applied on the player's own signal, so it holds however
            // playback began: start, playOrPause or the surface.
            media::activatePausing(*this);
            if (!m_firstPlayReported) {
                m_firstPlayReported = true;
                emit firstPlay();
            }
        }
        m_hasError = false;
        m_errorText.clear();
        setPlaying(playing);
    });
    connect(player, &MediaPlayer::errorOccurred, this, [this](const QString &message) {
        appLogger().debug(QStringLiteral("Video player error: ") + message);
        showError(message);
    });
    // The braced list deduces one type, so signals added here must have the same signature as
    // these three. Their arguments are dropped, as the getters read the values from the player.
    for (auto signal : {&MediaPlayer::positionChanged, &MediaPlayer::durationChanged, &MediaPlayer::bufferedChanged})
        connect(player, signal, this, &VideoViewState::progressChanged);
}

void VideoViewState::pause()
{
    if (m_player)
        m_player->pause();
}

void VideoViewState::playOrPause()
{
    if (m_player)
        m_player->playOrPause();
}

void VideoViewState::seek(double positionMs)
{
    if (m_player)
        m_player->seek(qint64(positionMs));
}

void VideoViewState::setVolume(double volume)
{
    m_volume = volume;
    if (m_player)
        m_player->setVolume(volume);
}

QString VideoViewState::positionText() const
{
    return media::formatPlaybackTime(position()) + QStringLiteral(" / ") + media::formatPlaybackTime(duration());
}

void VideoViewState::retry()
{
    if (!m_player) {
        m_hasError = false;
        m_errorText.clear();
        emit stateChanged();
        start();
        return;
    }
    m_hasError = false;
    m_errorText.clear();
    releasePlayer();
    emit stateChanged();
    // A fresh surface, paused: the user plays it from the controls.
    runDetached(initPlayer(), QStringLiteral("VideoViewState.retry"));
}

// The order matters: the connections are cut before dispose, so nothing the player emits while
// shutting down can change this view's state. A call without a player does nothing, not even emit.
void VideoViewState::releasePlayer()
{
    if (!m_player)
        return;
    media::PlaybackWakeLock::instance().letGo(this);
    m_player->disconnect(this);
    m_player->dispose();
    // Deleted from the event loop: the surface lets go of it at its next sync.
    m_player.release()->deleteLater();
    m_isPlaying = false;
    emit playerChanged();
    emit stateChanged();
}

void VideoViewState::copyError()
{
    const QString error = m_errorText;
    // The lambda captures nothing and takes the text by value: a coroutine keeps its parameters
    // but not the lambda object, which is gone when copyError returns. It also uses no member, so
    // the view may go before the clipboard answers.
    auto copy = [](QString text) -> QCoro::Task<void> {
        const bool copied = co_await copyTextToClipboard(text);
        // The parameter named text hides the lookup function, hence the full qualification.
        media::MediaNotices::instance().show(::pm::text(copied ? "copied" : "copyFailed"), !copied);
    };
    runDetached(copy(error), QStringLiteral("VideoViewState.copyError"));
}

// The error fields are set before setPlaying, because that already emits stateChanged and bindings
// then read the new message.
void VideoViewState::showError(const QString &text)
{
    m_hasError = true;
    m_errorText = text;
    setPlaying(false);
    emit stateChanged();
}

void VideoViewState::setPlaying(bool playing)
{
    m_isPlaying = playing;
    if (playing)
        media::PlaybackWakeLock::instance().hold(this);
    else
        media::PlaybackWakeLock::instance().letGo(this);
    emit stateChanged();
}

} // namespace pm
