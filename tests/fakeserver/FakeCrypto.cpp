// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeCrypto.h"

#include <nlohmann/json.hpp>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>

namespace pm::fake {

namespace {

// Returns everything written to a memory BIO and frees the BIO, so a caller must not touch it
// afterwards. BIO_get_mem_data only hands out a pointer into the BIO's own buffer, so the bytes
// are copied before BIO_free.
QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(len));
    BIO_free(bio);
    return out;
}

// Turns a failed OpenSSL call into an EnvelopeError, so callers see one exception type for crypto
// faults and malformed input alike.
void check(bool ok, const char *what)
{
    if (!ok)
        throw EnvelopeError(what);
}

// The caller owns the returned key and releases it with EVP_PKEY_free.
EVP_PKEY *ecKey()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    check(key != nullptr, "EC key generation");
    return key;
}

// Builds one extension from OpenSSL's configuration syntax, such as "critical,CA:TRUE", and
// appends it. The context carries both certificates because some values are computed from them:
// "hash" reads the public key of cert, which therefore has to be set already.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "certificate extension");
    // X509_add_ext stores a copy, so the local extension is freed here; -1 means append at the
    // end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Makes a signed certificate that the caller frees. With a null issuer it is self-signed: its own
// subject becomes the issuer name, and issuerKey has to be the subject's own key. Otherwise
// issuerKey must belong to issuer, or the signature will not verify against it.
X509 *makeCert(EVP_PKEY *subjectKey, const char *cn, X509 *issuer, EVP_PKEY *issuerKey, long serial, bool ca)
{
    X509 *cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Validity starts an hour in the past, so a slightly slow clock still accepts the certificate,
    // and ends 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert, subjectKey);
    // This name belongs to the certificate: entries added to it change the certificate directly,
    // and it is not freed here.
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Pellmar test"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(cn), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509 *signer = issuer ? issuer : cert;
    if (ca) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert, signer, NID_subject_alt_name,
                     "DNS:localhost,IP:127.0.0.1,DNS:pellmar.test,DNS:*.pellmar.test");
    }
    // Signing comes last because the signature covers the names, dates, key and extensions; a
    // later change would invalidate it. X509_sign returns the signature's length, hence the test
    // for more than zero.
    check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "certificate signature");
    return cert;
}

QByteArray certPem(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return bioText(bio);
}

} // namespace

ServerKeyPair ServerKeyPair::generate(int bits)
{
    EVP_PKEY *key = EVP_RSA_gen(unsigned(bits));
    check(key != nullptr, "RSA key generation");
    ServerKeyPair pair;
    // The shared_ptr takes over the key with OpenSSL's own release function. Copies of a
    // ServerKeyPair share this one key, which is freed with the last copy.
    pair.m_key = std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
    return pair;
}

// The function-local static is generated on first use, and C++ guarantees that concurrent first
// callers get the same finished pair.
const ServerKeyPair &ServerKeyPair::shared()
{
    static const ServerKeyPair pair = generate();
    return pair;
}

QString ServerKeyPair::publicKeyPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, m_key.get());
    return QString::fromLatin1(bioText(bio));
}

QByteArray ServerKeyPair::privateKeyPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase are given, so the PEM text holds the private key unencrypted.
    PEM_write_bio_PrivateKey(bio, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

// Unreadable PEM gives nullopt instead of an exception. The BIO only reads from pem's memory
// without copying it, so it is used and freed while pem is alive.
std::optional<ServerKeyPair> ServerKeyPair::fromPrivateKeyPem(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return std::nullopt;
    ServerKeyPair pair;
    pair.m_key = std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
    return pair;
}

QString ServerKeyPair::pkcs1PublicKeyPem() const
{
    // Type-specific DER of the public key is PKCS #1 RSAPublicKey.
    unsigned char *der = nullptr;
    // Because der starts as null, OpenSSL allocates the buffer itself, and it has to go back
    // through OPENSSL_free once the base64 copy exists.
    const int len = i2d_PublicKey(m_key.get(), &der);
    check(len > 0, "PKCS #1 encoding");
    const QByteArray b64 = QByteArray(reinterpret_cast<const char *>(der), len).toBase64();
    OPENSSL_free(der);
    QByteArray pem = "-----BEGIN RSA PUBLIC KEY-----\n";
    // PEM bodies are wrapped at 64 characters. A 2048-bit key with the usual exponent 65537 is 270
    // bytes of DER, so 360 base64 characters: five full lines and one of 40.
    for (int i = 0; i < b64.size(); i += 64)
        pem += b64.mid(i, 64) + '\n';
    pem += "-----END RSA PUBLIC KEY-----\n";
    return QString::fromLatin1(pem);
}

namespace {
// One RSA-OAEP (SHA-256, MGF1 SHA-256) pass with the key pair, either way.
QByteArray oaep(EVP_PKEY *key, const QByteArray &input, bool encrypt, const char *failure)
{
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(key, nullptr);
    // The guard releases the context on every exit, including the exceptions check throws below.
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> guard(ctx, EVP_PKEY_CTX_free);
    check(ctx && (encrypt ? EVP_PKEY_encrypt_init(ctx) : EVP_PKEY_decrypt_init(ctx)) > 0, "OAEP init");
    // The padding and both digests are named explicitly, since the two sides must agree on all
    // three for a wrapped key to open. A length of 0 lets OpenSSL measure the string itself.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string("pad-mode", const_cast<char *>("oaep"), 0),
        OSSL_PARAM_construct_utf8_string("digest", const_cast<char *>("SHA256"), 0),
        OSSL_PARAM_construct_utf8_string("mgf1-digest", const_cast<char *>("SHA256"), 0),
        OSSL_PARAM_construct_end(),
    };
    check(EVP_PKEY_CTX_set_params(ctx, params) > 0, "OAEP parameters");
    const auto run = encrypt ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
    size_t len = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(input.constData());
    // The first run has no output buffer and only reports an upper bound for the size. The second
    // does the work and sets len to the real length: unwrapping a 32-byte key with a 2048-bit pair
    // may reserve 256 bytes and then shrink to 32.
    check(run(ctx, nullptr, &len, in, size_t(input.size())) > 0, "OAEP size");
    QByteArray out(qsizetype(len), '\0');
    check(run(ctx, reinterpret_cast<unsigned char *>(out.data()), &len, in, size_t(input.size())) > 0, failure);
    out.resize(qsizetype(len));
    return out;
}
} // namespace

QByteArray ServerKeyPair::decryptOaep(const QByteArray &wrapped) const
{
    return oaep(m_key.get(), wrapped, false, "the wrapped key does not open with the server's private key");
}

// OAEP with SHA-256 costs 66 bytes of the modulus, so a 2048-bit key takes at most 256 - 66 = 190
// bytes; longer input throws.
QByteArray ServerKeyPair::encryptOaep(const QByteArray &plain) const
{
    return oaep(m_key.get(), plain, true, "OAEP encrypt");
}

QByteArray strictBase64(const QByteArray &text)
{
    // EVP_DecodeBlock takes whole quads only and ignores nothing, which is what the wire needs.
    if (text.isEmpty())
        return {};
    if (text.size() % 4 != 0)
        throw EnvelopeError("base64 length is not a multiple of 4");
    // Whitespace and line breaks are refused here, before the decoder sees them. '=' passes for
    // now; its position is checked after decoding.
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/' || c == '=';
        if (!ok)
            throw EnvelopeError("base64 has a character outside the standard alphabet");
    }
    QByteArray out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(text.constData()), int(text.size()));
    if (n < 0)
        throw EnvelopeError("bad base64");
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off again. "TQ=="
    // decodes to n = 3 with pad = 2, leaving the single byte "M".
    int pad = 0;
    if (text.endsWith("=="))
        pad = 2;
    else if (text.endsWith('='))
        pad = 1;
    // At most two '=' may stand at the very end. "A===" has pad = 2, the remaining "A=" still
    // contains one, and the text is refused.
    if (text.left(text.size() - pad).contains('='))
        throw EnvelopeError("base64 padding inside the text");
    out.resize(n - pad);
    return out;
}

// One AES-256-CBC pass in either direction with OpenSSL's default PKCS #7 padding. The sizes are
// checked first because OpenSSL receives bare pointers and would read 32 and 16 bytes whatever the
// arrays hold.
static QByteArray aes(const QByteArray &in, const QByteArray &key, const QByteArray &iv, bool enc)
{
    if (key.size() != 32 || iv.size() != 16)
        throw EnvelopeError("AES key or IV has the wrong size");
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> guard(ctx, EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (enc)
        check(EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, v) == 1, "AES init");
    else
        check(EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, v) == 1, "AES init");
    // Leaves room for the padding, which adds 1 to 16 bytes: 16 bytes of plain text become 32 of
    // cipher text, and empty text becomes 16.
    QByteArray out(in.size() + 32, '\0');
    int n1 = 0;
    int n2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const auto *i = reinterpret_cast<const unsigned char *>(in.constData());
    if (enc) {
        check(EVP_EncryptUpdate(ctx, o, &n1, i, int(in.size())) == 1, "AES update");
        check(EVP_EncryptFinal_ex(ctx, o + n1, &n2) == 1, "AES final");
    } else {
        check(EVP_DecryptUpdate(ctx, o, &n1, i, int(in.size())) == 1, "AES update");
        // A wrong key, damaged data or a length that is not a whole number of blocks normally
        // shows up here, as a padding failure. CBC has no authentication tag, so a pass does not
        // prove that the text is unaltered.
        check(EVP_DecryptFinal_ex(ctx, o + n1, &n2) == 1, "AES padding does not check out");
    }
    out.resize(n1 + n2);
    return out;
}

QByteArray aes256CbcDecrypt(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv)
{
    return aes(cipher, key, iv, false);
}

QByteArray aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    return aes(plain, key, iv, true);
}

// Throws if the generator fails, so the zero-filled buffer is never returned as if it were random.
QByteArray secureRandom(int count)
{
    QByteArray out(count, '\0');
    check(RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) == 1, "RAND_bytes");
    return out;
}

// Unwraps the AES key with the server's private key, then decrypts the content with it and the
// request's IV. The key is returned too, because sealReply needs it to answer the same request.
OpenedEnvelope openEnvelope(const QByteArray &body, const ServerKeyPair &key)
{
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // turns into an EnvelopeError.
    const auto j = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw EnvelopeError("request body is not a JSON object");
    // The envelope has exactly its three text members, in this order.
    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it)
        names.push_back(it.key());
    for (const char *member : {"iv", "key", "content"}) {
        if (!j.contains(member) || !j[member].is_string())
            throw EnvelopeError(std::string("envelope member missing or not a text: ") + member);
    }
    // All three members are known to be present by now, so any other count means extras.
    if (j.size() != 3)
        throw EnvelopeError("envelope has extra members");
    OpenedEnvelope out;
    out.requestIv = strictBase64(QByteArray::fromStdString(j["iv"].get<std::string>()));
    if (out.requestIv.size() != 16)
        throw EnvelopeError("request IV is not 16 bytes");
    const QByteArray wrapped = strictBase64(QByteArray::fromStdString(j["key"].get<std::string>()));
    out.aesKey = key.decryptOaep(wrapped);
    if (out.aesKey.size() != 32)
        throw EnvelopeError("wrapped AES key is not 32 bytes");
    const QByteArray cipher = strictBase64(QByteArray::fromStdString(j["content"].get<std::string>()));
    out.innerText = aes256CbcDecrypt(cipher, out.aesKey, out.requestIv);
    return out;
}

// Each reply gets a fresh IV, so equal texts under one key still give different cipher texts.
QByteArray sealReply(const QByteArray &plain, const QByteArray &aesKey)
{
    const QByteArray iv = secureRandom(16);
    const QByteArray cipher = aes256CbcEncrypt(plain, aesKey, iv);
    // ordered_json keeps insertion order; the plain json type would sort "content" before "iv",
    // and openFrame refuses that order.
    nlohmann::ordered_json reply;
    reply["iv"] = iv.toBase64().toStdString();
    reply["content"] = cipher.toBase64().toStdString();
    return QByteArray::fromStdString(reply.dump());
}

// Decodes each sequence to its code point and then checks the value. E2 82 AC gives 2, then 0x82,
// then 0x20AC, which is accepted. Empty input counts as well formed.
bool isStrictUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false; // a continuation byte first, an overlong lead (C0, C1) or past F4
        }
        for (int k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off at the end of the input is
            // refused without reading past it.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The smallest value that needs this many bytes. E0 80 80 decodes to 0, below 0x800, and
        // is refused as overlong; ED A0 80 decodes to 0xD800 and falls to the surrogate test.
        const char32_t smallest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<QList<QByteArray>> objectKeys(const QByteArray &text)
{
    QList<QByteArray> keys;
    // The callback sees every member name as written, before the parser folds repeats together.
    const nlohmann::json::parser_callback_t collect = [&keys](int depth, nlohmann::json::parse_event_t event,
                                                              nlohmann::json &parsed) {
        // Depth 1 is the outermost object, so names inside nested values are left out.
        // {"iv":1,"iv":2} yields "iv" twice.
        if (event == nlohmann::json::parse_event_t::key && depth == 1)
            keys.append(QByteArray::fromStdString(parsed.get<std::string>()));
        return true;
    };
    const auto j = nlohmann::json::parse(text.constData(), text.constData() + text.size(), collect, false);
    // An array or a bare value also gives nullopt, while an empty object gives an empty list.
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    return keys;
}

namespace {

// A member of an object already known to hold it, decoded from strict base64; a failure names it.
QByteArray base64Member(const nlohmann::json &object, const char *name)
{
    // at() throws the JSON library's own exception for a missing name, not EnvelopeError, so
    // callers check the members through objectWithMembers first.
    const auto &member = object.at(name);
    if (!member.is_string())
        throw EnvelopeError(std::string("\"") + name + "\" is not a text");
    try {
        return strictBase64(QByteArray::fromStdString(member.get<std::string>()));
    } catch (const EnvelopeError &e) {
        throw EnvelopeError(std::string("\"") + name + "\": " + e.what());
    }
}

// Compares the names as a list, so a missing, extra, repeated or reordered member all fail the
// same test: "content,iv" does not match "iv,content". The message shows both lists.
nlohmann::json objectWithMembers(const QByteArray &text, const QList<QByteArray> &expected, const char *what)
{
    const auto keys = objectKeys(text);
    if (!keys)
        throw EnvelopeError(std::string(what) + " is not a JSON object");
    if (*keys != expected) {
        QByteArray names;
        for (const QByteArray &k : *keys)
            names += (names.isEmpty() ? "" : ",") + k;
        throw EnvelopeError(std::string(what) + " members are [" + names.toStdString() + "], not ["
                            + expected.join(',').toStdString() + "] in this order");
    }
    // objectKeys returned only names, so the text is parsed again for its values. It has parsed
    // once already, so a syntax error cannot occur here.
    return nlohmann::json::parse(text.constData(), text.constData() + text.size());
}

} // namespace

QByteArray openKeyExchange(const QByteArray &text, const ServerKeyPair &key)
{
    const auto j = objectWithMembers(text, {"type", "aes_key"}, "key exchange");
    // Indexing the const object is only allowed for a name that exists, which objectWithMembers
    // has ensured. A "type" that is not a string compares unequal and is refused too.
    if (j["type"] != "REQ.UPDATE_AES_KEY")
        throw EnvelopeError("key exchange \"type\" is not \"REQ.UPDATE_AES_KEY\"");
    const QByteArray wrapped = base64Member(j, "aes_key");
    const QByteArray sessionKey = key.decryptOaep(wrapped);
    // Checked at the exchange, so a key of the wrong length fails here and not at the first frame.
    if (sessionKey.size() != 32)
        throw EnvelopeError("session key is not 32 bytes");
    return sessionKey;
}

// Keeps no state between frames: each carries its own IV, and the caller supplies the key obtained
// from openKeyExchange. A session key that is not 32 bytes throws in the AES step.
OpenedFrame openFrame(const QByteArray &text, const QByteArray &sessionKey)
{
    const auto j = objectWithMembers(text, {"iv", "content"}, "frame");
    OpenedFrame out;
    out.iv = base64Member(j, "iv");
    if (out.iv.size() != 16)
        throw EnvelopeError("frame IV is not 16 bytes");
    const QByteArray cipher = base64Member(j, "content");
    out.plain = aes256CbcDecrypt(cipher, sessionKey, out.iv);
    return out;
}

// Makes a self-signed authority and a server certificate signed with its key, then passes both to
// Qt's types as PEM text. A client has to trust caCertificate for serverCertificate to verify.
TestPki TestPki::generate()
{
    EVP_PKEY *caKey = ecKey();
    EVP_PKEY *leafKey = ecKey();
    X509 *ca = makeCert(caKey, "Pellmar test CA", nullptr, caKey, 1, true);
    X509 *leaf = makeCert(leafKey, "pellmar.test", ca, caKey, 2, false);
    TestPki pki;
    pki.caCertificate = QSslCertificate(certPem(ca), QSsl::Pem);
    pki.serverCertificate = QSslCertificate(certPem(leaf), QSsl::Pem);
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, leafKey, nullptr, nullptr, 0, nullptr, nullptr);
    pki.serverKey = QSslKey(bioText(bio), QSsl::Ec, QSsl::Pem);
    // The Qt objects were built from PEM copies, so the OpenSSL originals can all go.
    X509_free(leaf);
    X509_free(ca);
    EVP_PKEY_free(leafKey);
    EVP_PKEY_free(caKey);
    // Qt reports unreadable PEM as a null object and does not throw, so this is where a failed
    // conversion is noticed.
    if (pki.caCertificate.isNull() || pki.serverCertificate.isNull() || pki.serverKey.isNull())
        throw EnvelopeError("test certificates could not be loaded");
    return pki;
}

// Generated once per process, so everyone using it sees the same authority; generate() makes an
// unrelated one on each call.
const TestPki &TestPki::shared()
{
    static const TestPki pki = generate();
    return pki;
}

} // namespace pm::fake
