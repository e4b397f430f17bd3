// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppMain.h"

#include "core/Log.h"
#include "services/api/ServerArgument.h"
#include "shell/l10n/LanguageController.h"
#include "shell/startup/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>

namespace pm {

QString appVersion() { return QStringLiteral(PM_VERSION); }

QStringList qmlImportDirs()
{
    QStringList dirs;
    const QString besideProgram =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../qml"));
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
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Program arguments that pick the server are read here, before the start-up runs.
    applyServerArgument(QCoreApplication::arguments());
    // The window follows later changes of the language setting; Qt's own texts with it.
    LanguageController::instance().attach(view.engine());

    // Runs on the event loop; whatever escapes a step is logged and the program keeps running.
    QPointer<QQuickView> target(&view);
    guardedRun([target]() -> QCoro::Task<void> {
        if (target)
            co_await runStartup(*target, defaultStartupHooks());
    });
}

} // namespace pm
