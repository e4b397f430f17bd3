// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QSet>

namespace pm::media {

/// Keeps the display awake while any video plays. Holders come and go in any order (a video that
/// starts pauses the one before it); the system is asked once when the first arrives and told
/// when the last has gone.
class PlaybackWakeLock : public QObject, public Service<PlaybackWakeLock> {
    Q_OBJECT
    friend class Service<PlaybackWakeLock>;
    PlaybackWakeLock() = default;

public:
    void hold(const void *holder);
    void letGo(const void *holder);
    [[nodiscard]] bool isHeld() const { return !m_holders.isEmpty(); }

private:
    QSet<const void *> m_holders;
};

} // namespace pm::media
