// SPDX-License-Identifier: GPL-3.0-or-later
// A server's public key text: the PEM armour, strict base64 and the SubjectPublicKeyInfo /
// RSAPublicKey DER reading, then the normalised form and fingerprint the key pins use.
#include "FuzzSupport.h"

#include "services/api/EnvelopeCrypto.h"
#include "services/api/session/RsaKeyTrust.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString pem = QString::fromUtf8(fuzz::bytes(data, size));
    try {
        const RsaPublicKey key = parseRsaPublicKeyPem(pem);
        if (!key.pkey || key.modulus.isEmpty() || key.exponent.isEmpty())
            fuzz::fail("a parsed key lacks its parts");
        // A key that parses can seal (or refuses cleanly when too small for OAEP).
        try {
            (void)rsaOaepEncrypt(QByteArray(kAesKeyBytes, 'k'), key);
        } catch (const CryptoError &) {}
        // The normalised text stands for the same key.
        const RsaPublicKey again = parseRsaPublicKeyPem(normalizePem(pem));
        if (again.modulus != key.modulus || again.exponent != key.exponent)
            fuzz::fail("the normalised key text reads as another key");
    } catch (const CryptoError &) {}
    const QString normalized = normalizePem(pem);
    const QString fingerprint = keyFingerprint(pem);
    if (fingerprint.size() != 64)
        fuzz::fail("a fingerprint is not 64 hex digits");
    if (!normalized.isEmpty() && !normalized.startsWith(QStringLiteral("-----BEGIN PUBLIC KEY-----\n")))
        fuzz::fail("a normalised key lacks its armour");
    return 0;
}
