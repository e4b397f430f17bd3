// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppMain.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "services/api/session/SignInHandOver.h"
#include "services/media/EngineUrlPolicy.h"
#include "services/media/ImageProvider.h"
#include "services/update/UpdateService.h"
#include "services/update/UpdateSettings.h"
#include "shell/l10n/LanguageController.h"
#include "shell/root/ClientAppState.h"
#include "shell/startup/QuitPath.h"
#include "shell/startup/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>

#include <dlfcn.h>

namespace pm {

QString appVersion() { return QStringLiteral(PM_VERSION); }

namespace {

const char kAnchor = 0;

// The folder of the file this code was loaded from: the library, or a program linking it whole.
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(&kAnchor, &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
}

} // namespace

QStringList qmlImportDirs()
{
    // Installed, the modules lie beside the library (lib/pellmar_client/qml); in a build folder, one
    // level up from it (build/<preset>/qml), for the program, the tests and the benchmarks alike.
    const QString own = ownFolder();
    if (own.isEmpty())
        return {};
    for (const QString &candidate : {own + QStringLiteral("/qml"), own + QStringLiteral("/../qml")}) {
        const QDir dir(candidate);
        if (dir.exists(QStringLiteral("Pellmar/qmldir")))
            return {dir.canonicalPath()};
    }
    return {};
}

void addQmlImportDirs(QQmlEngine &engine)
{
    for (const QString &dir : qmlImportDirs())
        engine.addImportPath(dir);
    // Every engine that shows the app's views decodes its pictures through the file cache.
    media::ImageProvider::install(engine);
    // The engine fetches nothing itself: web pictures go through the pipeline (the policy below
    // sends them there), which carries the program's identity; code comes from the build.
    if (!engine.networkAccessManagerFactory())
        engine.setNetworkAccessManagerFactory(&EngineNetworkAccessFactory::shared());
    if (!engine.urlInterceptors().contains(&EngineUrlPolicy::shared()))
        engine.addUrlInterceptor(&EngineUrlPolicy::shared());
}

void appMain(QQuickView &view)
{
    addQmlImportDirs(*view.engine());
    quietScriptCompilerHints();
    // Before anything the program starts could inherit the descriptor.
    receiveSignInHandOver();
    // A signal or the session's end quits through the event loop, which closes the stores.
    installQuitPath();
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // The window follows later changes of the language setting; Qt's own texts with it.
    LanguageController::instance().attach(view.engine());
    // The root view's automatic update check and its prompt.
    root::ClientAppState::setAutomaticUpdateCheck([](QObject *context) {
        runDetached(update::UpdateService::instance().runAutomaticCheck(QPointer<QObject>(context)),
                    QStringLiteral("UpdateService.runAutomaticCheck"));
    });
    root::ClientAppState::setUpdatesConfigured([] { return update::UpdateSettings::current().configured(); });

    // Runs on the event loop; whatever escapes a step is logged and the program keeps running.
    QPointer<QQuickView> target(&view);
    guardedRun([target]() -> QCoro::Task<void> {
        if (target)
            co_await runStartup(*target, defaultStartupHooks());
    });
}

} // namespace pm
