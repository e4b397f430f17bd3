// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QQuickView;
class QQmlEngine;

namespace pm {

/// The version, defined once in the build.
[[nodiscard]] QString appVersion();

/// The folder the engine searches for the "Pellmar" module: beside the library once installed, else
/// the build folder's, both found from where the library was loaded. Empty when neither holds it.
[[nodiscard]] QStringList qmlImportDirs();
void addQmlImportDirs(QQmlEngine &engine);

/// The library's entry point. The runner calls it once its plug-ins are registered and the
/// main window exists; the app's start-up then runs on the event loop.
void appMain(QQuickView &view);

} // namespace pm
