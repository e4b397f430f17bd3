// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// Whether a window this wide lays out wide, by the layout settings.
[[nodiscard]] bool isWideLayoutWidth(double width);

/// showResponsiveSheet: a panel at the right edge of a wide window, a bottom sheet otherwise,
/// chosen at each call from the window's width. The frame closes with the content's
/// closeRequested(result) and then signals finished(result) (undefined when dismissed).
class ResponsiveSheets : public QObject, public Service<ResponsiveSheets> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    friend class Service<ResponsiveSheets>;
    ResponsiveSheets() = default;

public:
    static ResponsiveSheets *create(QQmlEngine *, QJSEngine *);

    /// The frame opened in context's window over builder's content; null without a window.
    Q_INVOKABLE QObject *showResponsiveSheet(QQuickItem *context, QQmlComponent *builder);
};

} // namespace pm
