// SPDX-License-Identifier: GPL-3.0-or-later
// "Get Started" across a restart: the program's own start-up, run again on the same home.
#include "OnboardingTestSupport.h"
#include "core/Service.h"
#include "screens/onboarding/WelcomeState.h"
#include "shell/startup/ClientApp.h"
#include "shell/startup/Startup.h"
#include "shell/startup/StartupHooks.h"

#include <QPointer>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using namespace pm::test;

namespace {

/// The program's wiring with a chosen saved session; the root view is not mounted, only recorded.
class RecordingStartup : public DefaultStartupHooks {
public:
    SavedSessionFacts session;
    QPointer<ClientApp> mounted;
    QCoro::Task<SavedSessionFacts> initAuthState() override { co_return session; }
    void mountRootView(QQuickView &, ClientApp *app) override { mounted = app; }
};

class FirstLaunchRestartTest : public OnboardingTest {
protected:
    QString firstRouteOfAStart(SavedSessionFacts session)
    {
        // A new process: the preferences are read again from disk and every service starts afresh.
        ServiceRegistry::destroyAllForTests();
        prefs().reload();
        RecordingStartup hooks;
        hooks.session = session;
        EXPECT_TRUE(awaitVoid(guardedRun([&]() { return runStartup(mainWindow(), hooks); }), 15000));
        return hooks.mounted ? hooks.mounted->firstRoute() : QStringLiteral("<not mounted>");
    }
};

TEST_F(FirstLaunchRestartTest, AfterGetStartedTheNextStartNeverOpensTheWelcomeScreen)
{
    const SavedSessionFacts none{false, false};
    const SavedSessionFacts saved{true, true};
    EXPECT_EQ(firstRouteOfAStart(saved), QStringLiteral("/welcome")) << "a new installation, whatever is saved";

    ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    router = std::make_unique<router::AppRouter>(true, false, [] { return router::RouteEnvironment{}; });
    WelcomeState welcome;
    welcome.setRouter(router.get());
    ASSERT_TRUE(awaitVoid(welcome.runGetStarted()));

    EXPECT_EQ(firstRouteOfAStart(none), QStringLiteral("/login"));
    EXPECT_EQ(firstRouteOfAStart(saved), QStringLiteral("/"));
}

} // namespace
