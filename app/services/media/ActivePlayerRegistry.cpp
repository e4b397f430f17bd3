// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivePlayerRegistry.h"

#include "MediaPlayer.h"

namespace pm::media {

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
        if (!playing)
            return;
        QPointer<MediaPlayer> weak(target);
        ActivePlayerRegistry::instance().activate(target, [weak] {
            if (weak)
                weak->pause();
        });
    });
}

void retirePlayer(MediaPlayer &player, QObject *listener)
{
    ActivePlayerRegistry::instance().release(&player);
    player.disconnect(listener);
    player.dispose();
}

} // namespace pm::media
