// SPDX-License-Identifier: GPL-3.0-or-later
// The first screens as the router shows them, on the offscreen platform, driven like a user.
#include "ItemTree.h"
#include "OnboardingTestSupport.h"
#include "QmlHarness.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/ServerArgument.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

// Loads a small QML scene around the real RouterView, finds items by object name, clicks them, and
// compares what the router, the settings and the log then hold. The fixture inherits the router
// and the stores from OnboardingTest. A test first brings the router to its starting route, then
// calls load(), which hands the router to the scene. Clicks start work that ends later, so a test
// waits for the new route before it reads what was stored.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using namespace pm::test;

namespace {

// appRouter is a required property: the root cannot be created unless load() passes it as an
// initial property.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
Item {
    width: 900; height: 800
    required property AppRouter appRouter
    SnackbarHost {
        anchors.fill: parent
        ThemeScope {
            anchors.fill: parent
            RouterView { anchors.fill: parent; router: appRouter }
        }
    }
})";

class OnboardingScreenTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        // The expected texts below are English literals, so the language is fixed before a scene
        // is loaded.
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        // The sign-in screen at the end of the flow probes a server: one that refuses at once.
        applyServerArgument({QStringLiteral("x"), QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:9")});
    }
    void TearDown() override
    {
        // The scene holds a plain pointer to the router, and h is destroyed only after TearDown()
        // returns. Emptying the view first takes the items away before the base class clears up.
        h.view().setSource(QUrl());
        OnboardingTest::TearDown();
    }
    // Returns the result so that the test can stop with ASSERT_TRUE; the expectation inside adds
    // the QML errors to the report.
    bool load()
    {
        const bool ok = h.loadText(kRootQml, {{QStringLiteral("appRouter"), QVariant::fromValue(router.get())}});
        EXPECT_TRUE(ok) << h.errors().toStdString();
        return ok;
    }
    // Polls until the item shows up. Passing `below` limits the search to one subtree, needed
    // where a name repeats, as permissionStatus does in the tiles. On a timeout the failure is
    // recorded and null returned, so assert before dereferencing.
    QQuickItem *visible(const char *name, QQuickItem *below = nullptr)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] {
            item = below ? findItem(below, QString::fromLatin1(name), true) : h.findVisible(QString::fromLatin1(name));
            return item != nullptr;
        });
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    static QString text(QQuickItem *item)
    {
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    QmlHarness h;
};

TEST_F(OnboardingScreenTest, GetStartedLeadsThroughTheUpdateOptInToTheSignIn)
{
    ASSERT_TRUE(load());
    QQuickItem *welcome = visible("welcomeScreen");
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(text(visible("welcomeTagline")), QStringLiteral("Modern instant messaging"));
    QStringList titles;
    for (QQuickItem *t : h.findAll(QStringLiteral("welcomeFeatureTitle")))
        titles << text(t);
    // Comparing whole lists also checks the number of features and their order.
    EXPECT_EQ(titles, QStringList({"Lightweight", "Multi-platform", "No Internet"}));
    EXPECT_EQ(text(visible("welcomeGetStarted")), QStringLiteral("Get Started"));

    h.click(visible("welcomeGetStarted"));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/updates/setup"); }));
    // Read without a further wait: the flag has to be stored by the time the route changes.
    EXPECT_EQ(prefs().value(QStringLiteral("isFirstLaunch")), QVariant(false));
    QQuickItem *optIn = visible("updateOptInScreen");
    ASSERT_NE(optIn, nullptr);
    QQuickItem *autoCheck = visible("updateAutoCheckSwitch");
    EXPECT_TRUE(autoCheck->property("checked").toBool());
    const auto info = platform::channel<platform::PackageInfoChannel>(platform::names::kPackageInfo)->read();
    EXPECT_EQ(text(visible("updateVersion")), info->version);

    h.click(autoCheck);
    // The choice must be in the store before Skip is pressed; the last check then shows that
    // skipping did not turn it back on.
    EXPECT_TRUE(
        waitUntil([&] { return stored(settings::appUpdateAutoCheckEnabled.key.toString()) == QVariant(false); }));
    QQuickItem *skip = visible("appBarAction", optIn);
    EXPECT_EQ(text(skip), QStringLiteral("Skip"));
    h.click(skip);
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/login"); }));
    EXPECT_EQ(router->screen(), QStringLiteral("LoginScreen"));
    EXPECT_EQ(stored(settings::appUpdateSetupHandled.key.toString()), QVariant(true));
    EXPECT_EQ(stored(settings::appUpdateAutoCheckEnabled.key.toString()), QVariant(false));
}

TEST_F(OnboardingScreenTest, PermissionRowsReadUnsupportedAndConfirmRequestsThePickedOnes)
{
    router->go(QStringLiteral("/permissions/onboarding"));
    ASSERT_TRUE(load());
    // The suffixes skip 1, so they are not row numbers; tile 3 is the microphone.
    const char *const tiles[] = {"permissionTile_0", "permissionTile_2", "permissionTile_3"};
    for (const char *name : tiles) {
        QQuickItem *tile = visible(name);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(text(visible("permissionStatus", tile)), QStringLiteral("Not supported on this platform")) << name;
        QQuickItem *toggle = visible("permissionSwitch", tile);
        // This compares pointers, which works because name is copied from the same array. Only the
        // first tile starts switched on.
        EXPECT_EQ(toggle->property("checked").toBool(), name == tiles[0]) << name;
        EXPECT_TRUE(toggle->property("enabled").toBool()) << name;
    }
    EXPECT_EQ(text(visible("appBarTitle")), QStringLiteral("Permissions"));
    h.click(visible("permissionSwitch", visible("permissionTile_3"))); // the microphone too

    h.click(visible("permissionConfirm"));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/updates/setup"); }));
    // Two requests: the first tile, picked from the start, and the microphone. The untouched
    // camera adds no line.
    EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Onboarding permission ")), 2);
    EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Onboarding permission PmPermissionKind.microphone -> ")), 1);
    EXPECT_EQ(stored(settings::permissionOnboardingHandled.toString()), QVariant(true));
}

TEST_F(OnboardingScreenTest, BatteryPromptConfirmSaysStillOnThenCancelMutesAndCloses)
{
    // The prompt needs a page under it, or Cancel would have nothing to return to.
    router->go(QStringLiteral("/settings"));
    router->push(QStringLiteral("/permissions/battery"));
    ASSERT_TRUE(load());
    ASSERT_NE(visible("batteryOptimizationPrompt"), nullptr);
    EXPECT_EQ(
        text(visible("batteryExplanation")),
        QStringLiteral("To keep receiving messages reliably, Pellmar Client needs battery optimization disabled."));

    QQuickItem *confirm = visible("batteryConfirm");
    h.click(confirm);
    EXPECT_TRUE(waitUntil([] { return SnackbarService::instance().isVisible(); }));
    EXPECT_TRUE(
        SnackbarService::instance().messageText().startsWith(QStringLiteral("Battery optimization is still on.")));
    EXPECT_TRUE(confirm->isEnabled()) << "the page stays with its buttons usable again";
    EXPECT_EQ(router->location(), QStringLiteral("/permissions/battery"));

    // Ticking comes first because the mute is written on Cancel.
    h.click(visible("batteryDontAskAgain"));
    h.click(visible("batteryCancel"));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/settings"); }));
    EXPECT_EQ(stored(settings::batteryOptimizationPromptMuted.toString()), QVariant(true));
}

} // namespace
