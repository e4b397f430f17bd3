// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

namespace pm {

namespace platform {
class SecureStorageChannel;
}

/// Gateway to the system keychain for the session's three secrets. Whether the keychain works
/// is found out by a write-read-delete probe and remembered; reads, writes and deletes never
/// fail towards the caller: without a working keychain they do nothing and say so, and the
/// session then keeps its secrets in memory for this run only.
class SecureCredentials : public QObject, public Service<SecureCredentials> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    /// True while credentials cannot be kept in the keychain (the security notice shows then).
    Q_PROPERTY(bool credentialsInsecure READ credentialsInsecure NOTIFY statusChanged)
    friend class Service<SecureCredentials>;
    SecureCredentials() = default;

public:
    enum class Status { unknown, secure, insecureWebContext, unavailable };
    Q_ENUM(Status)

    static SecureCredentials *create(QQmlEngine *, QJSEngine *);

    static inline const QString kToken = QStringLiteral("auth_token");
    static inline const QString kRefreshToken = QStringLiteral("auth_refresh_token");
    static inline const QString kPassword = QStringLiteral("auth_password");
    static inline const QString kProbeKey = QStringLiteral("__pellmar_secure_probe__");
    static constexpr qint64 kRetryAfterFailureMs = 30'000;

    /// The three keys, always handled in this order.
    [[nodiscard]] static const QStringList &keys();

    /// Whether the keychain can be used now. A working keychain is never probed again; after a
    /// failure it is left alone for 30 s unless forced.
    QCoro::Task<bool> probe(bool force = false);
    QCoro::Task<std::optional<QString>> read(QString key);
    /// Those of the three keys that hold a value; empty without a keychain.
    QCoro::Task<QMap<QString, QString>> readAll();
    QCoro::Task<bool> write(QString key, QString value);
    /// True when the key is surely gone (deleted, or never there); false when the keychain could
    /// not be asked or refused.
    QCoro::Task<bool> remove(QString key);

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool credentialsInsecure() const
    {
        return m_status == Status::unavailable || m_status == Status::insecureWebContext;
    }
    [[nodiscard]] std::optional<bool> available() const { return m_available; }

    /// A keychain that did not answer in time counts as unavailable, as after a failed probe;
    /// the answer of a probe still on its way is dropped when it comes.
    void giveUp(const QString &why);

signals:
    void statusChanged();

private:
    [[nodiscard]] static platform::SecureStorageChannel *channel();
    void setStatus(Status status);
    void probeFailed();

    std::optional<bool> m_available;
    std::optional<qint64> m_lastFailureAtMs;
    Status m_status = Status::unknown;
    quint64 m_probeRound = 0; // a give-up starts a new round; a probe of an older one is dropped
};

} // namespace pm
