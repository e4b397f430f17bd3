// SPDX-License-Identifier: GPL-3.0-or-later
#include "TitleBarState.h"

#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"

namespace pm {

void TitleBarState::attach()
{
    if (m_wm)
        return;
    m_wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    if (!m_wm)
        return;
    connect(m_wm, &platform::WindowManagerChannel::maximizedChanged, this, &TitleBarState::setMaximized);
    loadMaximized();
}

void TitleBarState::loadMaximized()
{
    if (m_wm)
        setMaximized(m_wm->isMaximized());
}

void TitleBarState::startDragging()
{
    if (m_wm)
        m_wm->startDragging();
}

void TitleBarState::toggleMaximized()
{
    if (!m_wm)
        return;
    if (m_wm->isMaximized())
        m_wm->unmaximize();
    else
        m_wm->maximize();
}

void TitleBarState::setMaximized(bool on)
{
    if (m_maximized == on)
        return;
    m_maximized = on;
    emit isMaximizedChanged();
}

} // namespace pm
