// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "services/l10n/LocalizedText.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <span>

namespace pm {

/// Warns about two weaknesses of the connection's protection: an HTTPS entry that had to fall
/// back to plain HTTP, and credentials that cannot be stored encrypted. Each notice can be
/// dismissed for good; dismissals survive restarts and hold for every server.
class SecurityNotice : public QObject, public Service<SecurityNotice> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool insecureContextDismissed READ insecureContextDismissed NOTIFY changed)
    Q_PROPERTY(bool fallbackDismissed READ fallbackDismissed NOTIFY changed)
    Q_PROPERTY(bool fallbackActive READ fallbackActive NOTIFY changed)
    Q_PROPERTY(bool httpsFallbackNoticeVisible READ httpsFallbackNoticeVisible NOTIFY changed)
    friend class Service<SecurityNotice>;
    SecurityNotice() = default;

public:
    static SecurityNotice *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool insecureContextDismissed() const { return m_insecureContextDismissed; }
    [[nodiscard]] bool fallbackDismissed() const { return m_fallbackDismissed; }
    [[nodiscard]] bool fallbackActive() const { return m_fallbackActive; }
    [[nodiscard]] bool httpsFallbackNoticeVisible() const { return m_fallbackActive && !m_fallbackDismissed; }
    /// The unencrypted-credentials notice shows while the credential store reports an insecure context.
    [[nodiscard]] Q_INVOKABLE bool insecureContextNoticeVisible(bool credentialsInsecure) const
    {
        return credentialsInsecure && !m_insecureContextDismissed;
    }

    /// Start-up: reads both dismissals once per process.
    QCoro::Task<void> loadDismissals();

    /// Called whenever the client works out its base URL.
    void checkTransport(bool entryAsksHttps, const QString &baseUrl);
    void reportHttpsFallback();
    void clearHttpsFallback();

    Q_INVOKABLE void dismissHttpsFallbackForGood();
    Q_INVOKABLE void dismissInsecureContextForGood();

signals:
    void changed();

private:
    bool m_loaded = false;
    bool m_loading = false;
    bool m_insecureContextDismissed = false;
    bool m_fallbackDismissed = false;
    bool m_fallbackActive = false;
};

/// The texts of the two notices: "fallbackTitle", "fallbackMessage", "credentialsTitle",
/// "credentialsMessage", "keyringTitle", "keyringMessage" (the keyring refused or missing), "dismiss".
[[nodiscard]] std::span<const LocalizedText> securityNoticeTexts();

} // namespace pm
