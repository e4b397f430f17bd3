// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>

namespace pm::platform {

enum class LaunchMode {
    PlatformDefault,     // whatever the system does with the address
    ExternalApplication, // never inside this program (the default browser for web links)
};

/// Opens addresses with the system.
class UrlLauncherChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// Whether the address is one the system could be asked to open (absolute, with a scheme).
    [[nodiscard]] virtual bool canLaunch(const QUrl &url) const = 0;
    /// False when the system refused or nothing handles the address.
    virtual bool launch(const QUrl &url, LaunchMode mode = LaunchMode::PlatformDefault) = 0;
};

enum class OpenFileResult { Done, FileNotFound, PermissionDenied, NoAppToOpen };

/// Opens a local file with the system's default application for its type.
class OpenFileChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    virtual OpenFileResult open(const QString &path) = 0;
};

struct ShareRequest {
    QString text;
    QString subject;
    QStringList filePaths;
};

enum class ShareResult { Shared, Dismissed, Unavailable };

/// The system share sheet.
class ShareChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    virtual QCoro::Task<ShareResult> share(ShareRequest request) = 0;
};

} // namespace pm::platform
