// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/SecurityNotice.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Service.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QSignalSpy>

using namespace pm;

namespace {

// Checks the notices about insecure connections: when the fallback from HTTPS to HTTP is raised,
// logged and cleared, and how dismissing a notice for good survives a restart. checkTransport()
// compares what the entry asked for with the address in use. Whether a fallback is active and
// whether its notice shows are separate, as a dismissal hides only the notice. Stored dismissals
// count only after loadDismissals().
const QString kFallbackWarning = QStringLiteral(
    "SecurityNotice: HTTPS was requested but unreachable, fell back to HTTP");

platform::PreferencesChannel &prefs()
{
    return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

class SecurityNoticeTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        appLogger().clearRecent();
    }
};

} // namespace

TEST_F(SecurityNoticeTest, FallbackIsRaisedOncePerCauseAndClearedByTheTransport)
{
    auto &notice = SecurityNotice::instance();
    QSignalSpy changed(&notice, &SecurityNotice::changed);

    // HTTPS was asked for but the address is plain HTTP. The second, equal call must neither
    // signal nor log again.
    notice.checkTransport(true, QStringLiteral("http://chat.example:7001"));
    notice.checkTransport(true, QStringLiteral("http://chat.example:7001"));
    EXPECT_TRUE(notice.httpsFallbackNoticeVisible());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(test::countLogged(LogLevel::Warning, kFallbackWarning), 1);

    // An entry without HTTPS, or HTTPS working again, clears it; clearing twice notifies once.
    notice.checkTransport(false, QStringLiteral("http://other.example:7001"));
    // The check above has already cleared the notice, so the count stays at 2: one raise and one
    // clear.
    notice.clearHttpsFallback();
    EXPECT_FALSE(notice.fallbackActive());
    EXPECT_EQ(changed.count(), 2);

    notice.checkTransport(true, QStringLiteral("HTTPS://chat.example:7001"));
    EXPECT_FALSE(notice.fallbackActive());
    notice.checkTransport(true, QStringLiteral("http://chat.example:7001"));
    EXPECT_TRUE(notice.fallbackActive());
    // A fallback that returns after being cleared is logged anew.
    EXPECT_EQ(test::countLogged(LogLevel::Warning, kFallbackWarning), 2);
}

TEST_F(SecurityNoticeTest, DismissalsHoldForEveryServerAndAcrossARestart)
{
    auto &notice = SecurityNotice::instance();
    ASSERT_TRUE(test::awaitVoid(notice.loadDismissals()));
    EXPECT_TRUE(notice.loaded());
    notice.reportHttpsFallback();
    notice.dismissHttpsFallbackForGood();
    notice.dismissHttpsFallbackForGood();
    EXPECT_FALSE(notice.httpsFallbackNoticeVisible());
    EXPECT_EQ(
        test::countLogged(LogLevel::Info, QStringLiteral("SecurityNotice: https fallback banner dismissed for good")),
        1);
    // Dismissing the fallback notice leaves the one for an insecure context in place.
    EXPECT_TRUE(notice.insecureContextNoticeVisible(true));

    // Next start: fresh services, preferences read back from disk.
    ServiceRegistry::destroyAllForTests();
    prefs().reload();
    auto &next = SecurityNotice::instance();
    // The new instance knows nothing of the stored dismissal until it is loaded.
    EXPECT_FALSE(next.fallbackDismissed());
    ASSERT_TRUE(test::awaitVoid(next.loadDismissals()));
    EXPECT_TRUE(next.fallbackDismissed());
    EXPECT_FALSE(next.insecureContextDismissed());
    next.checkTransport(true, QStringLiteral("http://another.example:7001"));
    // The fallback is still noted for another server, but the dismissal is not tied to an address
    // and keeps the notice hidden.
    EXPECT_TRUE(next.fallbackActive());
    EXPECT_FALSE(next.httpsFallbackNoticeVisible());

    next.dismissInsecureContextForGood();
    EXPECT_FALSE(next.insecureContextNoticeVisible(true));
    EXPECT_EQ(prefs().value(QStringLiteral("securityNoticeInsecureContextDismissedV1")), QVariant(true));
}
