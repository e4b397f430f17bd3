// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecurityNotice.h"

#include "core/Log.h"
#include "services/settings/SettingsStore.h"

#include <QPointer>
#include <QUrl>

namespace pm {

namespace {

// Runs on by itself; a refused write keeps the dismissal for this run only.
QCoro::Task<void> persistDismissal(QString key)
{
    // The dismiss methods drop the returned task, so nobody would see an exception; it has to be
    // caught and logged here.
    try {
        // The key was taken by value because this coroutine can outlive the caller's temporary
        // string.
        co_await SettingsStore::instance().set(key, true);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("SecurityNotice: could not store dismissal"), QString::fromUtf8(e.what()));
    }
}

} // namespace

// Hands QML the same instance that C++ uses. The ownership mark keeps the engine from deleting it
// on shutdown.
SecurityNotice *SecurityNotice::create(QQmlEngine *, QJSEngine *)
{
    auto *notice = &instance();
    QJSEngine::setObjectOwnership(notice, QJSEngine::CppOwnership);
    return notice;
}

// Waits for the settings, merges both stored dismissals into the members and signals once. A
// second call during the wait returns at once, so its end does not mean that the dismissals are
// loaded; loaded() tells that.
QCoro::Task<void> SecurityNotice::loadDismissals()
{
    if (m_loaded || m_loading)
        co_return;
    m_loading = true;
    // Becomes null if the notice is destroyed during the wait, after which no member may be
    // touched.
    QPointer self(this);
    auto &store = SettingsStore::instance();
    try {
        co_await store.ensureLoaded();
    } catch (const std::exception &e) {
        // A failed load goes on with whatever the store returns and still ends as loaded, so it is
        // not repeated.
        appLogger().warning(QStringLiteral("SecurityNotice.loadDismissals failed"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // A dismissal made before the load finished stays dismissed.
    m_insecureContextDismissed = m_insecureContextDismissed
        || store.get(settings::securityNoticeInsecureContextDismissedV1);
    m_fallbackDismissed = m_fallbackDismissed || store.get(settings::securityNoticeHttpsFallbackDismissedV1);
    // Both flags change before the signal, so a listener that asks loaded() sees the final state.
    m_loaded = true;
    m_loading = false;
    emit changed();
}

// Only an entry that asks for HTTPS can fall back: with a base URL of scheme "http" it raises the
// notice, with "https" it clears it. An entry that does not ask for HTTPS clears it whatever the
// URL. QUrl lowercases the scheme, so "HTTPS" matches too.
void SecurityNotice::checkTransport(bool entryAsksHttps, const QString &baseUrl)
{
    if (entryAsksHttps && QUrl(baseUrl).scheme() != u"https")
        reportHttpsFallback();
    else
        clearHttpsFallback();
}

// Repeated reports while the fallback is active do nothing, which gives one signal and one log
// entry per fallback rather than one per check.
void SecurityNotice::reportHttpsFallback()
{
    if (m_fallbackActive)
        return;
    m_fallbackActive = true;
    emit changed();
    appLogger().warning(QStringLiteral("SecurityNotice: HTTPS was requested but unreachable, fell back to HTTP"));
}

// Leaves m_fallbackDismissed alone, so a later fallback stays hidden once the user has dismissed
// the notice for good.
void SecurityNotice::clearHttpsFallback()
{
    if (!m_fallbackActive)
        return;
    m_fallbackActive = false;
    emit changed();
}

// Hides the notice but leaves fallbackActive() true, as the connection itself has not changed. The
// flag and the signal come before the write, so the notice goes without waiting for the store.
void SecurityNotice::dismissHttpsFallbackForGood()
{
    if (m_fallbackDismissed)
        return;
    m_fallbackDismissed = true;
    emit changed();
    persistDismissal(settings::securityNoticeHttpsFallbackDismissedV1.key.toString());
    appLogger().info(QStringLiteral("SecurityNotice: https fallback banner dismissed for good"));
}

// Works like the fallback dismissal, but the insecure state is not kept here:
// insecureContextNoticeVisible() gets it from its caller.
void SecurityNotice::dismissInsecureContextForGood()
{
    if (m_insecureContextDismissed)
        return;
    m_insecureContextDismissed = true;
    emit changed();
    persistDismissal(settings::securityNoticeInsecureContextDismissedV1.key.toString());
    appLogger().info(QStringLiteral("SecurityNotice: insecure context banner dismissed for good"));
}

std::span<const LocalizedText> securityNoticeTexts()
{
    // Static, because the returned span only points at the rows. Each row holds the lookup key,
    // the English text and two Chinese texts, and must keep that order.
    static const LocalizedText rows[] = {
        {"fallbackTitle", "Connection Fell Back to Unencrypted HTTP", "连接已自动降级为明文 HTTP",
         "連已自動降為明文 HTTP"},
        {"fallbackMessage",
         "HTTPS was enabled, but this server could not open an encrypted connection. Your traffic is now sent over "
         "plain HTTP.",
         "已启用 HTTPS，但该服务器未能建立加密连接，当前流量以明文传输",
         "已啟 HTTPS，然此服器未能立加密之連，今流量以明文傳"},
        {"credentialsTitle", "Credentials are Unencrypted", "登录凭据将以未加密方式保存", "登入之憑將以未加密之式存"},
        {"credentialsMessage", "WebCrypto is not available in HTTP, credentials won't be securely stored",
         "WebCrypto 在 HTTP 下不可用，凭据将不会以加密方式安全存储", "WebCrypto 不可於 HTTP，憑證將不以加密安存"},
        // The desktop's own case: the keyring refused (its prompt cancelled) or is not there at all.
        {"keyringTitle", "Keyring Unavailable: Sign-in Not Saved", "密钥环不可用：登录信息未保存",
         "密鑰環不可用：登入之憑未存"},
        {"keyringMessage",
         "The desktop keyring refused access or is not available, so your sign-in is kept for this run only. Unlock "
         "or set up the keyring (such as GNOME Keyring or KWallet), then sign in again to stay signed in.",
         "桌面密钥环拒绝了访问或不可用，登录信息只保留到本次退出。请解锁或设置密钥环（如 GNOME 密钥环或 "
         "KWallet），然后重新登录即可保持登录。",
         "桌面密鑰環拒其取用或不可用，登入之憑僅存至此次退出。請解鎖或設密鑰環（如 GNOME 密鑰環或 "
         "KWallet），而後復登入，乃可常保登入。"},
        {"dismiss", "Dismiss", "知道了", "知之"},
    };
    return rows;
}

} // namespace pm
