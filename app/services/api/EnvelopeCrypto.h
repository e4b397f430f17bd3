// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

struct evp_pkey_st;

namespace pm {

/// A failed cryptographic step: bad key, bad padding, bad base64, bad UTF-8 ...
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A well-formed public key that is no RSA key, or an RSA key too short to seal with.
class RsaKeyRejected : public CryptoError {
public:
    using CryptoError::CryptoError;
};

inline constexpr int kMinRsaKeyBits = 2048;

/// A server's RSA public key. The OpenSSL key object is built once at parse time so that
/// sealing a request costs one RSA operation and nothing more.
struct RsaPublicKey {
    QByteArray modulus;  // unsigned big-endian
    QByteArray exponent; // unsigned big-endian
    std::shared_ptr<evp_pkey_st> pkey;

    [[nodiscard]] int bits() const;
};

inline constexpr int kAesKeyBytes = 32;
inline constexpr int kAesIvBytes = 16;

/// AES-256-CBC with PKCS #7 padding. Throw CryptoError on a wrong key or IV size or bad padding.
[[nodiscard]] QByteArray aesCbcEncrypt(QByteArrayView plain, QByteArrayView key, QByteArrayView iv);
[[nodiscard]] QByteArray aesCbcDecrypt(QByteArrayView cipher, QByteArrayView key, QByteArrayView iv);

/// Fresh bytes from the system's secure random source.
[[nodiscard]] QByteArray randomBytes(int count);
[[nodiscard]] inline QByteArray randomAesKey() { return randomBytes(kAesKeyBytes); }
[[nodiscard]] inline QByteArray randomIv() { return randomBytes(kAesIvBytes); }

/// RSAES-OAEP with SHA-256 as hash and MGF1 hash, empty label.
[[nodiscard]] QByteArray rsaOaepEncrypt(QByteArrayView data, const RsaPublicKey &key);

/// Strips the PUBLIC KEY marker lines, line ends and spaces, then decodes strict base64.
[[nodiscard]] QByteArray pemToDer(const QString &pem);
/// Reads a SubjectPublicKeyInfo of the rsaEncryption algorithm holding a PKCS #1 RSAPublicKey.
/// Throws RsaKeyRejected for another algorithm or a modulus below kMinRsaKeyBits, CryptoError
/// for any other structure.
[[nodiscard]] RsaPublicKey parseRsaPublicKeyPem(const QString &pem);
[[nodiscard]] RsaPublicKey rsaPublicKeyFromComponents(const QByteArray &modulus, const QByteArray &exponent);

[[nodiscard]] QString sha256Hex(const QString &text);

/// Standard base64 (RFC 4648, padded); decoding rejects anything else.
[[nodiscard]] QByteArray base64Encode(QByteArrayView data);
[[nodiscard]] QByteArray base64Decode(QByteArrayView text);
/// Strict UTF-8: malformed input throws CryptoError.
[[nodiscard]] QString decodeUtf8Strict(QByteArrayView bytes);

} // namespace pm
