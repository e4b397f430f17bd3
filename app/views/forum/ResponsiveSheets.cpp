// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResponsiveSheets.h"

#include "core/Log.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace pm {

// Decides between the wide and narrow layout and opens a sheet in the matching frame. The layout
// mode setting wins over the width; otherwise the threshold setting decides. The opener takes its
// engine and window from the context item, and returns null when either is absent or the frame
// can't be built.
bool isWideLayoutWidth(double width)
{
    const SettingsStore &s = SettingsStore::instance();
    const QString mode = s.get(settings::layoutMode);
    if (mode == QLatin1String("forceWide"))
        return true;
    if (mode == QLatin1String("forceNarrow"))
        return false;
    // The stored threshold is held to 400 to 1200: a setting of 1500 counts as 1200, so a window
    // exactly 1200 wide is already wide.
    const double threshold = std::round(std::clamp(double(s.get(settings::wideScreenThreshold)), 400.0, 1200.0));
    return width >= threshold;
}

ResponsiveSheets *ResponsiveSheets::create(QQmlEngine *, QJSEngine *)
{
    ResponsiveSheets *sheets = &instance();
    // Without this the QML engine would take ownership of the singleton and delete the shared
    // instance along with itself.
    QJSEngine::setObjectOwnership(sheets, QJSEngine::CppOwnership);
    return sheets;
}

QObject *ResponsiveSheets::showResponsiveSheet(QQuickItem *context, QQmlComponent *builder)
{
    QQmlEngine *engine = qmlEngine(context);
    QQuickWindow *window = context ? context->window() : nullptr;
    if (!engine || !window || !builder)
        return nullptr;
    const bool wide = isWideLayoutWidth(window->width());
    const QUrl frame(wide ? QStringLiteral("qrc:/Pellmar/views/forum/ForumNotificationsDialog.qml")
                          : QStringLiteral("qrc:/Pellmar/views/forum/ForumNotificationsBottomSheet.qml"));
    QQmlComponent component(engine, frame);
    if (component.isError()) {
        appLogger().error(QStringLiteral("showResponsiveSheet failed"), component.errorString());
        return nullptr;
    }
    QObject *sheet = component.createWithInitialProperties(
        {{QStringLiteral("builder"), QVariant::fromValue(builder)},
         {QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}},
        qmlContext(context));
    if (!sheet) {
        appLogger().error(QStringLiteral("showResponsiveSheet failed"), component.errorString());
        return nullptr;
    }
    QJSEngine::setObjectOwnership(sheet, QJSEngine::JavaScriptOwnership);
    // With a parent the sheet isn't garbage collected while open, even if the caller drops the
    // returned object, and it goes away with the window's content.
    sheet->setParent(window->contentItem());
    // The frame deletes itself once it has handed its result on.
    connect(sheet, SIGNAL(finished(QVariant)), sheet, SLOT(deleteLater()));
    // Opening comes after the connection, so a finish during open still deletes the frame.
    QMetaObject::invokeMethod(sheet, "open");
    return sheet;
}

} // namespace pm
