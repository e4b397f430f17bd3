// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// Same scheme, host and port (the scheme's default port when none is written).
[[nodiscard]] bool isSameOrigin(const QUrl &a, const QUrl &b);
/// http and https addresses with a host: the only ones a sheet or the browser is given.
[[nodiscard]] bool isWebAddress(const QUrl &url);
/// Whether a failed load is one to show: not a navigation the view refused or stopped
/// (net::ERR_ABORTED), not an address of another scheme.
[[nodiscard]] bool isShownLoadFailure(const QUrl &url, int errorCode);

/// The host object a sheet's page reaches over the web channel ("pellmarHost"). A call counts
/// only for one of the sheet's handlers and only from a frame of the allowed origin (the origin
/// the browser engine reports for the calling frame, never the view's current address).
class WebHostBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl allowedOrigin READ allowedOrigin WRITE setAllowedOrigin NOTIFY changed)
    Q_PROPERTY(QStringList handlers READ handlers WRITE setHandlers NOTIFY changed)
public:
    using QObject::QObject;
    [[nodiscard]] QUrl allowedOrigin() const { return m_origin; }
    void setAllowedOrigin(const QUrl &origin);
    [[nodiscard]] QStringList handlers() const { return m_handlers; }
    void setHandlers(const QStringList &handlers);

    /// From the page's bridge script: the handler, its first argument, the caller's origin.
    Q_INVOKABLE void call(const QString &name, const QVariant &argument, const QString &origin);

signals:
    void changed();
    void handlerCalled(const QString &name, const QVariant &argument);

private:
    QUrl m_origin;
    QStringList m_handlers;
};

/// The embedded web view channel for QML: the sheets' profile, the bridge's scripts, the wipe.
class WebSheetSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QString unavailableReason READ unavailableReason CONSTANT)
    Q_PROPERTY(QObject *profile READ profile CONSTANT)
    Q_PROPERTY(int hostWorld READ hostWorld CONSTANT)
public:
    using QObject::QObject;
    static WebSheetSupport *create(QQmlEngine *, QJSEngine *) { return new WebSheetSupport(); }
    [[nodiscard]] bool available() const;
    [[nodiscard]] QString unavailableReason() const;
    [[nodiscard]] QObject *profile() const;
    [[nodiscard]] int hostWorld() const;
    Q_INVOKABLE QVariantList hostScripts(const QStringList &handlers) const;
    /// Cookies and cache of the sheets' profile (logged on failure).
    Q_INVOKABLE void clearData() const;
    /// The script that wipes the page's own storage.
    Q_INVOKABLE static QString clearStorageScript();
    /// Logs a failed step of the wipe.
    Q_INVOKABLE static void logStorageClearFailure(const QString &error);
    /// The clipboard's plain text, trimmed; empty when there is none or it cannot be read.
    Q_INVOKABLE static QString clipboardText();
};

/// The in-app sign-in page's state: the navigation rules, the banner of a refused address,
/// the load error, the host now shown, and the ticket hand-back.
class ExternalAuthPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QStringList allowedHosts READ allowedHosts WRITE setAllowedHosts NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QString blockedUrl READ blockedUrl NOTIFY changed)
    Q_PROPERTY(QString shownHost READ shownHost NOTIFY changed)
    /// The page's origin left the authorisation origin and its allowed hosts.
    Q_PROPERTY(bool outsideAllowed READ outsideAllowed NOTIFY changed)
public:
    using QObject::QObject;
    [[nodiscard]] QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    [[nodiscard]] QStringList allowedHosts() const { return m_hosts; }
    void setAllowedHosts(const QStringList &hosts);
    [[nodiscard]] QString loadError() const { return m_loadError; }
    [[nodiscard]] QString blockedUrl() const { return m_blockedUrl; }
    [[nodiscard]] QString shownHost() const { return m_shownHost; }
    [[nodiscard]] bool outsideAllowed() const { return m_outside; }

    [[nodiscard]] bool isSameOrigin(const QUrl &url) const;
    /// Whether the view may go there; main-frame web navigations are always allowed.
    Q_INVOKABLE bool allowNavigation(const QUrl &url, bool mainFrame);
    /// The view's address changed: the header shows its host.
    Q_INVOKABLE void setCurrentUrl(const QUrl &url);
    Q_INVOKABLE void setMainFrameLoadFailed(const QString &description);
    /// A failed main-frame load as the view reports it; a refused or stopped navigation is none.
    Q_INVOKABLE void loadFailed(const QUrl &url, int errorCode, const QString &description);
    /// A handler call that passed the bridge: a usable ticket closes the page (once).
    Q_INVOKABLE void onTicketMessage(const QVariant &argument);
    /// The page closed by other means: later calls change nothing.
    Q_INVOKABLE void markClosed() { m_closed = true; }

signals:
    void changed();
    void ticketReceived(const QString &ticket, const QVariant &state);

private:
    QUrl m_url;
    QStringList m_hosts;
    QString m_loadError;
    QString m_blockedUrl;
    QString m_shownHost;
    bool m_outside = false;
    bool m_closed = false;
};

/// The web captcha page: the first non-empty token closes it.
class CaptchaSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    using QObject::QObject;
    [[nodiscard]] QString errorText() const { return m_errorText; }
    Q_INVOKABLE void onCaptchaDone(const QVariant &argument);
    Q_INVOKABLE void setMainFrameLoadFailed(const QString &description);
    Q_INVOKABLE void loadFailed(const QUrl &url, int errorCode, const QString &description);
    Q_INVOKABLE void markClosed() { m_closed = true; }

signals:
    void changed();
    void tokenReceived(const QString &token);

private:
    QString m_errorText;
    bool m_closed = false;
};

} // namespace pm
