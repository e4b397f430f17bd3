// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pm {

/// Proof Key for Code Exchange (S256) of one system-browser sign-in, with its own state.
struct PkceChallenge {
    QString verifier;  // 64 characters: 48 random bytes, base64url without "="
    QString challenge; // 43 characters: base64url of SHA-256 of the verifier, without "="
    QString state;     // 32 characters: 24 random bytes, base64url without "="

    [[nodiscard]] static PkceChallenge generate();
    /// byteCount bytes of the system's secure random source in base64url, every "=" removed.
    [[nodiscard]] static QString randomUrlSafe(int byteCount);
    /// base64url(SHA-256(ASCII of verifier)) without "=".
    [[nodiscard]] static QString challengeOf(const QString &verifier);
};

/// The state of the in-app and manual sign-ins: 16 secure random bytes as 32 lower-case hex digits.
[[nodiscard]] QString newExternalAuthState();

} // namespace pm
