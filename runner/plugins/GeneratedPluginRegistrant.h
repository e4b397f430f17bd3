// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QQuickView;

namespace pm::platform {
class PlatformRegistry;
}

namespace pm::runner {

/// Plug-in keys in registration order (28 kinds).
[[nodiscard]] const QStringList &generatedPluginKeys();

/// Registers every platform plug-in kind with the registry, in the fixed order of generatedPluginKeys().
/// The window is the main window the window-manager and display plug-ins serve.
void registerGeneratedPlugins(platform::PlatformRegistry &registry, QQuickView &mainWindow);

} // namespace pm::runner
