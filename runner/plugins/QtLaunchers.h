// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LauncherChannels.h"

namespace pm::runner {

/// Addresses go to QDesktopServices (xdg-open or the desktop portal on Linux).
class QtUrlLauncher final : public platform::UrlLauncherChannel {
    Q_OBJECT
public:
    using UrlLauncherChannel::UrlLauncherChannel;
    bool canLaunch(const QUrl &url) const override;
    bool launch(const QUrl &url, platform::LaunchMode mode) override;
};

/// Local files go to the default application for their type through QDesktopServices.
class QtOpenFile final : public platform::OpenFileChannel {
    Q_OBJECT
public:
    using OpenFileChannel::OpenFileChannel;
    platform::OpenFileResult open(const QString &path) override;
};

} // namespace pm::runner
