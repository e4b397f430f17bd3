// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SecureStorageChannel.h"

#include <QDBusConnection>

namespace pm::runner {

/// Secrets in the system keychain through qtkeychain (the Secret Service on Linux, the
/// Keychain on macOS). No plain-text fallback: without a keychain every call says Unavailable.
class QtKeychainSecureStorage final : public platform::SecureStorageChannel {
    Q_OBJECT
public:
    static constexpr auto kServiceName = "pellmar_client";

    /// An empty service name picks kServiceName, suffixed by the profile folder when one is set.
    explicit QtKeychainSecureStorage(QString name, QString serviceName = {});

    QCoro::Task<platform::SecureStoreResult> read(QString key) override;
    QCoro::Task<platform::SecureStoreResult> write(QString key, QString value) override;
    QCoro::Task<platform::SecureStoreResult> remove(QString key) override;
    QString serviceName() const override;

private:
    QString m_service;
};

} // namespace pm::runner
