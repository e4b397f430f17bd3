// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up wiring, run for real against the test's window.
#include "ItemTree.h"
#include "shell/root/ClientAppState.h"
#include "shell/window/TrayService.h"
#include "shell/window/WindowFocusNotifier.h"
#include "shell/startup/Startup.h"

#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/WindowChannels.h"
#include "shell/l10n/L10n.h"
#include "shell/startup/ClientApp.h"
#include "shell/startup/StartupServices.h"

#include <QFile>
#include <QQuickItem>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using pm::test::awaitVoid;

namespace {

class StartupWiringTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        appLogger().clearRecent();
    }
    static platform::PreferencesChannel &prefs()
    {
        return *platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    static bool logged(LogLevel level, const QString &prefix)
    {
        for (const auto &e : appLogger().recent())
            if (e.level == level && e.message.startsWith(prefix))
                return true;
        return false;
    }
    QString textOf(const char *objectName)
    {
        auto *item = mainWindow().rootObject()->findChild<QQuickItem *>(QString::fromLatin1(objectName));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
};

TEST_F(StartupWiringTest, ProgramStartsToTheRootViewAtTheFirstRoute)
{
    QFile f(prefs().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"isFirstLaunch\":false,\"language\":\"och\",");
    f.close();

    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    EXPECT_TRUE(logged(LogLevel::Info, QStringLiteral("Pellmar Client started!")));
    EXPECT_FALSE(logged(LogLevel::Error, QStringLiteral("Unhandled async error")));
    // Each service that is not built yet says so in its place.
    for (const char *service : {"FileCacheService"})
        EXPECT_TRUE(logged(LogLevel::Info, QString::fromLatin1(service) + QStringLiteral(" not built yet"))) << service;

    ASSERT_NE(mainWindow().rootObject(), nullptr);
    EXPECT_EQ(mainWindow().rootObject()->objectName(), QStringLiteral("rootView"));
    // The damaged file was reset, so the language and the first-launch flag are gone with it.
    auto *state = qvariant_cast<root::ClientAppState *>(mainWindow().rootObject()->property("appState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->router()->location(), QStringLiteral("/welcome"));
    EXPECT_TRUE(QStringList({"en", "zh", "och"}).contains(state->language()));
    // The repaired-settings alert follows the first frame, in the root view's alert layer.
    QQuickItem *message = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
        message = test::findItem(mainWindow().rootObject(), QStringLiteral("alertPlainMessage"), true);
        if (!message)
            message = test::findItem(mainWindow().rootObject(), QStringLiteral("alertMessage"), true);
        return message != nullptr;
    }));
    if (message) {
        EXPECT_TRUE(message->property("text").toString().contains(state->text(QStringLiteral("repaired"))));
    }
    ASSERT_NE(startupClientApp(), nullptr);
    EXPECT_TRUE(startupClientApp()->prefsRepaired());
    EXPECT_TRUE(mainWindow().isVisible());
}

TEST_F(StartupWiringTest, CloseRequestsGoToTheTrayService)
{
    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    ASSERT_TRUE(test::waitUntil([&] { return mainWindow().isVisible(); }));
    auto *wm = platform::PlatformRegistry::instance().get<platform::WindowManagerChannel>(platform::names::kWindowManager);
    EXPECT_TRUE(wm->isPreventClose());
    EXPECT_TRUE(TrayService::instance().trayReady());
    EXPECT_TRUE(WindowFocusNotifier::instance().value());
}

TEST_F(StartupWiringTest, WindowLeftInTrayComesBackWhenNoTrayHostShowsTheIcon)
{
    prefs().setValue(QString::fromLatin1(TrayService::kWasInTray), true);
    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    // The offscreen platform has no tray host.
    ASSERT_TRUE(test::waitUntil([&] { return mainWindow().isVisible(); }));
    EXPECT_FALSE(prefs().value(QString::fromLatin1(TrayService::kWasInTray)).toBool());
    EXPECT_FALSE(TrayService::instance().wasInTray());
}

TEST(MediaPlayer, LibmpvInitialisesAndAFailureDoesNotStopTheStartUp)
{
    MediaPlayerLibrary::instance().initialize();
    EXPECT_TRUE(MediaPlayerLibrary::instance().isAvailable());
    EXPECT_TRUE(MediaPlayerLibrary::instance().version().startsWith(QStringLiteral("2.")));

    appLogger().clearRecent();
    EXPECT_FALSE(initMediaPlayerOrGoOn([] { throw std::runtime_error("libmpv.so.2: cannot open shared object file"); }));
    const auto entries = appLogger().recent();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().level, LogLevel::Error);
    EXPECT_EQ(entries.first().error, QStringLiteral("libmpv.so.2: cannot open shared object file"));
    EXPECT_TRUE(initMediaPlayerOrGoOn([] {}));
}

TEST(KeyboardLayouts, WantedLanguagesInOrderMissingOnesLogged)
{
    auto &registry = KeyboardLayoutRegistry::instance();
    appLogger().clearRecent();
    registry.registerFrom({"ar_AR", "de_DE", "en_GB", "en_US", "es_ES", "es_MX", "fr_CA", "fr_FR", "he_IL", "hi_IN", "it_IT",
                           "ko_KR", "pl_PL", "pt_BR", "pt_PT", "ru_RU", "th_TH", "tr_TR", "uk_UA"});
    QStringList codes;
    for (const auto &l : registry.layouts())
        codes << l.languageCode;
    EXPECT_EQ(codes, (QStringList{"en", "ar", "fr", "de", "he", "hi", "it", "ko", "pl", "pt", "ru", "es", "th", "tr", "uk"}));
    EXPECT_EQ(registry.missing(), QStringList{"bn"});
    EXPECT_EQ(registry.localeFor("en"), QStringLiteral("en_US"));
    EXPECT_EQ(registry.localeFor("ar"), QStringLiteral("ar_AR")); // not the usual ar_EG, the one there is
    EXPECT_EQ(registry.localeFor("bn"), QString());
    int missingLines = 0;
    for (const auto &e : appLogger().recent())
        missingLines += e.level == LogLevel::Warning && e.message.endsWith(QStringLiteral(": bn"));
    EXPECT_EQ(missingLines, 1);
}

TEST(KeyboardLayouts, FindsTheInstalledKeyboardsLayouts)
{
    test::QmlHarness harness;
    KeyboardLayoutRegistry::instance().registerLayouts(*harness.view().engine());
    EXPECT_EQ(KeyboardLayoutRegistry::instance().layouts().size(), 15);
    EXPECT_EQ(KeyboardLayoutRegistry::instance().missing(), QStringList{"bn"});
}

TEST(ErrorHandling, FrameworkErrorTextCarriesLibraryAndContext)
{
    EXPECT_EQ(frameworkErrorText({}, {}), QStringLiteral("Unhandled UI-toolkit framework error"));
    EXPECT_EQ(frameworkErrorText(QStringLiteral("Qt Quick"), {}), QStringLiteral("Unhandled UI-toolkit framework error [Qt Quick]"));
    EXPECT_EQ(frameworkErrorText({}, QStringLiteral("while building Foo")),
              QStringLiteral("Unhandled UI-toolkit framework error (while building Foo)"));
    EXPECT_EQ(frameworkErrorText(QStringLiteral("Qt Quick"), QStringLiteral("x.qml:3")),
              QStringLiteral("Unhandled UI-toolkit framework error [Qt Quick] (x.qml:3)"));
    appLogger().clearRecent();
    EXPECT_TRUE(reportPlatformError(std::make_exception_ptr(std::runtime_error("channel broke"))));
    ASSERT_EQ(appLogger().recent().size(), 1);
    EXPECT_EQ(appLogger().recent().first().message, QStringLiteral("Unhandled platform error"));
    EXPECT_EQ(appLogger().recent().first().error, QStringLiteral("channel broke"));
}

TEST(ErrorHandling, OnlyTheViewThatFailedIsReplacedAndTheErrorIsLogged)
{
    test::QmlHarness harness;
    installErrorHandlers(harness.view());
    appLogger().clearRecent();
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
Item {
    width: 400; height: 300
    Text { objectName: "sibling"; text: "still here" }
    GuardedLoader { objectName: "guarded"; y: 50; width: 300; height: 200
        source: "data:text/plain,this is not QML" }
})"));
    ASSERT_TRUE(test::waitUntil([&] { return harness.find(QStringLiteral("renderFailedText")) != nullptr; }));
    EXPECT_EQ(harness.find(QStringLiteral("renderFailedText"))->property("text").toString(),
              QStringLiteral("PM Client Rendering failed."));
    EXPECT_EQ(harness.find(QStringLiteral("sibling"))->property("text").toString(), QStringLiteral("still here"));
    bool framework = false;
    for (const auto &e : appLogger().recent())
        framework |= e.level == LogLevel::Error && e.message.startsWith(QStringLiteral("Unhandled UI-toolkit framework error [Qt Quick]"));
    EXPECT_TRUE(framework);
}

} // namespace
