// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/update/UpdateChecker.h"

#include "TestLog.h"
#include "UpdateTestSupport.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"

using namespace pm;
using namespace pm::test;
using pm::update::UpdateChecker;
using pm::update::UpdateCheckResult;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

class UpdateChannel : public UpdateServerTest {
protected:
    // A task that yields no value within 20 s turns into a default-constructed result here, so a
    // caller can't tell a hung check from a plain "no update" by hasUpdate alone. Tests that care
    // also look at error or the log, or await the task themselves.
    UpdateCheckResult check(bool force = false)
    {
        return awaitTask(UpdateChecker::instance().checkLatest(force), 20'000).value_or(UpdateCheckResult{});
    }
};

} // namespace

TEST_F(UpdateChannel, TheLatestVersionIsAskedWithoutCacheAndComparedWithTheOwn)
{
    // The reply carries a UTF-8 byte order mark, a leading "v" and a CRLF line end. None of the
    // three may survive: the first line must give exactly 0.5.2 and the rest exactly "- Fixes".
    fake::updates::setLatest(server,
                             "\xEF\xBB\xBF"
                             "v0.5.2\r\n- Fixes");
    const UpdateCheckResult r = check();
    EXPECT_TRUE(r.hasUpdate);
    EXPECT_EQ(r.latestVersion, u("0.5.2"));
    EXPECT_EQ(r.currentVersion, u("0.5.1"));
    EXPECT_EQ(r.notes, u("- Fixes"));
    EXPECT_FALSE(r.error);
    const QList<fake::LoggedRequest> asked = server.requestsTo(QStringLiteral("/updates/pmc/latest"));
    // Fatal on purpose, as first() on an empty list is undefined.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().request.header("Cache-Control"), "no-cache");
    EXPECT_EQ(asked.first().request.header("Pragma"), "no-cache");
    EXPECT_TRUE(asked.first().request.tls);
}

TEST_F(UpdateChannel, RepliesThatAreNoReleaseGiveNoUpdate)
{
    struct Case {
        QByteArray body;
        int status;
        const char *log;
    };
    // Each 0.9.0 body would beat the own 0.5.1, so hasUpdate can only be false because the reply
    // was refused. A bad status is reported before the body counts, the 302 is not followed, and
    // 204 passes as a status but fails for its empty body.
    const Case cases[] = {
        {"v0.9.0", 500, "Latest version fetch failed: HTTP 500"},
        {"503 Service Unavailable", 200, "Latest version fetch failed: unparsable payload"},
        {"<html><body>0.9.0</body></html>", 200, "Latest version fetch failed: unparsable payload"},
        {"", 204, "Latest version fetch failed: unparsable payload"},
        {"v0.9.0", 302, "Latest version fetch failed: HTTP 302"},
    };
    for (const Case &c : cases) {
        // Three cases log the same "unparsable payload" line. Without clearing, the second and
        // third of them would count 2 and 3 instead of 1.
        appLogger().clearRecent();
        fake::updates::Script script;
        script.status = c.status;
        fake::updates::setLatest(server, c.body, script);
        const UpdateCheckResult r = check();
        EXPECT_FALSE(r.hasUpdate) << c.body.constData();
        EXPECT_EQ(r.error, pm::update::kLatestUnavailable) << c.body.constData();
        EXPECT_EQ(countLogged(LogLevel::Warning, u(c.log)), 1) << c.log;
    }
    // Forced, the prompt still comes, offering the own version.
    const UpdateCheckResult forced = check(true);
    // The 302 reply of the last case is still in place, so this check has no usable answer either
    // and falls back to 0.5.1.
    EXPECT_TRUE(forced.hasUpdate);
    EXPECT_EQ(forced.latestVersion, u("0.5.1"));
}

TEST_F(UpdateChannel, ASilentServerIsGivenUpAfterTwelveSeconds)
{
    fake::updates::Script script;
    script.hang = true;
    fake::updates::setLatest(server, "v0.9.0", script);
    QCoro::Task<UpdateCheckResult> checking = UpdateChecker::instance().checkLatest();
    // The request must have reached the server before the clock is moved, or the steps below would
    // not measure the wait for the reply.
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("/updates/pmc/latest")) == 1; }, 10'000));
    // 11,000 ms leaves the check pending; another 1,500 ms makes 12,500 and passes the limit of
    // twelve seconds.
    advance(11'000);
    EXPECT_FALSE(checking.isReady());
    advance(1'500);
    const std::optional<UpdateCheckResult> r = awaitTask(std::move(checking), 10'000);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->hasUpdate);
    EXPECT_EQ(r->error, pm::update::kLatestUnavailable);
}

TEST_F(UpdateChannel, AHugeReplyIsRefusedBeforeItFillsTheMemory)
{
    // Both bodies are eight times this limit of 64 KiB. The version reply starts with a valid
    // newer release, so reading just the first part of it would wrongly offer an update.
    settings.maxChannelBodyBytes = 64 * 1024;
    apply();
    fake::updates::setLatest(server, "v0.9.0\n" + QByteArray(512 * 1024, 'x'));
    fake::updates::setChangelog(server, QByteArray(512 * 1024, 'y'));
    EXPECT_FALSE(check().hasUpdate);
    // The task's result is itself an optional. value_or(std::nullopt) flattens the two levels, so
    // a time-out and a missing text both end as nullopt.
    EXPECT_FALSE(awaitTask(UpdateChecker::instance().fetchChangelog(), 20'000).value_or(std::nullopt));
}

TEST_F(UpdateChannel, TheChangeLogIsTheBodyAsItIs)
{
    fake::updates::setChangelog(server, "# 0.5.2\n\n- one\r\n- two");
    // Mixed LF and CRLF line ends must come back untouched, unlike in the version reply, which is
    // parsed.
    EXPECT_EQ(awaitTask(UpdateChecker::instance().fetchChangelog(), 20'000).value_or(std::nullopt),
              u("# 0.5.2\n\n- one\r\n- two"));
    const QList<fake::LoggedRequest> asked = server.requestsTo(QStringLiteral("/updates/pmc/log"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().request.header("Cache-Control").isEmpty());
    fake::updates::Script missing;
    missing.status = 404;
    fake::updates::setChangelog(server, "gone", missing);
    EXPECT_FALSE(awaitTask(UpdateChecker::instance().fetchChangelog(), 20'000).value_or(std::nullopt));
    EXPECT_EQ(countLogged(LogLevel::Warning, u("Changelog fetch failed: HTTP 404")), 1);
}

TEST_F(UpdateChannel, APlainHttpUpdateServerIsNeverAsked)
{
    settings.serverBaseUrl = server.httpUrl();
    apply();
    fake::updates::setLatest(server, "v0.9.0");
    EXPECT_FALSE(check().hasUpdate);
    // No request at all shows that the address is refused beforehand, not that an answer was
    // thrown away.
    EXPECT_EQ(server.count(QStringLiteral("/updates/pmc/latest")), 0);
}

namespace {
class NoPackageInfo : public platform::UnavailableChannel {
public:
    NoPackageInfo() : UnavailableChannel(platform::names::kPackageInfo, QStringLiteral("no package database")) {}
};
class UnknownOwnVersion : public UpdateChannel {
protected:
    void SetUp() override
    {
        // The channel without package data is registered before the base set-up runs, the same
        // order UpdateFlow uses for its launcher.
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::make_unique<NoPackageInfo>());
        UpdateChannel::SetUp();
    }
};
} // namespace

TEST_F(UnknownOwnVersion, NoReleaseIsOfferedUnlessForced)
{
    fake::updates::setLatest(server, "v9.0.0");
    const UpdateCheckResult r = check();
    EXPECT_FALSE(r.hasUpdate);
    EXPECT_FALSE(r.currentVersion);
    // Counted before the forced check below, so that the number covers a single check.
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Warning, u("Failed to read local app version: ")), 1);
    EXPECT_TRUE(check(true).hasUpdate);
}
