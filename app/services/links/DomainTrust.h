// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace pm {

/// Which hosts the app reaches for the user without asking: the trusted patterns of the settings
/// (or the built-in list while none are set), and the host of the server the app speaks to. Links
/// to other hosts ask first, and images from them are not loaded. Hosts are compared as the URL
/// parser gives them (never a user-info part), in lower case, without trailing dots, in their
/// ASCII form; patterns the same way.
class DomainTrust : public QObject, public Service<DomainTrust> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    friend class Service<DomainTrust>;

public:
    /// Where the server's base URL comes from (the API client unless a test says otherwise).
    using BaseUrlSource = std::function<QCoro::Task<QString>()>;

    static DomainTrust *create(QQmlEngine *, QJSEngine *);

    /// Applies while the trusted-domains setting is empty; written out with the first added host.
    [[nodiscard]] static QStringList builtInPatterns();
    /// A host (already normalised) against one pattern: an exact host, or "*." and a base that
    /// matches the base and every host below it. A path after the host is ignored. A wildcard over
    /// a single label ("*.com") or without a base matches nothing.
    [[nodiscard]] static bool matchesPattern(const QString &host, const QString &pattern);

    [[nodiscard]] QStringList trustedDomainPatterns() const;
    /// The pieces of a list typed one per line (commas also separate), trimmed, blanks dropped.
    [[nodiscard]] static QStringList splitPatterns(const QString &text);
    /// Relative addresses (a path on the server) and http(s) URLs of a trusted host; nothing else.
    QCoro::Task<bool> isTrustedUri(QUrl uri);
    QCoro::Task<bool> isTrustedHost(QString host);
    /// The server's host, cached once known; none while the base URL cannot be had.
    QCoro::Task<std::optional<QString>> serverHost();
    /// After the server list changed or another server was chosen.
    QCoro::Task<void> refreshServerHost();

    [[nodiscard]] bool imageBlockEnabled() const;
    [[nodiscard]] bool linkWarningEnabled() const;
    QCoro::Task<bool> shouldBlockImage(QUrl uri);

    /// Host -> how often the user opened an untrusted link to it.
    [[nodiscard]] QHash<QString, int> loadConfirmCounts() const;
    [[nodiscard]] int confirmCount(const QString &host) const;
    /// Asked more than once: the warning then offers to trust the host.
    [[nodiscard]] bool isFrequentlyConfirmed(const QString &host) const;
    QCoro::Task<void> recordConfirm(QUrl uri);
    QCoro::Task<void> saveConfirmCounts(QHash<QString, int> counts);

    /// Appends host + "/*" to the list in effect unless the host is trusted already.
    QCoro::Task<void> addTrustedHost(QString host);
    QCoro::Task<void> saveTrustedDomains(QStringList patterns);
    /// Removes the stored list, so that the built-in one applies again.
    QCoro::Task<void> resetTrustedDomains();
    /// For the settings page after it removed the setting (back to the built-in list).
    Q_INVOKABLE void notifyChanged() { emit changed(); }

    void setBaseUrlSource(BaseUrlSource source) { m_baseUrlSource = std::move(source); }

signals:
    /// After the trusted list was saved or reset, and after the server host was refreshed.
    void changed();

private:
    DomainTrust() = default;
    QCoro::Task<std::optional<QString>> computeServerHost();

    std::optional<QString> m_serverHost;
    BaseUrlSource m_baseUrlSource;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~DomainTrust() override { *m_alive = false; }
};

} // namespace pm
