// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/update/UpdateDownload.h"

#include "UpdateTestSupport.h"
#include "core/Paths.h"
#include "services/api/PmHttpClient.h"
#include "services/transfer/FileCacheFolder.h"

#include <QDir>
#include <QFileInfo>

using namespace pm;
using namespace pm::test;
using namespace pm::update;

namespace {

// Each test publishes an asset on the fake release server, runs downloadVerified through a real
// HttpClient into the private folder, then looks at the result and at what is left in that folder.
// A download must leave either the verified file alone or nothing.
class VerifiedDownload : public UpdateServerTest {
protected:
    QString folder;
    std::unique_ptr<HttpClient> client;

    void SetUp() override
    {
        UpdateServerTest::SetUp();
        const auto made = privateCacheFolder(QStringLiteral("updates"));
        // std::get below would throw if the folder could not be made; failing here ends SetUp, and
        // the test body is then skipped.
        ASSERT_TRUE(std::holds_alternative<QString>(made));
        folder = std::get<QString>(made);
        client = std::make_unique<HttpClient>(std::nullopt, QSslConfiguration::defaultConfiguration(),
                                              HttpTimeouts{5'000, 5'000});
        client->setMaxBodyBytes(0);
    }
    void TearDown() override
    {
        // The client goes first, while everything the base fixture set up is still there: the
        // reverse of the order in SetUp.
        client.reset();
        UpdateServerTest::TearDown();
    }
    // Waits up to 30 s; a task that yields no value becomes a default DownloadResult. The client
    // and the folder belong to the fixture and so outlive the task.
    DownloadResult fetch(const QString &url, DownloadLimits limits = {}, QByteArray key = {})
    {
        return awaitTask(downloadVerified(*client, QUrl(url), folder, limits, key), 30'000).value_or(DownloadResult{});
    }
    [[nodiscard]] QStringList filesLeft() const
    {
        // Hidden and system entries are listed too, since QDir::Files alone would miss a leftover
        // whose name starts with a dot.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// The pattern starts 7, 38, 69 and repeats every 256 bytes. It depends on the index alone, so a
// longer image begins with exactly the bytes of a shorter one.
QByteArray image(qsizetype size = 300'000)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) & 0xFF);
    return bytes;
}

} // namespace

TEST_F(VerifiedDownload, AFileWhoseDigestMatchesIsKeptInThePrivateFolder)
{
    const QByteArray bytes = image();
    // No digest is passed, and the release still verifies: the helper publishes a fitting one by
    // itself. Tests that need a wrong or missing digest have to say so.
    fake::updates::publishAsset(server, QStringLiteral("0.6.0"), QStringLiteral("pellmar-macos.dmg"), bytes);
    const DownloadResult r = fetch(assetUrl(QStringLiteral("0.6.0")));
    ASSERT_TRUE(r.path) << r.detail.toStdString();
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(QFileInfo(*r.path).fileName(), QStringLiteral("pellmar-macos.dmg"));
    EXPECT_EQ(QFileInfo(*r.path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QFile kept(*r.path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The exact list also rules out a partial file or a stored digest next to the image.
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("pellmar-macos.dmg")});
}

// What a hostile or broken release server may answer: nothing of it is kept, each says why.
TEST_F(VerifiedDownload, HostileRepliesLeaveNoFileBehind)
{
    const QByteArray bytes = image();
    struct Case {
        const char *name;
        // Run inside the loop, not while the table is built: every case publishes under the same
        // tag and file name, so arranging them all up front would leave only the last one in
        // place.
        std::function<void()> arrange;
        DownloadFailure failure;
        DownloadLimits limits;
    };
    const QString tag = QStringLiteral("0.6.0");
    const QString file = QStringLiteral("pellmar-macos.dmg");
    // An empty body stands for the regular image, so this helper can't publish an empty file.
    auto publish = [&](fake::updates::Script script, std::optional<QByteArray> digest = std::nullopt,
                       QByteArray body = {}) {
        fake::updates::publishAsset(server, tag, file, body.isEmpty() ? bytes : body, script, digest);
    };
    DownloadLimits small;
    // A third of the 300,000 bytes that image() makes, so the regular asset with its fitting
    // digest is refused for its size alone.
    small.maxBytes = 100'000;
    // In the tampered case the body is the regular image plus one byte, while the digest is that
    // of the regular image, so only the digest gives it away. A digest that is absent and one that
    // can't be read are both noDigest; a readable one that doesn't fit is mismatch. The truncated
    // reply stops at 120,000 of 300,000 bytes and counts as a network failure, not as a mismatch.
    const Case cases[] = {
        {"tampered",
         [&] { publish({}, fake::updates::digestLine(bytes, file), image(300'001)); },
         DownloadFailure::mismatch,
         {}},
        {"digest of another file",
         [&] { publish({}, fake::updates::digestLine("other", file)); },
         DownloadFailure::mismatch,
         {}},
        {"no digest",
         [&] {
             publish({});
             fake::updates::withdrawDigest(server, tag, file);
         },
         DownloadFailure::noDigest,
         {}},
        {"a digest that is a web page",
         [&] { publish({}, QByteArray("<html>not found</html>")); },
         DownloadFailure::noDigest,
         {}},
        {"truncated",
         [&] {
             publish({200, 0, false, -1, 120'000, {}});
         },
         DownloadFailure::network,
         {}},
        {"not found",
         [&] {
             publish({404, 0, false, -1, -1, {}});
         },
         DownloadFailure::httpStatus,
         {}},
        {"larger than the cap", [&] { publish({}); }, DownloadFailure::tooLarge, small},
        {"redirect to http",
         [&] {
             publish({302, 0, false, -1, -1, server.httpUrl() + QStringLiteral("/repo/releases/download/x")});
         },
         DownloadFailure::insecureAddress,
         {}},
    };
    for (const Case &c : cases) {
        c.arrange();
        const DownloadResult r = fetch(assetUrl(tag), c.limits);
        EXPECT_FALSE(r.path) << c.name;
        EXPECT_EQ(r.failure, c.failure) << c.name << ": " << r.detail.toStdString();
        // The folder is not emptied between cases, so a file left by one case would also fail the
        // ones after it.
        EXPECT_TRUE(filesLeft().isEmpty()) << c.name << ": " << filesLeft().join(u' ').toStdString();
    }
}

TEST_F(VerifiedDownload, ASlowDripIsCutAtTheTotalTimeOut)
{
    fake::updates::publishAsset(server, QStringLiteral("0.6.0"), QStringLiteral("pellmar-macos.dmg"), image(),
                                {200, 0, false, 50'000, -1, {}});
    DownloadLimits limits;
    limits.totalTimeoutMs = 60'000;
    // Time-outs as the app's download has them: whichever comes first ends the drip.
    client = std::make_unique<HttpClient>(std::nullopt, QSslConfiguration::defaultConfiguration(),
                                          HttpTimeouts{30'000, 20'000});
    // Started but not awaited, because the test has to move the clock while the download runs. The
    // client was replaced before this, as the running task uses it by reference.
    QCoro::Task<DownloadResult> running = downloadVerified(*client, QUrl(assetUrl(QStringLiteral("0.6.0"))), folder,
                                                           limits, {});
    ASSERT_TRUE(waitUntil(
        [&] { return server.count(QStringLiteral("/repo/releases/download/0.6.0/pellmar-macos.dmg")) == 1; }, 10'000));
    // Past the total time-out, a step at a time, as the clock goes on while the drip stands still.
    for (int step = 0; step < 8 && !running.isReady(); ++step)
        advance(10'000);
    const std::optional<DownloadResult> r = awaitTask(std::move(running), 10'000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->failure, DownloadFailure::network);
    EXPECT_TRUE(filesLeft().isEmpty());
}

TEST_F(VerifiedDownload, PlainHttpAndPathsOutOfTheFolderAreRefusedUnasked)
{
    // The first address is right but for its scheme, the second ends in a slash and so has no file
    // name, and the third has ".." as its last part, which would lead to the parent of the folder.
    for (const QString &url : {server.httpUrl() + QStringLiteral("/repo/releases/download/0.6.0/pellmar-macos.dmg"),
                               server.httpsUrl() + QStringLiteral("/repo/releases/download/0.6.0/"),
                               server.httpsUrl() + QStringLiteral("/repo/releases/download/0.6.0/..")}) {
        const DownloadResult r = fetch(url);
        EXPECT_FALSE(r.path) << url.toStdString();
        EXPECT_TRUE(r.failure == DownloadFailure::insecureAddress || r.failure == DownloadFailure::badFileName)
            << url.toStdString();
    }
    // All three must be refused from the address alone, before any connection.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(VerifiedDownload, WithASigningKeyAnUnsignedReleaseIsRefused)
{
    fake::updates::publishAsset(server, QStringLiteral("0.6.0"), QStringLiteral("pellmar-macos.dmg"), image());
    const QByteArray key = "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=\n"
                           "-----END PUBLIC KEY-----\n";
    // The digest fits, but with a key given that is not enough: a missing signature is reported as
    // badSignature, just like a wrong one.
    DownloadResult r = fetch(assetUrl(QStringLiteral("0.6.0")), {}, key);
    EXPECT_EQ(r.failure, DownloadFailure::badSignature);
    // Proper base64 of 64 bytes, so this attempt gets a signature to look at, yet it was not made
    // with the key.
    fake::updates::publishSignature(server, QStringLiteral("0.6.0"), QStringLiteral("pellmar-macos.dmg"),
                                    QByteArray(64, 'A').toBase64());
    r = fetch(assetUrl(QStringLiteral("0.6.0")), {}, key);
    EXPECT_EQ(r.failure, DownloadFailure::badSignature);
    EXPECT_TRUE(filesLeft().isEmpty());
}
