// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The trusted domains row and the two IP override list rows of the connection settings: their
/// summaries, the text their editor dialogs start from, and what a confirmed dialog stores.
class ConnectionSettingsActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString trustedSummary READ trustedSummary NOTIFY trustChanged)
    Q_PROPERTY(QString trustedText READ trustedText NOTIFY trustChanged)
    Q_PROPERTY(QString domainsSummary READ domainsSummary NOTIFY overrideChanged)
    Q_PROPERTY(QString domainsText READ domainsText NOTIFY overrideChanged)
    Q_PROPERTY(QString entriesSummary READ entriesSummary NOTIFY overrideChanged)
    Q_PROPERTY(QString entriesText READ entriesText NOTIFY overrideChanged)
public:
    explicit ConnectionSettingsActions(QObject *parent = nullptr);

    /// The first three patterns joined with ", ", then "  (+n)" for the rest; empty for none.
    [[nodiscard]] static QString trustedDomainsSummary(const QStringList &patterns);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString trustedSummary() const;
    [[nodiscard]] QString trustedText() const;
    [[nodiscard]] QString domainsSummary() const;
    [[nodiscard]] QString domainsText() const;
    [[nodiscard]] QString entriesSummary() const;
    [[nodiscard]] QString entriesText() const;

    /// Stores the confirmed trusted domains text (line feeds and commas separate).
    Q_INVOKABLE void applyTrustedDomains(const QString &text);
    /// Asks, then brings the built-in list back.
    Q_INVOKABLE void confirmResetTrustedDomains();
    Q_INVOKABLE void applyIpOverrideDomains(const QString &text);
    /// False, with a message naming it, when a piece is no address; nothing is stored then.
    Q_INVOKABLE bool applyIpOverrideEntries(const QString &text);

    QCoro::Task<void> saveTrusted(QStringList patterns);
    QCoro::Task<void> askResetTrusted();

signals:
    void textsChanged();
    void trustChanged();
    void overrideChanged();
};

} // namespace pm
