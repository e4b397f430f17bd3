// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtLaunchers.h"

#include "core/Log.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace pm::runner {

using namespace pm::platform;

// Hands addresses and local files to the desktop through QDesktopServices, after cheap checks that
// turn away what could not be opened anyway.
bool QtUrlLauncher::canLaunch(const QUrl &url) const
{
    return url.isValid() && !url.isRelative() && !url.scheme().isEmpty();
}

bool QtUrlLauncher::launch(const QUrl &url, LaunchMode)
{
    // Both modes mean the same on the desktop: this program embeds nothing the system would pick.
    if (!canLaunch(url))
        return false;
    const bool ok = QDesktopServices::openUrl(url);
    // Only the scheme is logged, which keeps the rest of the address out of the log.
    if (!ok)
        appLogger().warning(QStringLiteral("QtUrlLauncher.launch: the system did not open ") + url.scheme()
                            + QStringLiteral(" address"));
    return ok;
}

OpenFileResult QtOpenFile::open(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return OpenFileResult::FileNotFound;
    if (!info.isReadable())
        return OpenFileResult::PermissionDenied;
    // The absolute path makes the URL independent of the working directory. A refusal by the
    // desktop is reported as NoAppToOpen, whatever its cause.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? OpenFileResult::Done
                                                                                   : OpenFileResult::NoAppToOpen;
}

} // namespace pm::runner
