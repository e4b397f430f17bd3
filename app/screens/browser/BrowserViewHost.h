// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlComponent;
class QQmlEngine;
class QJSEngine;

namespace pm {

class BrowserScreenState;

namespace platform {
class WebViewChannel;
}

/// Keeps every tab's web view alive for the whole run, also while the browser screen is closed,
/// and hands the mounted screen the views' events. A view is parked (no visual parent) when its
/// screen goes and placed into the next screen's page area; closing or resetting its tab frees it.
class BrowserViewHost : public QObject, public Service<BrowserViewHost> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject *screen READ screenObject NOTIFY screenChanged)
    Q_PROPERTY(QObject *profile READ profile CONSTANT)
    friend class Service<BrowserViewHost>;

public:
    static BrowserViewHost *create(QQmlEngine *, QJSEngine *);
    ~BrowserViewHost() override;

    /// The tab's view (made from the component with the initial properties the first time),
    /// placed into the slot.
    Q_INVOKABLE QQuickItem *attachView(const QString &keepAliveId, QQmlComponent *component, QQuickItem *slot,
                                       const QVariantMap &initial);
    /// Frees the view of a closed or reset tab.
    void release(const QString &keepAliveId);
    [[nodiscard]] int liveViews() const { return int(m_views.size()); }
    [[nodiscard]] QQuickItem *view(const QString &keepAliveId) const { return m_views.value(keepAliveId); }

    /// Navigation decision for a page: {allow, load (a fallback to load instead), external}.
    Q_INVOKABLE static QVariantMap navigation(const QUrl &url, bool linkClicked);
    Q_INVOKABLE static QString themeColorScript();
    Q_INVOKABLE static QString darkSchemeScript();
    /// The title a page's own alert and confirm dialogs carry: the page's host.
    Q_INVOKABLE static QString pageDialogTitle(const QString &pageUrl);
    /// A site badge: {letter, color}; the letter of the title, else of the host, else "?", and a
    /// colour fixed by the host.
    Q_INVOKABLE static QVariantMap badgeFor(const QString &title, const QString &address);

    [[nodiscard]] QObject *screenObject() const;
    [[nodiscard]] BrowserScreenState *screen() const;
    void setScreen(BrowserScreenState *screen);

    [[nodiscard]] platform::WebViewChannel *channel() const;
    [[nodiscard]] QObject *profile() const;
    /// Makes the tab manager give tabs handles that free their views here.
    void installKeepAlive();

    // Values shared by every screen instance of the run.
    std::optional<QString> cachedUserAgent;
    std::optional<bool> cachedMixedContentAllowed;
    std::optional<QString> defaultUserAgentCache;
    /// The library page's pick, for the screen that shows again after it.
    std::optional<QString> libraryPick;
    bool returningFromLibrary = false;
    /// The address each tab last wrote to the history, by tab id.
    QHash<int, QString> recordedUrl;

signals:
    void screenChanged();

private:
    BrowserViewHost() = default;
    QHash<QString, QPointer<QQuickItem>> m_views;
    QPointer<QObject> m_screen;
};

} // namespace pm
