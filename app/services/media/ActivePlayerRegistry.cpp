// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivePlayerRegistry.h"

#include "MediaPlayer.h"

#include <QCoreApplication>
#include <QHash>

namespace pm::media {

namespace {
/// The kept players; they go with the application at the latest.
class KeptPlayers : public QObject {
public:
    // Created at first use as a child of the application. The QPointer turns null once the
    // application has deleted it, so callers must handle a null answer.
    static KeptPlayers *instance()
    {
        static QPointer<KeptPlayers> kept;
        if (!kept && QCoreApplication::instance())
            kept = new KeptPlayers(QCoreApplication::instance());
        return kept;
    }
    ~KeptPlayers() override
    {
        const auto players = m_players;
        for (MediaPlayer *player : players) {
            retirePlayer(*player, this);
            delete player;
        }
    }
    // Takes ownership of the player; another one already kept under the key is retired first.
    void keep(const QString &key, MediaPlayer *player)
    {
        drop(key);
        m_players.insert(key, player);
        const auto stopped = [this, key, player] {
            // A late signal from a replaced player must not drop its successor, and a second stop
            // signal finds no entry.
            if (m_players.value(key) == player)
                drop(key);
        };
        connect(player, &MediaPlayer::playingChanged, this, [stopped](bool playing) {
            if (!playing)
                stopped();
        });
        connect(player, &MediaPlayer::errorOccurred, this, stopped);
    }
    // Hands ownership back to the caller. Disconnecting matters: otherwise the next pause would
    // still delete the player.
    MediaPlayer *take(const QString &key)
    {
        MediaPlayer *player = m_players.take(key);
        if (player)
            player->disconnect(this);
        return player;
    }
    [[nodiscard]] int size() const { return int(m_players.size()); }

private:
    using QObject::QObject;
    void drop(const QString &key)
    {
        // The entry leaves the map before the player is retired, so a signal during that finds
        // nothing to drop again.
        if (MediaPlayer *player = m_players.take(key)) {
            retirePlayer(*player, this);
            // Deleted from the event loop: this may run inside one of the player's own signals.
            player->deleteLater();
        }
    }
    QHash<QString, MediaPlayer *> m_players;
};
} // namespace

void keepPlaying(const QString &key, MediaPlayer *player)
{
    if (KeptPlayers *kept = KeptPlayers::instance()) {
        kept->keep(key, player);
    } else {
        retirePlayer(*player, nullptr);
        delete player;
    }
}

// On false the caller still owns the player; on true `player` is empty and `listener` no longer
// hears from it.
bool keepIfPlaying(const QString &key, bool playing, std::unique_ptr<MediaPlayer> &player, QObject *listener)
{
    if (!player || !playing || key.isEmpty())
        return false;
    player->disconnect(listener);
    keepPlaying(key, player.release());
    return true;
}

MediaPlayer *takeKeptPlayer(const QString &key)
{
    KeptPlayers *kept = KeptPlayers::instance();
    return kept ? kept->take(key) : nullptr;
}

int keptPlayerCount()
{
    KeptPlayers *kept = KeptPlayers::instance();
    return kept ? kept->size() : 0;
}

// The new owner is stored before the previous one is paused. If B takes over from A and A's pause
// callback calls release(A), A no longer matches and B stays active.
void ActivePlayerRegistry::activate(QObject *owner, std::function<void()> pause)
{
    if (owner && m_active == owner)
        return;
    const QPointer<QObject> previous = m_active;
    std::function<void()> pausePrevious = std::move(m_pauseActive);
    m_active = owner;
    m_activeIdentity = owner;
    m_pauseActive = std::move(pause);
    // An owner that went without releasing itself has nothing left to pause.
    if (previous && pausePrevious)
        pausePrevious();
}

// Only the current owner can clear the registration; a release by an earlier owner changes
// nothing.
void ActivePlayerRegistry::release(QObject *owner)
{
    if (!owner || owner != m_activeIdentity)
        return;
    m_active = nullptr;
    m_activeIdentity = nullptr;
    m_pauseActive = nullptr;
}

void ActivePlayerRegistry::pauseActive()
{
    if (m_active && m_pauseActive)
        m_pauseActive();
}

void followActivePlayerRule(MediaPlayer &player)
{
    QObject::connect(&player, &MediaPlayer::playingChanged, &player, [target = &player](bool playing) {
        if (playing)
            activatePausing(*target);
    });
}

// Released first, so the registry cannot pause a disposed player, then disconnected, so the
// listener misses signals from dispose(). A null listener disconnects every receiver.
void retirePlayer(MediaPlayer &player, QObject *listener)
{
    ActivePlayerRegistry::instance().release(&player);
    player.disconnect(listener);
    player.dispose();
}

} // namespace pm::media
