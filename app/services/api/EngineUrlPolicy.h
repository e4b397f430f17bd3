// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQmlAbstractUrlInterceptor>

namespace pm {

/// What a QML engine may load from the network: pictures (through the program's network
/// identity), never code. A QML file, a script or a module directory named by an address (a
/// Loader source a server wrote, an import) is refused: the app's views come from its own build.
class EngineUrlPolicy : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl &url, DataType type) override;
    /// The one policy every engine shares (engines do not own their interceptors).
    [[nodiscard]] static EngineUrlPolicy &shared();
};

} // namespace pm
