// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QList>
#include <QNetworkCookie>
#include <QStringList>
#include <QVariantList>

namespace pm::platform {

/// The embedded web view of the sign-in and captcha sheets. The sheets share one
/// off-the-record profile of their own (never the built-in browser's cookies or cache); their
/// pages reach the host's named handlers through a web channel that exists in the main frame
/// only, in a script world of its own, and every call carries the calling frame's origin as the
/// browser engine reports it.
class WebViewChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    /// The sheets' profile, to be set as the view's profile; a new one after every wipe.
    [[nodiscard]] virtual QObject *sheetProfile() = 0;
    /// The user scripts a sheet's view installs so its page can call the named handlers: each
    /// handler becomes a function of the page's window, and a call reaches the web channel object
    /// "pellmarHost" as call(name, argument, origin of the calling frame).
    [[nodiscard]] virtual QVariantList hostScripts(const QStringList &handlers) const = 0;
    /// The script world the web channel must live in (the view's webChannelWorld).
    [[nodiscard]] virtual int hostWorld() const = 0;
    /// Deletes the sheets' cookies and their whole cache; a failing step is logged and the next
    /// one still runs. The page's own storage is cleared by a script in the page.
    virtual void clearSheetData() = 0;

    // The built-in browser: one persistent profile of its own below the app-support folder.
    /// The browser's profile, to be set as every tab's profile; null without the web engine.
    [[nodiscard]] virtual QObject *browserProfile() = 0;
    /// The engine's own user agent, before any the app sets.
    [[nodiscard]] virtual QString engineUserAgent() = 0;
    /// The agent every browser tab sends from its next request on; empty: the engine's own.
    virtual void setBrowserUserAgent(const QString &agent) = 0;
    /// The cookies the browser's store holds now, as its notices reported them.
    [[nodiscard]] virtual QList<QNetworkCookie> browserCookies() const = 0;
    /// False when the store cannot be reached; the deletion itself completes in the engine.
    virtual bool deleteBrowserCookie(const QNetworkCookie &cookie) = 0;
    virtual bool deleteAllBrowserCookies() = 0;
    virtual bool clearBrowserCache() = 0;
};

} // namespace pm::platform
