// SPDX-License-Identifier: GPL-3.0-or-later
// A large chunked upload whose requests the server cuts again and again: each resend goes on
// from the session, no accepted chunk travels twice, and the server's file is the source's.
#include "TransferFixture.h"

using namespace pm;
using namespace pm::test;

namespace {

class UploadReliabilityTest : public TransferTest {};

} // namespace

TEST_F(UploadReliabilityTest, ACutUploadResumesUntilTheServerHoldsTheSameFile)
{
    constexpr qint64 kSize = 64LL * 1024 * 1024;
    constexpr int kCuts = 100;
    const qint64 chunks = (kSize + kChunk - 1) / kChunk;
    const QByteArray bytes = pattern(kSize, 64);
    const QString path = writeFile("large.bin", bytes);
    const QString expected = sha256(bytes);

    // 100 cut points spread over the chunk requests: each request of chunk k takes the next cut
    // planned for k (a fraction of its body), until none is left.
    QRandomGenerator random(102);
    QMap<qint64, QList<double>> plan;
    for (int i = 0; i < kCuts; ++i)
        plan[qint64(random.bounded(quint32(chunks)))].append(random.generateDouble());
    for (auto &cuts : plan)
        std::sort(cuts.begin(), cuts.end());
    int cutsMade = 0;
    qint64 nextChunk = 0;
    server->setRequestCut([&](const fake::Request &head) -> qint64 {
        if (head.path != QStringLiteral("/file/chunked_upload"))
            return -1;
        QList<double> &cuts = plan[nextChunk];
        if (cuts.isEmpty())
            return -1;
        ++cutsMade;
        const double at = cuts.takeFirst();
        return qint64(at * double(head.header("Content-Length").toLongLong()));
    });
    QObject::connect(server.get(), &fake::FakeServer::requestHandled, [&](const QString &p, int) {
        if (p == QStringLiteral("/file/chunked_upload"))
            ++nextChunk;
    });

    std::optional<QString> hash;
    int attempts = 0;
    while (!hash && attempts <= kCuts) {
        ++attempts;
        hash = uploadPath(path, 120'000);
        server->clearLog();
    }
    ASSERT_EQ(hash, expected) << "after " << attempts << " attempts";
    EXPECT_EQ(cutsMade, kCuts);
    // Qt sends a request again by itself when a kept-alive connection closes under it, so one
    // attempt may meet more than one cut.
    EXPECT_LE(attempts, kCuts + 1);
    EXPECT_EQ(sha256OfFile(fake::storedFilePath(*server, expected)), expected);
    EXPECT_EQ(uploads().hashMismatches, 0);
    ASSERT_EQ(uploads().accepted.size(), 1) << "a resend started a new upload";
    const QMap<int, int> accepted = uploads().accepted.begin().value();
    EXPECT_EQ(accepted.size(), chunks);
    for (auto it = accepted.begin(); it != accepted.end(); ++it)
        EXPECT_EQ(it.value(), 1) << "chunk " << it.key() << " was sent again after it was accepted";
    EXPECT_FALSE(storedSession(path));
}
