// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WebViewChannel.h"

#include <QList>
#include <QPointer>

class QQuickWebEngineProfile;

namespace pm::runner {

/// Sets up the web engine; before the application object exists. The engine's sandbox refuses
/// to run as root, so only then it is switched off.
void prepareWebEngine();

/// The embedded web view on QtWebEngine: the sheets' off-the-record profile and the host
/// bridge's scripts.
class QtWebViewSheets : public platform::WebViewChannel {
    Q_OBJECT
public:
    explicit QtWebViewSheets(QString name, QObject *parent = nullptr);
    ~QtWebViewSheets() override;

    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] QString unavailableReason() const override;
    QObject *sheetProfile() override;
    [[nodiscard]] QVariantList hostScripts(const QStringList &handlers) const override;
    [[nodiscard]] int hostWorld() const override;
    void clearSheetData() override;

    QObject *browserProfile() override;
    [[nodiscard]] QString engineUserAgent() override;
    void setBrowserUserAgent(const QString &agent) override;
    [[nodiscard]] QList<QNetworkCookie> browserCookies() const override;
    bool deleteBrowserCookie(const QNetworkCookie &cookie) override;
    bool deleteAllBrowserCookies() override;
    bool clearBrowserCache() override;

private:
    QPointer<QQuickWebEngineProfile> m_profile;
    QPointer<QQuickWebEngineProfile> m_browser;
    QString m_engineAgent;
    QList<QNetworkCookie> m_cookies;
    QList<QQuickWebEngineProfile *> m_retired;
};

} // namespace pm::runner
