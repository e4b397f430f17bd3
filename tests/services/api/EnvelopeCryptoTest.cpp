// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/EnvelopeCrypto.h"
#include "FakeCrypto.h"
#include "core/Json.h"
#include "session/TestKeys.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Reduces a PEM text to one line of bare base64: simplified() turns each run of whitespace, line
// breaks included, into one space, and the remaining spaces are then removed.
QString spkiBody(const QString &pem)
{
    QString body = pem;
    body.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    body.remove(QStringLiteral("-----END PUBLIC KEY-----"));
    return body.simplified().remove(QLatin1Char(' '));
}

} // namespace

// Each accepted spelling must give the same usable key, which is proved by a round trip: a fresh
// AES key wrapped with the parsed key has to come back unchanged from the server's private key.
TEST(EnvelopeCrypto, PemFormsThatParseWrapKeysTheServerCanOpen)
{
    const auto &server = fake::ServerKeyPair::shared();
    const QString pem = server.publicKeyPem();
    QString windows = pem;
    // Each line break gets a space before it and two after it, so both the markers and the base64
    // lines are surrounded by stray blanks.
    windows.replace(QLatin1Char('\n'), QStringLiteral(" \r\n  "));
    const QString bare = spkiBody(pem);

    for (const QString &text : {pem, windows, bare, QStringLiteral("  ") + bare + QStringLiteral("\n")}) {
        SCOPED_TRACE(text.left(40).toStdString());
        const RsaPublicKey key = parseRsaPublicKeyPem(text);
        EXPECT_EQ(key.bits(), 2048);
        // The exponent is held as big-endian bytes without a leading zero: 01 00 01 is 65537.
        EXPECT_EQ(key.exponent, QByteArray::fromHex("010001"));
        const QByteArray aesKey = randomAesKey();
        const QByteArray wrapped = rsaOaepEncrypt(aesKey, key);
        // RSA output is as long as the modulus, 2048 / 8 = 256 bytes, whatever the length of the
        // wrapped key.
        EXPECT_EQ(wrapped.size(), 256);
        EXPECT_EQ(server.decryptOaep(wrapped), aesKey);
    }
}

TEST(EnvelopeCrypto, PemFormsThatDoNotParse)
{
    const auto &server = fake::ServerKeyPair::shared();
    QString tabs = server.publicKeyPem();
    // Only the line breaks differ from the accepted form: blanks, CR and LF are tolerated between
    // lines, tabs are not.
    tabs.replace(QLatin1Char('\n'), QLatin1Char('\t'));
    const QString pem = server.publicKeyPem();
    // The cases fail at different depths: wrong whitespace, another key structure, nothing between
    // the markers, no PEM or base64 at all, a body cut in half, and valid base64 whose DER holds
    // only an INTEGER.
    const QStringList bad = {
        tabs,
        server.pkcs1PublicKeyPem(),
        QStringLiteral("-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----\n"),
        QStringLiteral("not a key"),
        pem.left(pem.size() / 2) + QStringLiteral("\n-----END PUBLIC KEY-----\n"),
        QString::fromLatin1(QByteArray("\x30\x03\x02\x01\x05").toBase64()), // a SEQUENCE without a BIT STRING
    };
    for (const QString &text : bad) {
        SCOPED_TRACE(text.left(60).toStdString());
        EXPECT_THROW((void)parseRsaPublicKeyPem(text), CryptoError);
    }
}

TEST(EnvelopeCrypto, KeysThatAreNoRsaOrTooShortAreRefused)
{
    // The server's own key under another algorithm's identifier (RSASSA-PSS, ...1.1.10).
    QByteArray der = pemToDer(fake::ServerKeyPair::shared().publicKeyPem());
    // This is the DER form of the rsaEncryption identifier: tag 06, length 09, then nine bytes.
    // The replacement changes only the last byte, 01 to 0a, so the enclosing DER lengths stay
    // right and nothing but the algorithm differs.
    const QByteArray rsaOid = QByteArray::fromHex("06092a864886f70d010101");
    // If the identifier were absent, replace() would change nothing and the loop below would be
    // testing a good key.
    ASSERT_TRUE(der.contains(rsaOid));
    der.replace(rsaOid, QByteArray::fromHex("06092a864886f70d01010a"));
    const QString otherAlgorithm = QString::fromLatin1(der.toBase64());

    // These keys are refused with RsaKeyRejected, which callers can catch by itself, as opposed to
    // the CryptoError expected for text that does not parse.
    for (const QString &pem : {test::newPublicKeyPem(1024), test::newEcPublicKeyPem(), otherAlgorithm}) {
        SCOPED_TRACE(pem.left(80).toStdString());
        EXPECT_THROW((void)parseRsaPublicKeyPem(pem), RsaKeyRejected);
    }
    try {
        (void)parseRsaPublicKeyPem(test::newPublicKeyPem(1024));
    } catch (const RsaKeyRejected &e) {
        EXPECT_STREQ(e.what(), "RSA key of 1024 bits; at least 2048 are required");
    }
    // 2048 bits is a lower bound, not the one accepted size.
    EXPECT_EQ(parseRsaPublicKeyPem(test::newPublicKeyPem(3072)).bits(), 3072);
}

// Each direction is checked against the fake server's own AES functions, because an encrypt and
// decrypt pair that shared a mistake would still agree with itself.
TEST(EnvelopeCrypto, AesMatchesTheServerAndRejectsBadInput)
{
    const QByteArray key = QByteArray(32, '\x11');
    const QByteArray iv = QByteArray(16, '\x22');
    // Seven ASCII bytes and two characters of three bytes each make 13 bytes, so the padding fills
    // up one 16-byte block.
    const QByteArray plain = QByteArrayLiteral("{\"名\":\"值\"}");
    const QByteArray cipher = aesCbcEncrypt(plain, key, iv);
    EXPECT_EQ(cipher.size(), 16); // 14 bytes plus PKCS #7 padding
    EXPECT_EQ(fake::aes256CbcDecrypt(cipher, key, iv), plain);
    EXPECT_EQ(aesCbcDecrypt(fake::aes256CbcEncrypt(plain, key, iv), key, iv), plain);

    // CBC carries no integrity check, so a wrong key shows only through broken padding, and by
    // chance the padding can look valid. The fixed key, IV and text keep this outcome the same on
    // every run.
    EXPECT_THROW((void)aesCbcDecrypt(cipher, QByteArray(32, '\x12'), iv), CryptoError); // other key: bad padding
    // The remaining cases break a length rule each: ciphertext in whole 16-byte blocks, a key of
    // 32 bytes, an IV of 16 bytes.
    EXPECT_THROW((void)aesCbcDecrypt(cipher.left(15), key, iv), CryptoError);
    EXPECT_THROW((void)aesCbcEncrypt(plain, key.left(16), iv), CryptoError);
    EXPECT_THROW((void)aesCbcEncrypt(plain, key, iv.left(8)), CryptoError);
}

TEST(EnvelopeCrypto, RandomKeysAndIvsAreFreshAndSized)
{
    const QByteArray a = randomAesKey();
    const QByteArray b = randomAesKey();
    EXPECT_EQ(a.size(), 32);
    EXPECT_EQ(randomIv().size(), 16);
    EXPECT_NE(a, b);
}

TEST(EnvelopeCrypto, Sha256HexAndStrictDecoding)
{
    EXPECT_EQ(sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // A null string is hashed too and does not give an empty result: 32 digest bytes make 64 hex
    // digits.
    EXPECT_EQ(sha256Hex(QString()).size(), 64);

    EXPECT_EQ(base64Decode("aGk="), QByteArray("hi"));
    // In turn: padding left out, padding inside the text, the URL-safe alphabet, a trailing
    // newline, and characters outside the alphabet.
    for (const char *bad : {"aGk", "aG=k", "a-_k", "aGk=\n", "@@@@"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)base64Decode(bad), CryptoError);
    }
    EXPECT_EQ(decodeUtf8Strict("\xef\xbb\xbfok"), QStringLiteral("\ufeffok")); // a BOM is kept as text
    // In turn: a byte that UTF-8 never uses, a two-byte sequence cut short, an encoded surrogate
    // (U+D800), and an overlong form of the slash.
    for (const char *bad : {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\xaf"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)decodeUtf8Strict(bad), CryptoError);
    }
}

#include "services/api/EnvelopeCodec.h"

TEST(EnvelopeCodec, CompactJsonMatchesTheGeneralWriter)
{
    // The values aim at places where two writers could differ: escapes, control characters,
    // non-ASCII text, number formats and empty containers. 9007199254740993 is 2^53 + 1, which
    // would lose its last digit if it passed through a double.
    const std::vector<Json> values = {
        Json::parse(R"({"a":1,"b":[true,null,2.5,-3],"c":{"d":"e"},"k":"v"})"),
        Json{{"text", "tab\there \"quoted\" back\\slash"}, {"ctl", std::string("\x01\x1f", 2)}},
        Json{{"名", "值 ünïcode"}, {"emoji", "😀"}},
        Json{{"bad", std::string("ok\xff\xfe")}}, // invalid UTF-8 is replaced the same way
        Json{{"big", 9007199254740993LL}, {"neg", -0.0}, {"tiny", 1e-300}},
        Json::object(),
        Json::array(),
    };
    for (const auto &v : values) {
        // The replace handler is needed even for the trace, since a plain dump() throws on the
        // invalid UTF-8 case.
        SCOPED_TRACE(v.dump(-1, ' ', false, Json::error_handler_t::replace));
        EXPECT_EQ(envelope::compactJson(v), json::dump(v));
    }
}

// The scan either reads a simple object of text members or returns nothing. Returning nothing does
// not mean the reply is bad, only that the scan does not decide it.
TEST(EnvelopeCodec, FlatReplyScanAgreesWithAFullParseOrStepsAside)
{
    // Blanks around tokens and unknown members such as "x" are accepted.
    const auto flat = envelope::scanFlatReply(R"( {"iv":"AAAA", "x":"y" ,"content":"QQ=="} )");
    ASSERT_TRUE(flat);
    EXPECT_EQ(*flat->iv, QByteArrayView("AAAA"));
    EXPECT_EQ(*flat->content, QByteArrayView("QQ=="));
    const auto missing = envelope::scanFlatReply(R"({"content":"QQ=="})");
    ASSERT_TRUE(missing);
    // A missing member does not make the scan step aside, so the caller has to check iv and
    // content before using them.
    EXPECT_FALSE(missing->iv);
    // Anything outside the flat form goes to the full parser.
    for (const char *other :
         {R"({"iv":5,"content":"QQ=="})", R"({"iv":"A\u0041","content":""})", R"({"iv":"a","iv":"b"})", R"([1])",
          R"({"iv":"a"} x)", R"({"iv":"a",})", "", R"({"iv":"é"})"}) {
        // Some of these are valid JSON that the scan leaves alone (a number, an escape, a repeated
        // member, an array, non-ASCII text); the others are malformed, with trailing text, a
        // trailing comma or no content.
        SCOPED_TRACE(other);
        EXPECT_FALSE(envelope::scanFlatReply(other));
    }
}
