// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeCrypto.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <string>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace pm {

namespace {

// Supplies the cryptographic steps under an envelope: AES-256-CBC both ways, RSA-OAEP encryption,
// random bytes, SHA-256, base64 and strict UTF-8, on top of OpenSSL and Qt. A public key takes one
// path: pemToDer strips and decodes the text, Der cursors walk the nested elements, and
// rsaPublicKeyFromComponents turns the two integers into the key object that rsaOaepEncrypt needs.
// Failures surface as CryptoError; those from OpenSSL go through fail, which reports the oldest
// queued error and empties the queue, so a later failure cannot pick up a leftover. Besides that
// queue, only the constant base64 tables outlive a call.
[[noreturn]] void fail(const char *what)
{
    QByteArray message(what);
    if (const unsigned long code = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(code, buf, sizeof buf);
        message += ": ";
        message += buf;
        ERR_clear_error();
    }
    throw CryptoError(message.toStdString());
}

// These deleters let unique_ptr release an OpenSSL context on the way out of a throw, which
// matters because fail leaves the function in mid-operation.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};

// Both directions share this body; encrypt only picks the mode and the wording of the last error.
// The sizes are checked first because OpenSSL receives bare pointers and would read 32 and 16
// bytes whatever the views hold.
QByteArray aesCbc(QByteArrayView in, QByteArrayView key, QByteArrayView iv, bool encrypt)
{
    if (key.size() != kAesKeyBytes)
        throw CryptoError("AES key must be 32 bytes");
    if (iv.size() != kAesIvBytes)
        throw CryptoError("AES IV must be 16 bytes");
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        fail("EVP_CIPHER_CTX_new");
    const auto *k = reinterpret_cast<const unsigned char *>(key.data());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.data());
    if (EVP_CipherInit_ex2(ctx.get(), EVP_aes_256_cbc(), k, v, encrypt ? 1 : 0, nullptr) != 1)
        fail("AES init");
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes in reserve 36 and yield
    // 32, while 16 bytes in also yield 32. The truncate below cuts the array to what was written.
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    int n = 0;
    int total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char *>(in.data()), int(in.size())) != 1)
        fail("AES update");
    total = n;
    // When decrypting, the last block is held back until this call, which checks and removes its
    // padding. A wrong key or damaged text therefore usually shows up here and not in the update.
    if (EVP_CipherFinal_ex(ctx.get(), o + total, &n) != 1)
        fail(encrypt ? "AES final" : "AES padding");
    total += n;
    out.truncate(total);
    return out;
}

// Minimal DER reading: just what a SubjectPublicKeyInfo needs.
struct Der {
    // The cursor owns nothing: p moves forward through [p, end), and the buffer must outlive both
    // the cursor and every Tlv taken from it.
    const unsigned char *p;
    const unsigned char *end;

    struct Tlv {
        unsigned char tag;
        const unsigned char *value;
        size_t length;
    };

    // Reads one tag, length and value and steps over the value, so repeated calls visit siblings.
    // To go down into an element, start a new Der over its value and length.
    Tlv next()
    {
        if (end - p < 2)
            throw CryptoError("DER: truncated");
        Tlv t{*p++, nullptr, 0};
        size_t len = *p++;
        // Long form: the low seven bits count the length bytes that follow. 82 01 0A means two
        // bytes, giving 0x010A = 266. A count of 0 is the indefinite form, which DER forbids, and
        // the cap of 4 keeps the shift within 32 bits.
        if (len & 0x80) {
            const size_t count = len & 0x7f;
            if (count == 0 || count > 4 || size_t(end - p) < count)
                throw CryptoError("DER: bad length");
            len = 0;
            for (size_t i = 0; i < count; ++i)
                len = (len << 8) | *p++;
        }
        // Compares against the bytes left instead of computing p + len, which could already point
        // outside the buffer.
        if (size_t(end - p) < len)
            throw CryptoError("DER: truncated value");
        t.value = p;
        t.length = len;
        p += len;
        return t;
    }
    Tlv expect(unsigned char tag)
    {
        Tlv t = next();
        if (t.tag != tag)
            throw CryptoError("DER: unexpected element");
        return t;
    }
};

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kBitString = 0x03;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kObjectId = 0x06;
// 1.2.840.113549.1.1.1
constexpr std::array<unsigned char, 9> kRsaEncryptionOid{0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};

// DER integers are signed, so a positive number whose top bit is set carries a leading zero byte:
// 00 C1 comes back as C1. The loop stops one byte short of the end, so the number zero stays a
// single 00 and not an empty array.
QByteArray unsignedInteger(const Der::Tlv &t)
{
    if (t.length == 0)
        throw CryptoError("DER: empty integer");
    if (t.value[0] & 0x80)
        throw CryptoError("DER: negative integer");
    size_t skip = 0;
    while (skip + 1 < t.length && t.value[skip] == 0)
        ++skip;
    return QByteArray(reinterpret_cast<const char *>(t.value + skip), qsizetype(t.length - skip));
}

} // namespace

// A default-constructed key has no pkey and counts as 0 bits, which is below any minimum.
int RsaPublicKey::bits() const { return pkey ? EVP_PKEY_get_bits(pkey.get()) : 0; }

QByteArray aesCbcEncrypt(QByteArrayView plain, QByteArrayView key, QByteArrayView iv)
{
    return aesCbc(plain, key, iv, true);
}

QByteArray aesCbcDecrypt(QByteArrayView cipher, QByteArrayView key, QByteArrayView iv)
{
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        throw CryptoError("AES ciphertext is not a whole number of blocks");
    return aesCbc(cipher, key, iv, false);
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        fail("RAND_bytes");
    return out;
}

QByteArray rsaOaepEncrypt(QByteArrayView data, const RsaPublicKey &key)
{
    if (!key.pkey)
        throw CryptoError("RSA key missing");
    // The hash and the MGF1 hash are set separately, and the receiver must use the same pair or
    // decryption fails.
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.pkey.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1
        || EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1
        || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1)
        fail("RSA-OAEP setup");
    const auto *in = reinterpret_cast<const unsigned char *>(data.data());
    size_t outLen = 0;
    // With a null output the call only reports the room needed; the second call encrypts and sets
    // outLen to the real length.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, in, size_t(data.size())) != 1)
        fail("RSA-OAEP size");
    QByteArray out(qsizetype(outLen), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &outLen, in, size_t(data.size()))
        != 1)
        fail("RSA-OAEP encrypt");
    out.truncate(qsizetype(outLen));
    return out;
}

QByteArray pemToDer(const QString &pem)
{
    QString s = pem;
    s.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    s.remove(QStringLiteral("-----END PUBLIC KEY-----"));
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char(' '));
    s = s.trimmed();
    // Anything left over that is not base64 is rejected by the decoder. Characters outside Latin-1
    // turn into '?', which is not in the alphabet either.
    return base64Decode(s.toLatin1());
}

RsaPublicKey parseRsaPublicKeyPem(const QString &pem)
{
    // The cursors below point into der, so it has to stay alive and unchanged until both integers
    // have been copied out.
    const QByteArray der = pemToDer(pem);
    const auto *begin = reinterpret_cast<const unsigned char *>(der.constData());
    Der outer{begin, begin + der.size()};
    const auto spki = outer.expect(kSequence);
    Der inner{spki.value, spki.value + spki.length};
    const auto algorithm = inner.expect(kSequence);
    Der algorithmFields{algorithm.value, algorithm.value + algorithm.length};
    const auto oid = algorithmFields.expect(kObjectId);
    if (oid.length != kRsaEncryptionOid.size()
        || !std::equal(kRsaEncryptionOid.begin(), kRsaEncryptionOid.end(), oid.value))
        throw RsaKeyRejected("not an RSA public key");
    const auto bits = inner.expect(kBitString);
    // The first byte of a bit string counts the unused bits at its end. A key fills whole bytes,
    // so it must be 0, and the key itself starts one byte later.
    if (bits.length < 1 || bits.value[0] != 0)
        throw CryptoError("DER: bad bit string");
    Der keyBits{bits.value + 1, bits.value + bits.length};
    const auto rsa = keyBits.expect(kSequence);
    Der fields{rsa.value, rsa.value + rsa.length};
    const QByteArray modulus = unsignedInteger(fields.expect(kInteger));
    const QByteArray exponent = unsignedInteger(fields.expect(kInteger));
    RsaPublicKey key = rsaPublicKeyFromComponents(modulus, exponent);
    if (key.bits() < kMinRsaKeyBits)
        throw RsaKeyRejected("RSA key of " + std::to_string(key.bits()) + " bits; at least "
                             + std::to_string(kMinRsaKeyBits) + " are required");
    return key;
}

RsaPublicKey rsaPublicKeyFromComponents(const QByteArray &modulus, const QByteArray &exponent)
{
    BIGNUM *n = BN_bin2bn(reinterpret_cast<const unsigned char *>(modulus.constData()), int(modulus.size()), nullptr);
    BIGNUM *e = BN_bin2bn(reinterpret_cast<const unsigned char *>(exponent.constData()), int(exponent.size()), nullptr);
    OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    EVP_PKEY *pkey = nullptr;
    bool ok = n && e && bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n) == 1
        && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e) == 1 && (params = OSSL_PARAM_BLD_to_param(bld));
    if (ok) {
        std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
        ok = ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1
            && EVP_PKEY_fromdata(ctx.get(), &pkey, EVP_PKEY_PUBLIC_KEY, params) == 1;
    }
    // Everything is released here on success and failure alike, since these free functions accept
    // null. The numbers must not go earlier: the builder refers to them until the parameters are
    // made.
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(n);
    BN_free(e);
    if (!ok || !pkey) {
        EVP_PKEY_free(pkey);
        fail("RSA key from modulus and exponent");
    }
    RsaPublicKey key;
    key.modulus = modulus;
    key.exponent = exponent;
    key.pkey = std::shared_ptr<EVP_PKEY>(pkey, EVP_PKEY_free);
    return key;
}

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QByteArray base64Encode(QByteArrayView data)
{
    if (data.isEmpty())
        return {}; // EVP_EncodeBlock writes its terminator even then, and an empty array has no room
    // Each started group of 3 bytes becomes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8. The
    // terminator OpenSSL adds lands in the extra byte QByteArray keeps behind its data.
    QByteArray out(qsizetype((data.size() + 2) / 3 * 4), Qt::Uninitialized);
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
    out.truncate(n);
    return out;
}

namespace {

// Four tables with each sextet already shifted into place; an invalid character sets bit 24,
// so a whole quad is checked with one test.
struct Base64Tables {
    std::array<quint32, 256> t[4];
    Base64Tables()
    {
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (auto &table : t)
            table.fill(1u << 24);
        for (quint32 i = 0; i < 64; ++i) {
            const auto c = static_cast<unsigned char>(alphabet[i]);
            t[0][c] = i << 18;
            t[1][c] = i << 12;
            t[2][c] = i << 6;
            t[3][c] = i;
        }
    }
};

} // namespace

QByteArray base64Decode(QByteArrayView text)
{
    // Strict: whole quads of the standard alphabet, "=" only as final padding.
    static const Base64Tables tables;
    const auto &t = tables.t;
    const qsizetype size = text.size();
    if (size % 4 != 0)
        throw CryptoError("bad base64 length");
    if (size == 0)
        return {};
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    int pad = 0;
    if (in[size - 1] == '=')
        pad = in[size - 2] == '=' ? 2 : 1;
    QByteArray out(size / 4 * 3 - pad, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // A padded last quad stays out of the main loop, where '=' would count as invalid. That same
    // rule rejects '=' anywhere else in the text.
    const qsizetype full = pad ? size - 4 : size;
    quint32 invalid = 0;
    for (qsizetype i = 0; i < full; i += 4, o += 3) {
        // "TWFu" has the values 19, 22, 5 and 46, which combine to 0x4D616E, the bytes of "Man".
        // Errors are only gathered in invalid and tested once after the loops, so out may hold
        // junk until then.
        const quint32 v = t[0][in[i]] | t[1][in[i + 1]] | t[2][in[i + 2]] | t[3][in[i + 3]];
        invalid |= v;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
    }
    if (pad) {
        const qsizetype i = size - 4;
        // "TQ==" gives 19 << 18 | 16 << 12 = 0x4D0000 and writes the single byte 'M'; with one '='
        // the third character counts too and a second byte is written.
        const quint32 v = t[0][in[i]] | t[1][in[i + 1]] | (pad == 2 ? 0 : t[2][in[i + 2]]);
        invalid |= v;
        o[0] = static_cast<unsigned char>(v >> 16);
        if (pad == 1)
            o[1] = static_cast<unsigned char>(v >> 8);
    }
    if (invalid & (1u << 24))
        throw CryptoError("bad base64");
    return out;
}

QString decodeUtf8Strict(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a remainder to be
    // continued. ConvertInitialBom keeps a leading byte order mark in the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The result must be stored as a QString: decode returns a lazy object, and hasError means
    // something only after the conversion has run.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CryptoError("reply is not valid UTF-8");
    return text;
}

} // namespace pm
