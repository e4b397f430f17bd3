// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QQuickView;
class QQmlEngine;

namespace pm {

/// The version, defined once in the build.
[[nodiscard]] QString appVersion();

/// Folders the engine searches for the "Pellmar" module (next to the program, then the build tree).
[[nodiscard]] QStringList qmlImportDirs();
void addQmlImportDirs(QQmlEngine &engine);

/// The library's entry point. The runner calls it once its plug-ins are registered and the
/// main window exists; the app's start-up then runs on the event loop.
void appMain(QQuickView &view);

} // namespace pm
