// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoldToConfirmState.h"

#include "core/Clock.h"

#include <algorithm>

namespace pm {

// Runs a repeating timer from press until release or the last tick, and derives both the progress
// and the holding state from it.
HoldToConfirmState::~HoldToConfirmState() { stopTimer(); }

bool HoldToConfirmState::holding() const { return m_timer && m_timer->isActive(); }

void HoldToConfirmState::press()
{
    stopTimer();
    // Haptic feedback: desktops have none.
    m_ticks = 0;
    m_timer = new Timer(this);
    connect(m_timer, &Timer::timeout, this, &HoldToConfirmState::tick);
    m_timer->start(kTickMs);
    emit progressChanged();
}

void HoldToConfirmState::release()
{
    stopTimer();
    setProgress(0);
}

void HoldToConfirmState::tick()
{
    ++m_ticks;
    setProgress(std::clamp(double(m_ticks) / kTicks, 0.0, 1.0));
    if (m_ticks >= kTicks) {
        stopTimer();
        // The holding state shares this signal and turned false only when the timer stopped, after
        // setProgress had signalled.
        emit progressChanged();
        emit confirmed();
    }
}

void HoldToConfirmState::stopTimer()
{
    if (m_timer) {
        m_timer->stop();
        // Deferred because tick reaches this from the timer's own timeout signal.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void HoldToConfirmState::setProgress(double p)
{
    if (p == m_progress)
        return;
    m_progress = p;
    emit progressChanged();
}

} // namespace pm
