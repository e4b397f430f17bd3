// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace pm {

namespace {
// Draws bytes from the system generator and encodes them as URL-safe or hex text.
// PkceChallenge::generate() makes a verifier, hashes it into the challenge and takes the state
// from a second, independent draw.
QByteArray secureRandomBytes(int count)
{
    // Left unfilled because the loop below overwrites every byte.
    QByteArray bytes(count, Qt::Uninitialized);
    // The system generator is the platform's cryptographically secure source.
    for (char &b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QString urlSafe(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

QString PkceChallenge::randomUrlSafe(int byteCount) { return urlSafe(secureRandomBytes(byteCount)); }

QString PkceChallenge::challengeOf(const QString &verifier)
{
    // The hash covers the verifier's 64 characters as text, not the 48 bytes they encode.
    return urlSafe(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

PkceChallenge PkceChallenge::generate()
{
    PkceChallenge p;
    p.verifier = randomUrlSafe(48);
    p.challenge = challengeOf(p.verifier);
    p.state = randomUrlSafe(24);
    return p;
}

QString newExternalAuthState() { return QString::fromLatin1(secureRandomBytes(16).toHex()); }

} // namespace pm
