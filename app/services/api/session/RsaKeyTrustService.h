// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RsaKeyTrust.h"
#include "core/Service.h"

#include <QObject>

#include <optional>

namespace pm {

/// Compares the key a server presents with the key the user accepted for it.
class RsaKeyTrustService : public QObject, public Service<RsaKeyTrustService> {
    Q_OBJECT
    friend class Service<RsaKeyTrustService>;
    RsaKeyTrustService() = default;

public:
    /// No saved key: first time (also without a live key). A live key that differs from the
    /// saved one: changed. Otherwise, also when no live key could be fetched: matches.
    [[nodiscard]] RsaKeyCheckResult check(const QString &authority, const std::optional<QString> &livePem);
};

} // namespace pm
