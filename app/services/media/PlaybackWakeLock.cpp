// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackWakeLock.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/DeviceServiceChannels.h"
#include "platform/PlatformRegistry.h"

namespace pm::media {

namespace {
// Keeps the display awake from the arrival of the first holder until the last one leaves, with the
// holders kept as a set of addresses. The channel is looked up again for each request.
platform::WakeLockChannel *wakeLock()
{
    auto *channel = platform::channel<platform::WakeLockChannel>(platform::names::kWakeLock);
    return channel && channel->isAvailable() ? channel : nullptr;
}
} // namespace

void PlaybackWakeLock::hold(const void *holder)
{
    // Must be read before the insert, after which the set is never empty.
    const bool first = m_holders.isEmpty();
    m_holders.insert(holder);
    if (!first)
        return;
    if (auto *channel = wakeLock())
        runDetached(channel->enable(QStringLiteral("Playing a video")), QStringLiteral("PlaybackWakeLock.hold"));
    else
        appLogger().debug(QStringLiteral("PlaybackWakeLock: no wake lock on this system"));
}

void PlaybackWakeLock::letGo(const void *holder)
{
    // An unknown holder, or one letting go twice, ends here and releases nothing.
    if (!m_holders.remove(holder) || !m_holders.isEmpty())
        return;
    if (auto *channel = wakeLock())
        runDetached(channel->disable(), QStringLiteral("PlaybackWakeLock.letGo"));
}

} // namespace pm::media
