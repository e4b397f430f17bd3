// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace pm::media {

class MediaPlayer;

/// The one player that plays app-wide: whoever starts playing pauses the one before. An owner is
/// whatever object the caller names (a player, a video view), compared by identity.
class ActivePlayerRegistry : public QObject, public Service<ActivePlayerRegistry> {
    Q_OBJECT
    friend class Service<ActivePlayerRegistry>;
    ActivePlayerRegistry() = default;

public:
    /// Makes owner the active one and runs the pause of the one before it (unless that is gone).
    void activate(QObject *owner, std::function<void()> pause);
    /// Forgets owner when it is the active one.
    void release(QObject *owner);
    /// Pauses whoever plays (the window went away); it stays the active one.
    void pauseActive();
    [[nodiscard]] QObject *active() const { return m_active; }

private:
    const QObject *m_activeIdentity = nullptr;
    QPointer<QObject> m_active;
    std::function<void()> m_pauseActive;
};

/// Makes owner (a player, a video view) the active one now: another that starts calls its pause(),
/// unless it is gone by then.
template <typename Owner>
void activatePausing(Owner &owner)
{
    QPointer<Owner> weak(&owner);
    ActivePlayerRegistry::instance().activate(&owner, [weak] {
        if (weak)
            weak->pause();
    });
}
/// For a player that is its own owner (the audio card, the voice bubble): each time it starts it
/// becomes the active one (activatePausing), and another that starts pauses it.
void followActivePlayerRule(MediaPlayer &player);
/// Lets go of a player for good: out of the registry, no more signals to listener, disposed.
void retirePlayer(MediaPlayer &player, QObject *listener);

/// A list recycles its rows: a row's player that plays when the row moves to another message, or
/// goes, plays on here for its message (key) until it stops or fails, and the next row of that
/// message takes it back. The caller has disconnected it from itself; the keeper owns it.
void keepPlaying(const QString &key, MediaPlayer *player);
/// A row's hand-over: a player that plays, with a key, stops sending signals to listener and
/// goes to the keeper (player is then empty). True when it was handed over.
bool keepIfPlaying(const QString &key, bool playing, std::unique_ptr<MediaPlayer> &player, QObject *listener);
/// The player kept for key, now the caller's; null when none is.
[[nodiscard]] MediaPlayer *takeKeptPlayer(const QString &key);
[[nodiscard]] int keptPlayerCount();

} // namespace pm::media
