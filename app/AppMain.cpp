// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppMain.h"

#include "core/Log.h"
#include "services/api/ServerArgument.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQuickView>

namespace pm {

QString appVersion() { return QStringLiteral(PM_VERSION); }

QStringList qmlImportDirs()
{
    QStringList dirs;
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../qml"));
    if (QDir(besideProgram).exists(QStringLiteral("Pellmar")))
        dirs.append(besideProgram);
    const QString buildDir = QStringLiteral(PM_QML_BUILD_DIR);
    if (!dirs.contains(buildDir) && QDir(buildDir).exists())
        dirs.append(buildDir);
    return dirs;
}

void addQmlImportDirs(QQmlEngine &engine)
{
    for (const QString &dir : qmlImportDirs())
        engine.addImportPath(dir);
}

void appMain(QQuickView &view)
{
    addQmlImportDirs(*view.engine());
    applyServerArgument(QCoreApplication::arguments());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Placeholder until the start-up sequence mounts the root view.
    view.setSource(QUrl(QStringLiteral("qrc:/Pellmar/shell/PlaceholderPage.qml")));
    if (view.status() == QQuickView::Error) {
        for (const auto &e : view.errors())
            appLogger().error(QStringLiteral("appMain: view failed to load"), e.toString());
    }
    view.show();
    appLogger().info(QStringLiteral("Pellmar Client %1: placeholder page shown (start-up sequence not built yet)").arg(appVersion()));
}

} // namespace pm
