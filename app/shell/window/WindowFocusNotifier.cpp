// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFocusNotifier.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"

#include <QJSEngine>

namespace pm {

// Holds one flag for whether the window has the user's attention. initialize connects it to the
// window manager's focus events, and other code can set it through setValue; both signal only real
// changes.
WindowFocusNotifier *WindowFocusNotifier::create(QQmlEngine *, QJSEngine *)
{
    WindowFocusNotifier *n = &instance();
    QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
    return n;
}

void WindowFocusNotifier::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}

QCoro::Task<void> WindowFocusNotifier::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the channel is checked, so a call that found no window manager is not repeated.
    m_initialized = true;
    auto *wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    if (!wm || !wm->isAvailable()) {
        appLogger().warning(QStringLiteral("Failed to read initial window focus state: window manager not available"));
        co_return;
    }
    connect(wm, &platform::WindowManagerChannel::focusChanged, this, &WindowFocusNotifier::setValue);
    try {
        // A focused but hidden window counts as not focused. Connecting first means that later
        // focus changes are followed even if this read throws.
        setValue(wm->isFocused() && wm->isVisible());
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("Failed to read initial window focus state: ")
                            + QString::fromUtf8(e.what()));
    }
}

} // namespace pm
