// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Channels.h"
#include "platform/WebViewChannel.h"
#include "screens/browser/BrowserScreenState.h"

#include <QNetworkCookie>
#include <QObject>
#include <QVariantList>

#include <deque>

namespace pm::test {

/// A tab's web view as the screen drives it: what it was asked to do.
class FakeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canGoBack MEMBER canGoBack)
public:
    // The property reads this member directly and has no change signal, so a test can flip it
    // between two calls, but whoever reads it has to read it again to see the new value.
    bool canGoBack = false;
    QStringList calls;
    Q_INVOKABLE void reload() { calls.append(QStringLiteral("reload")); }
    Q_INVOKABLE void stop() { calls.append(QStringLiteral("stop")); }
    Q_INVOKABLE void goBack() { calls.append(QStringLiteral("goBack")); }
    Q_INVOKABLE void goForward() { calls.append(QStringLiteral("goForward")); }
    // The parameters are QVariant, like the untyped parameters of a function declared in QML, so a
    // call made by name with QVariant arguments matches this signature.
    Q_INVOKABLE void pmLoad(const QVariant &url) { calls.append(QStringLiteral("load ") + url.toString()); }
    Q_INVOKABLE void pmFind(const QVariant &text, const QVariant &backward)
    {
        // A forward search adds no suffix: "cat" gives "find cat", and the same text searched
        // backward gives "find cat back".
        calls.append(QStringLiteral("find ") + text.toString()
                     + (backward.toBool() ? QStringLiteral(" back") : QString()));
    }
    Q_INVOKABLE void pmClearFind() { calls.append(QStringLiteral("clearFind")); }
};

/// The web engine's browser side: a cookie list, and what was deleted or set.
class FakeWebView : public platform::WebViewChannel {
    Q_OBJECT
public:
    FakeWebView() : WebViewChannel(platform::names::kWebView) {}
    QList<QNetworkCookie> cookies;
    // The domain is kept as the cookie holds it, leading dot included, so a cookie t for .a.test
    // is listed as "t@.a.test".
    QStringList deleted; // "name@domain"
    // Counts the requests, failed ones included, because the increment comes before storeBroken is
    // looked at.
    int deletedAll = 0;
    int cacheCleared = 0;
    QStringList agents;
    // Makes both cookie deletions report failure while clearing the cache still succeeds, so a
    // test can break one step of a clearing run and watch the others.
    bool storeBroken = false;

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] QString unavailableReason() const override { return {}; }
    QObject *sheetProfile() override { return nullptr; }
    [[nodiscard]] QVariantList hostScripts(const QStringList &) const override { return {}; }
    [[nodiscard]] int hostWorld() const override { return 0; }
    void clearSheetData() override {}
    QObject *browserProfile() override { return nullptr; }
    // The "; wv" part is there to be removed: the user agent test expects the screen to set an
    // agent without it.
    QString engineUserAgent() override { return QStringLiteral("Mozilla/5.0 (X11; Linux; wv) Engine/1"); }
    void setBrowserUserAgent(const QString &agent) override { agents.append(agent); }
    // Deleting does not shorten this list, so a second clearing run sees the same cookies again;
    // check the recorded deletions instead.
    [[nodiscard]] QList<QNetworkCookie> browserCookies() const override { return cookies; }
    bool deleteBrowserCookie(const QNetworkCookie &cookie) override
    {
        if (storeBroken)
            return false;
        deleted.append(QString::fromUtf8(cookie.name()) + u'@' + cookie.domain());
        return true;
    }
    bool deleteAllBrowserCookies() override
    {
        ++deletedAll;
        return !storeBroken;
    }
    bool clearBrowserCache() override
    {
        ++cacheCleared;
        return true;
    }
};

/// Dialog answers given in order, and what each dialog said.
struct DialogScript {
    // Taken from the front, one per dialog. Once the queue is empty, a dialog gets an invalid
    // QVariant, the same answer a dismissed dialog gives.
    std::deque<QVariant> answers;
    QList<AlertOptions> shown;
    // Each pair is the address and the external flag. A launch is recorded even when launchWorks
    // is false, so the size counts attempts.
    QList<std::pair<QUrl, bool>> launched;
    bool launchWorks = true;
    std::optional<QString> savePath;

    // The returned functions capture this, so the script must outlive any screen built from them.
    // The coroutines wait for nothing and finish within the call, which means they don't touch
    // their captures later.
    BrowserScreenPorts ports()
    {
        return {[this](AlertOptions o) -> QCoro::Task<QVariant> {
                    shown.append(o);
                    QVariant a;
                    if (!answers.empty()) {
                        a = answers.front();
                        answers.pop_front();
                    }
                    co_return a;
                },
                [this](const QUrl &url, bool external) {
                    launched.append({url, external});
                    return launchWorks;
                },
                [this](QString) -> QCoro::Task<std::optional<QString>> { co_return savePath; }};
    }
};

} // namespace pm::test
