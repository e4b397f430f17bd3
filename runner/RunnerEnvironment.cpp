// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunnerEnvironment.h"

#include "core/Paths.h"
#include "plugins/QtWebViewSheets.h"
#include "shell/startup/StartupServices.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace pm::runner {

void prepareEnvironment(const QStringList &arguments)
{
    const QString home = paths::configureFromArguments(arguments);
    // The messages, preferences and keys are no other local user's to read.
    paths::keepFilesPrivate();
    if (!home.isEmpty()) {
        // Qt's own files (QML cache, web engine profile) follow the profile folder too.
        auto put = [&](const char *name, const QString &sub) {
            const QString dir = QDir(home).filePath(sub);
            QDir().mkpath(dir);
            qputenv(name, dir.toLocal8Bit());
        };
        put("XDG_DATA_HOME", QStringLiteral("xdg/data"));
        put("XDG_CACHE_HOME", QStringLiteral("xdg/cache"));
        put("XDG_CONFIG_HOME", QStringLiteral("xdg/config"));
    }
    // The GL driver writes its shader cache through a mapped file: on a full disk that write ends the
    // program (SIGBUS) wherever the cache lives. Its shaders are compiled again at each start instead.
    if (qEnvironmentVariableIsEmpty("MESA_SHADER_CACHE_DISABLE")
        && qEnvironmentVariableIsEmpty("MESA_SHADER_CACHE_DIR"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    // The on-screen keyboard only where the user asked for it or no keyboard is plugged in; the
    // window shows it itself (above the focused field), not in a window of its own.
    const QByteArray userIm = qgetenv("QT_IM_MODULE");
    if (wantsOnScreenKeyboard(userIm, !userIm.isEmpty() || hasHardwareKeyboard())) {
        qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
        if (qEnvironmentVariableIsEmpty("QT_VIRTUALKEYBOARD_DESKTOP_DISABLE"))
            qputenv("QT_VIRTUALKEYBOARD_DESKTOP_DISABLE", "1");
    }
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    prepareWebEngine();
}

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("pellmar_client"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pellmar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PM_VERSION));
    // Names the installed desktop entry, so the desktop shows the window, its notifications and its
    // tray icon as this app (the window's class is the application name, its StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral(PM_APP_ID));
}

QString requestedInformation(const CommandLine &options)
{
    if (options.help)
        return CommandLine::helpText();
    if (options.version)
        return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
            + QLatin1Char('\n');
    return {};
}

} // namespace pm::runner
