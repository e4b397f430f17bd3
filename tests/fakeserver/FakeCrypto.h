// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fake server's own cryptography, written apart from the client's so that one misreading
// of the envelope cannot pass on both sides.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct evp_pkey_st;

namespace pm::fake {

class EnvelopeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The server's RSA key pair for the envelope.
class ServerKeyPair {
public:
    /// A fresh 2048-bit pair.
    static ServerKeyPair generate(int bits = 2048);
    /// The pair every server of this process starts with (generated once, keeps tests quick).
    static const ServerKeyPair &shared();

    [[nodiscard]] QString publicKeyPem() const;      // SubjectPublicKeyInfo
    [[nodiscard]] QString pkcs1PublicKeyPem() const; // bare RSAPublicKey, for negative tests
    /// The private key as PKCS #8 PEM, and back: a demo server keeps its key across runs.
    [[nodiscard]] QByteArray privateKeyPem() const;
    [[nodiscard]] static std::optional<ServerKeyPair> fromPrivateKeyPem(const QByteArray &pem);
    [[nodiscard]] QByteArray decryptOaep(const QByteArray &wrapped) const;
    [[nodiscard]] QByteArray encryptOaep(const QByteArray &plain) const;

private:
    std::shared_ptr<evp_pkey_st> m_key;
};

/// Decodes standard padded base64; throws EnvelopeError on anything else.
[[nodiscard]] QByteArray strictBase64(const QByteArray &text);
[[nodiscard]] QByteArray aes256CbcDecrypt(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv);
[[nodiscard]] QByteArray aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv);
[[nodiscard]] QByteArray secureRandom(int count);

/// What the server learns from one request envelope.
struct OpenedEnvelope {
    QByteArray innerText; // the decrypted JSON text
    QByteArray aesKey;
    QByteArray requestIv;
};
[[nodiscard]] OpenedEnvelope openEnvelope(const QByteArray &body, const ServerKeyPair &key);
/// The reply envelope {"iv","content"} for a reply text under the request's AES key.
[[nodiscard]] QByteArray sealReply(const QByteArray &plain, const QByteArray &aesKey);

// --- The realtime socket ---------------------------------------------------------------------

/// True for well-formed UTF-8 only (no overlong forms, surrogates or code points past U+10FFFF).
[[nodiscard]] bool isStrictUtf8(const QByteArray &bytes);

/// The member names of a JSON object's text in the order written, repeats included; nullopt
/// when the text is not one JSON object.
[[nodiscard]] std::optional<QList<QByteArray>> objectKeys(const QByteArray &text);

/// The session key from the plain key-exchange packet {"type":"REQ.UPDATE_AES_KEY","aes_key"}
/// (members in this order, nothing else); throws EnvelopeError saying what is wrong.
[[nodiscard]] QByteArray openKeyExchange(const QByteArray &text, const ServerKeyPair &key);

/// One frame {"iv","content"} (members in this order, nothing else) opened under the session key.
/// Throws EnvelopeError on any fault of shape, base64, IV size or padding; the text is not
/// checked for UTF-8 here.
struct OpenedFrame {
    QByteArray iv;
    QByteArray plain;
};
[[nodiscard]] OpenedFrame openFrame(const QByteArray &text, const QByteArray &sessionKey);
/// Frames have the reply envelope's form: a fresh IV and the content under the session key.
[[nodiscard]] inline QByteArray sealFrame(const QByteArray &plain, const QByteArray &sessionKey)
{
    return sealReply(plain, sessionKey);
}

/// A certificate authority made at start, and a server certificate it signed.
struct TestPki {
    QSslCertificate caCertificate;
    QSslCertificate serverCertificate;
    QSslKey serverKey;

    /// Server certificate names: localhost, 127.0.0.1, pellmar.test and *.pellmar.test.
    static TestPki generate();
    static const TestPki &shared();
};

inline const QString kTestHostName = QStringLiteral("pellmar.test");

} // namespace pm::fake
