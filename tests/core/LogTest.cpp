// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Log.h"

#include <gtest/gtest.h>

using pm::Logger;

struct RedactCase {
    const char *input;
    const char *mustNotContain;
    const char *mustContain;
};

class RedactTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactTest, SecretsNeverReachTheLine)
{
    const auto &c = GetParam();
    const QString out = Logger::redactSecrets(QString::fromUtf8(c.input));
    EXPECT_FALSE(out.contains(QString::fromUtf8(c.mustNotContain))) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.mustContain))) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RedactTest,
    ::testing::Values(RedactCase{R"({"uid":"42","password":"hunter2"})", "hunter2", R"("uid":"42")"},
                      RedactCase{R"({"token": "eyJabc.def"})", "eyJabc", "***"},
                      RedactCase{"GET /x?token=abc123&room=U1", "abc123", "room=U1"},
                      RedactCase{"Authorization: Bearer s3cr3t-token", "s3cr3t", "Bearer ***"},
                      RedactCase{"key=0123456789abcdef done", "0123456789abcdef", "done"},
                      RedactCase{"-----BEGIN PRIVATE KEY-----\nMIIEv\n-----END PRIVATE KEY-----", "MIIEv",
                                 "[redacted private key]"},
                      RedactCase{R"({"refresh_token":"r-1","detail_error":true})", "r-1", R"("detail_error":true)"}));

TEST(LoggerTest, RingKeepsNewestEntriesRedacted)
{
    auto &log = Logger::instance();
    log.setEchoToStderr(false);
    log.clearRecent();
    for (int i = 0; i < Logger::kRingCapacity + 5; ++i)
        log.info(QStringLiteral("line %1").arg(i));
    log.error(QStringLiteral("AuthState.restoreSavedSession failed"), QStringLiteral("password=abc"));
    const auto entries = log.recent();
    ASSERT_EQ(entries.size(), Logger::kRingCapacity);
    EXPECT_EQ(entries.front().message, QStringLiteral("line 6"));
    EXPECT_EQ(entries.back().level, pm::LogLevel::Error);
    EXPECT_EQ(entries.back().error, QStringLiteral("password=***"));
}
