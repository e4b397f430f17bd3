// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

class QQmlEngine;
class QQuickWindow;

namespace pm::platform {

/// Gives native extensions the QML engine and window the app runs in.
class EngineContextChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// Null once the main window is gone.
    [[nodiscard]] virtual QQmlEngine *engine() const = 0;
    [[nodiscard]] virtual QQuickWindow *window() const = 0;
};

} // namespace pm::platform
