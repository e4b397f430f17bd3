// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QCoro/QCoroTask>

namespace pm::platform {

/// Why a secure-store call did not do what was asked.
enum class SecureStoreError {
    None,
    NotFound,     // no entry under that key
    Unavailable,  // no keychain service answers on this system
    AccessDenied, // the keychain is locked or refused the caller
    Failed,       // anything else the backend reported
};

/// Outcome of one secure-store call; `value` is only set by a successful read.
struct SecureStoreResult {
    SecureStoreError error = SecureStoreError::None;
    QString message; // the backend's own text, for logs (never holds the secret)
    QString value;
    [[nodiscard]] bool ok() const { return error == SecureStoreError::None; }
};

/// The system keychain: secrets by key under the program's own service name, readable while the
/// user's keychain is unlocked, never synchronised elsewhere and never stored in the clear.
class SecureStorageChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    // Coroutines take their arguments by value: a reference could dangle across a suspension.
    virtual QCoro::Task<SecureStoreResult> read(QString key) = 0;
    virtual QCoro::Task<SecureStoreResult> write(QString key, QString value) = 0;
    /// Deleting a key that holds nothing is not an error.
    virtual QCoro::Task<SecureStoreResult> remove(QString key) = 0;
    /// The service name the entries are filed under (one per profile folder).
    [[nodiscard]] virtual QString serviceName() const = 0;
};

} // namespace pm::platform
