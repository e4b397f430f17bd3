// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/update/ReleasePayload.h"
#include "services/update/UpdateAsset.h"
#include "services/update/UpdateChecker.h"
#include "services/update/UpdateDownload.h"
#include "services/update/UpdateService.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

using namespace pm::update;

namespace {

// Checks the rules an update goes through: reading a version and notes from the published text,
// ordering versions, deciding whether to offer one, naming the download, and checking its digest
// and signature. The rule functions are called directly with literal input, so no server is
// needed, and the signing keys are made during the run. Most rules are paired with inputs they
// must refuse, since a wrong acceptance matters as much as a wrong refusal.
QString u(const char *s) { return QString::fromUtf8(s); }

// An empty expected value means that the text must not be taken for a release at all.
struct PayloadCase {
    const char *payload;
    std::optional<ReleaseInfo> expected;
};

} // namespace

TEST(ReleasePayload, ReadsTheFirstVersionLikeTokenAndCleansTheNotesOfItsLine)
{
    const PayloadCase cases[] = {
        {"v0.5.2 - Fixed crash\nMore fixes", ReleaseInfo{u("0.5.2"), u("Fixed crash\nMore fixes")}},
        {"0.5.2\n- item", ReleaseInfo{u("0.5.2"), u("- item")}},
        {"\xEF\xBB\xBF"
         "v1.2.3\r\nnotes",
         ReleaseInfo{u("1.2.3"), u("notes")}},
        {"\xEF\xBB\xBF"
         "0.5.2",
         ReleaseInfo{u("0.5.2"), QString()}},
        {"v0.5.2\r\n- Fixes", ReleaseInfo{u("0.5.2"), u("- Fixes")}},
        {"V1.2", ReleaseInfo{u("1.2"), QString()}},
        {"1.2.3.4.5", ReleaseInfo{u("1.2.3.4"), u(".5")}},
        {"v2", ReleaseInfo{u("2"), QString()}},
        {"0.6.0-rc.1 \xEF\xBC\x9A notes", ReleaseInfo{u("0.6.0-rc.1"), u("notes")}},
        {"<html><body>Version 0.9.9</body></html>", std::nullopt},
        {" <!DOCTYPE html><p>0.9.9</p>", std::nullopt},
        {"", std::nullopt},
        {" \n\t\xEF\xBB\xBF ", std::nullopt},
        // The version need not open the text.
        {"Pellmar Client 0.5.2", ReleaseInfo{u("0.5.2"), QString()}},
        {"release 1.2.3.4.5", ReleaseInfo{u("1.2.3.4"), u(".5")}},
        {"Latest: v0.9.0", ReleaseInfo{u("0.9.0"), QString()}},
        // A "<" in the notes is text, not a page.
        {"v0.5.3\n- Smaller download (< 5 MB)", ReleaseInfo{u("0.5.3"), u("- Smaller download (< 5 MB)")}},
        {"0.5.2 <b>bold</b>", ReleaseInfo{u("0.5.2"), u("<b>bold</b>")}},
        {"0.5.2 - needs macOS >= 12 and < 15", ReleaseInfo{u("0.5.2"), u("needs macOS >= 12 and < 15")}},
        // Status lines and numbers that are no version are no release.
        {"503 Service Unavailable", std::nullopt},
        {"HTTP 500", std::nullopt},
        {"rev5 notes", std::nullopt},
        {"2 fixes, see 0.5.4 - notes", ReleaseInfo{u("0.5.4"), u("notes")}},
    };
    for (const PayloadCase &c : cases)
        EXPECT_EQ(parseReleasePayload(QString::fromUtf8(c.payload)), c.expected) << c.payload;
}

TEST(ReleasePayload, MalformedUtf8IsReplacedNotFatal)
{
    // \xC3 opens a two-byte character that the space does not complete, and \xFF and \xFE never
    // occur in UTF-8. The version before them must still be read, and the replacement character in
    // the notes shows that bad bytes are marked, not dropped.
    const QString text = replyText(QByteArray("v0.7.0 caf\xC3 ok\n\xFF\xFE tail"));
    const std::optional<ReleaseInfo> r = parseReleasePayload(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->version, u("0.7.0"));
    EXPECT_TRUE(r->notes.contains(QChar(0xFFFD)));
}

TEST(CompareVersions, OrdersReleasesAndPreReleases)
{
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    // Missing parts count as zero, parts compare as numbers (10 is above 9), and anything after
    // "+" is ignored. A pre-release ranks below its own release but above earlier ones, and rc.2
    // comes before rc.10. A part that is not a number counts as zero. The 20-digit part does not
    // fit in 64 bits and must still rank as the larger.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},
        {"1.10", "1.9", 1},
        {"0.5.2+7", "0.5.2", 0},
        {"0.5.2-rc1", "0.5.1", 1},
        {"0.5.1-rc1", "0.5.1", -1},
        {"0.5.1-rc1", "0.5.1-rc2", -1},
        {"0.5.1-rc.2", "0.5.1-rc.10", -1},
        {"0.5.1-alpha", "0.5.1-beta", -1},
        {"0.5.1", "0.5.1", 0},
        {"v0.6", "0.5.9", 1},
        {"1.x.3", "1.0.3", 0},
        {"", "0", 0},
        {"99999999999999999999.1", "1.0", 1},
    };
    // Only the sign of the result is compared, so compareVersions may return any positive or
    // negative number.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(compareVersions(u(c.a), u(c.b))), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which catches a comparison that treats its
        // two sides differently.
        EXPECT_EQ(sign(compareVersions(u(c.b), u(c.a))), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(CheckDecision, OffersOnlyNewerReleasesUnlessForced)
{
    // An unknown installed version gets no offer unless the check is forced, because nothing shows
    // that the release is newer.
    const ReleaseInfo newer{u("0.5.2"), u("notes")};
    EXPECT_TRUE(decideUpdate(u("0.5.1"), newer, false).hasUpdate);
    EXPECT_FALSE(decideUpdate(u("0.5.2"), newer, false).hasUpdate);
    EXPECT_FALSE(decideUpdate(std::nullopt, newer, false).hasUpdate);
    EXPECT_TRUE(decideUpdate(std::nullopt, newer, true).hasUpdate);
    // 0.6.0 is above 0.5.1, so only the "dev-build" mark can hold these back. It is matched in
    // either case, and forcing overrides it.
    for (const char *dev : {"0.6.0-dev-build", "0.6.0-DEV-BUILD"}) {
        EXPECT_FALSE(decideUpdate(u("0.5.1"), ReleaseInfo{u(dev), {}}, false).hasUpdate) << dev;
        EXPECT_TRUE(decideUpdate(u("0.5.1"), ReleaseInfo{u(dev), {}}, true).hasUpdate) << dev;
    }
    // Without a release the result carries an error and no version, so a failed lookup can be told
    // from being up to date.
    const UpdateCheckResult none = decideUpdate(u("0.5.1"), std::nullopt, false);
    EXPECT_FALSE(none.hasUpdate);
    EXPECT_EQ(none.latestVersion, std::nullopt);
    EXPECT_EQ(none.error, kLatestUnavailable);
    // A forced check with no release at hand still offers an update, naming the installed version
    // as the latest and leaving the notes empty.
    const UpdateCheckResult forced = decideUpdate(u("0.5.1"), std::nullopt, true);
    EXPECT_TRUE(forced.hasUpdate);
    EXPECT_EQ(forced.latestVersion, u("0.5.1"));
    EXPECT_TRUE(forced.notes.isEmpty());
}

TEST(UpdateAssets, NamesTheAssetAndTheReleasePageOfEachHost)
{
    // The second field is a mirror prefix; it is empty here, so the addresses point straight at
    // the host.
    const ReleaseLocation where{u("https://example.org/owner/app"), QString()};
    const UpdateAsset mac = selectUpdateAsset(u("1.0 beta"), UpdateHost::macOS, std::nullopt, where);
    EXPECT_EQ(mac.delivery, UpdateDelivery::diskImage);
    EXPECT_EQ(mac.downloadUrl, u("https://example.org/owner/app/releases/download/1.0%20beta/pellmar-macos.dmg"));
    // QUrl's default text form may show %20 as a space again, so the fully encoded form is needed
    // to see the escaping.
    EXPECT_EQ(mac.releasePageUrl.toString(QUrl::FullyEncoded),
              u("https://example.org/owner/app/releases/tag/1.0%20beta"));
    EXPECT_EQ(selectUpdateAsset(u("1.0"), UpdateHost::windows, std::nullopt, where).delivery,
              UpdateDelivery::installer);
    EXPECT_TRUE(selectUpdateAsset(u("1.0"), UpdateHost::android, std::nullopt, where)
                    .downloadUrl->endsWith(u("/pellmar-android-arm64-v8a.apk")));
    const UpdateAsset linux = selectUpdateAsset(u("1.0"), UpdateHost::other, std::nullopt, where);
    // An external delivery has no file to download, so code that uses downloadUrl must first check
    // that it is set.
    EXPECT_EQ(linux.delivery, UpdateDelivery::external);
    EXPECT_FALSE(linux.downloadUrl);
    // A tag cannot leave its path segment.
    EXPECT_EQ(releaseTag(u("../x?y#z/é")), u("..%2Fx%3Fy%23z%2F%C3%A9"));
    // The mirror goes in front of the complete address, scheme included, and does not replace the
    // host.
    const ReleaseLocation mirrored{u("https://example.org/r"), u("https://mirror.example/")};
    EXPECT_EQ(selectUpdateAsset(u("2.0"), UpdateHost::macOS, std::nullopt, mirrored).downloadUrl,
              u("https://mirror.example/https://example.org/r/releases/download/2.0/pellmar-macos.dmg"));
#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
    EXPECT_EQ(runningHost(), UpdateHost::other);
#endif
}

TEST(UpdateAssets, ChangelogHeightIsBoundedByTheWindow)
{
    // The height is not a fixed share of the window: 160 of 300 is more than half, while 440 of
    // 1000 is 44 percent.
    EXPECT_DOUBLE_EQ(changelogMaxHeight(1000), 440);
    EXPECT_DOUBLE_EQ(changelogMaxHeight(300), 160);
    EXPECT_DOUBLE_EQ(changelogMaxHeight(800), 360);
}

TEST(PublishedDigest, ReadsSha256sumLinesOnly)
{
    // 64 hex digits stand for the 32 bytes of a SHA-256 digest. A file name after them, a byte
    // order mark before them and capital letters are all accepted.
    const QByteArray hex(64, 'a');
    EXPECT_EQ(parsePublishedDigest(hex), QByteArray::fromHex(hex));
    EXPECT_EQ(parsePublishedDigest(hex + "  pellmar-macos.dmg\n"), QByteArray::fromHex(hex));
    EXPECT_EQ(parsePublishedDigest("\xEF\xBB\xBF" + hex.toUpper()), QByteArray::fromHex(hex));
    EXPECT_FALSE(parsePublishedDigest(hex.left(63)));
    EXPECT_FALSE(parsePublishedDigest(hex + "b"));
    // The length is right here and only the "g" is wrong. QByteArray::fromHex skips invalid
    // characters without reporting them, so the digits have to be checked separately.
    EXPECT_FALSE(parsePublishedDigest("g" + hex.left(63)));
    EXPECT_FALSE(parsePublishedDigest("<html>" + hex));
    EXPECT_FALSE(parsePublishedDigest({}));
}

TEST(ReleaseSignature, VerifiesOnlyTheKeysOwnSignatureOfTheDigest)
{
    // Makes a fresh Ed25519 key pair on each call. The returned pointer owns the key and frees it,
    // and the context is freed when the lambda ends.
    auto keyOf = [] {
        EVP_PKEY *key = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(ctx.get());
        EVP_PKEY_keygen(ctx.get(), &key);
        return std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>(key, &EVP_PKEY_free);
    };
    auto pemOf = [](EVP_PKEY *key) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), key);
        char *data = nullptr;
        // The data belongs to the BIO and has no terminating zero, so it is copied by its length
        // before the BIO is freed on return.
        const long n = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, int(n));
    };
    auto sign = [](EVP_PKEY *key, const QByteArray &digest) {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // Ed25519 does its own hashing, so the digest type must be null and the message is signed
        // in one call. A signature is always 64 bytes; n passes in the buffer size and receives
        // the length written.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key);
        size_t n = 64;
        QByteArray sig(64, 0);
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(sig.data()), &n,
                       reinterpret_cast<const unsigned char *>(digest.constData()), size_t(digest.size()));
        return sig.toBase64();
    };
    const auto key = keyOf();
    const auto other = keyOf();
    // The signed message is the raw 32-byte digest, not its hex text and not the release file
    // itself.
    const QByteArray digest = QCryptographicHash::hash("release", QCryptographicHash::Sha256);
    const QByteArray otherDigest = QCryptographicHash::hash("tampered", QCryptographicHash::Sha256);
    // The matching set must pass first. Each check after it changes one thing, namely the digest,
    // the key, the key text or the signature text, so each refusal has a single cause. Unreadable
    // input gives false like a wrong signature.
    EXPECT_TRUE(verifyReleaseSignature(pemOf(key.get()), digest, sign(key.get(), digest)));
    EXPECT_FALSE(verifyReleaseSignature(pemOf(key.get()), otherDigest, sign(key.get(), digest)));
    EXPECT_FALSE(verifyReleaseSignature(pemOf(other.get()), digest, sign(key.get(), digest)));
    EXPECT_FALSE(verifyReleaseSignature("not a key", digest, sign(key.get(), digest)));
    EXPECT_FALSE(verifyReleaseSignature(pemOf(key.get()), digest, "!!"));
}
