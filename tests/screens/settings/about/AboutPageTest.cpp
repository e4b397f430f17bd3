// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/about/AboutState.h"
#include "screens/settings/about/EasterEgg.h"

#include "AwaitTask.h"
#include "LinkTestSupport.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/settings/PrefsKeys.h"
#include "shell/alerts/SnackbarService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

/// A package read that waits until the test lets it answer.
struct PendingPackage {
    // The outer optional says whether an answer has been given at all; the inner one is the
    // answer, where an empty value means the read failed. The slot sits behind a shared pointer so
    // that a running read can hold its own reference to it.
    std::shared_ptr<std::optional<std::optional<platform::PackageInfo>>> answer =
        std::make_shared<std::optional<std::optional<platform::PackageInfo>>>();
    int asked = 0;

    std::function<QCoro::Task<std::optional<platform::PackageInfo>>()> port()
    {
        // The closure reaches `asked` and `answer` through `this`, so the PendingPackage has to
        // outlive the AboutState that calls the port. The tests get this by declaring it first,
        // since locals are destroyed in reverse order.
        return [this]() -> QCoro::Task<std::optional<platform::PackageInfo>> {
            ++asked;
            // From here on the coroutine uses only this local copy, so nothing after the first
            // wait depends on the closure's capture.
            auto pending = answer;
            // give() resumes nothing by itself. The read notices an answer only at its next check,
            // once the running sleepFor(10) has ended, so the tests call advance(20) after giving
            // one.
            while (!pending->has_value())
                co_await sleepFor(10);
            std::optional<platform::PackageInfo> info = **pending;
            // Emptying the slot makes an answer serve one read only. A retry therefore waits for a
            // second give() instead of receiving the earlier failure again.
            pending->reset();
            co_return info;
        };
    }
    // The parameter is itself an optional, so give(std::nullopt) fills the outer optional with an
    // empty inner one. That reads as "answered with a failure", not as "still pending".
    void give(std::optional<platform::PackageInfo> info) { *answer = std::move(info); }
};

// The default name deliberately differs from "Pellmar Client": a state that passed the system's
// name through would fail the first test below.
platform::PackageInfo package(const char *name = "Whatever The System Says")
{
    return {u(name), u("pellmar_client"), u("0.5.1"), u("51"), {}};
}

// Goes straight to the registered preferences channel, so a test can plant or check a value
// without relying on AboutState's own reading and writing.
platform::PreferencesChannel &store()
{
    return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

class AboutPageTest : public AppTest {};

} // namespace

TEST_F(AboutPageTest, ThePageLoadsAndAlwaysNamesTheProduct)
{
    PendingPackage read;
    AboutState about(AboutPorts{read.port(), {}, {}});
    about.start();
    // No answer has been given yet, so start() must return with the read still open.
    EXPECT_TRUE(about.loading());
    read.give(package());
    advance(20);
    ASSERT_TRUE(waitUntil([&] { return !about.loading(); }));
    EXPECT_FALSE(about.loadFailed());
    // The product name does not come from the package read, which reported another one. The
    // package name and the version line do: version "0.5.1" and build "51" give "Version 0.5.1
    // (51)".
    EXPECT_EQ(about.appName(), u("Pellmar Client"));
    EXPECT_EQ(about.packageName(), u("pellmar_client"));
    EXPECT_EQ(about.versionLine(), u("Version 0.5.1 (51)"));
}

TEST_F(AboutPageTest, AFailedReadShowsTheErrorUntilRetrySucceeds)
{
    PendingPackage read;
    AboutState about(AboutPorts{read.port(), {}, {}});
    about.start();
    read.give(std::nullopt);
    advance(20);
    ASSERT_TRUE(waitUntil([&] { return !about.loading(); }));
    EXPECT_TRUE(about.loadFailed());
    EXPECT_EQ(countLogged(LogLevel::Error, u("Failed to load package info")), 1);
    // A retry clears the failure and shows loading again at once, before the second read has
    // answered.
    about.loadPackageInfo();
    EXPECT_TRUE(about.loading());
    EXPECT_FALSE(about.loadFailed());
    read.give(package());
    advance(20);
    ASSERT_TRUE(waitUntil([&] { return !about.loading(); }));
    EXPECT_FALSE(about.loadFailed());
    // One read from start() and one from the retry: a failed read is not repeated on its own.
    EXPECT_EQ(read.asked, 2);
}

TEST_F(AboutPageTest, TheVersionLineInEachLanguage)
{
    // This port answers without ever suspending, so the version is there when start() returns and
    // the test needs no waiting.
    AboutState about(
        AboutPorts{[]() -> QCoro::Task<std::optional<platform::PackageInfo>> { co_return package(); }, {}, {}});
    about.start();
    const std::pair<const char *, const char *> lines[] = {
        {"en", "Version 0.5.1 (51)"}, {"zh", "版本 0.5.1 (51)"}, {"och", "版本 0.5.1（51）"}};
    // One AboutState serves all three languages, so the line must be composed on each call and not
    // kept from start(). The last entry also has full-width brackets, so the brackets belong to
    // the translation.
    for (const auto &[language, line] : lines) {
        ScopedLanguage scoped(language);
        EXPECT_EQ(about.versionLine(), u(line)) << language;
    }
}

TEST_F(AboutPageTest, OnlyAddressesAndMailGetACopyButton)
{
    // "0.5.1" contains dots and still is no address, and the empty string stands for a row without
    // a value.
    for (const char *plain : {"pellmar_client", "0.5.1", "51", ""})
        EXPECT_FALSE(AboutState().offersCopy(u(plain))) << plain;
    for (const char *copyable : {"https://docs.pellmar.org", "http://x", "dev@pellmar.org"})
        EXPECT_TRUE(AboutState().offersCopy(u(copyable))) << copyable;
}

TEST_F(AboutPageTest, AMissingLicenceOpensWithFailedToLoadAndLogsIt)
{
    // The second port finds no text for whichever file it is asked for. The signal must still
    // come, carrying a replacement text, so that a dialog can open and tell the user.
    AboutState about(AboutPorts{{}, [](const QString &) { return std::optional<QString>(); }, {}});
    QSignalSpy ready(&about, &AboutState::licenseReady);
    about.showLicense(u("software"));
    about.showLicense(u("font"));
    // The signals are counted without waiting, so showLicense() has to emit before it returns.
    ASSERT_EQ(ready.size(), 2);
    EXPECT_EQ(ready.at(0).at(0).toString(), u("software"));
    EXPECT_EQ(ready.at(0).at(1).toString(), u("Failed to load"));
    EXPECT_EQ(ready.at(1).at(1).toString(), u("Failed to load"));
    EXPECT_EQ(countLogged(LogLevel::Error, u("Failed to load LICENSE file")), 1);
    EXPECT_EQ(countLogged(LogLevel::Error, u("Failed to load font license: assets/font/LICENSE.txt")), 1);
}

TEST_F(AboutPageTest, TheBundledLicencesAreTheirTexts)
{
    // Without ports given, the state reads the real bundled texts, so this test fails if one of
    // them is left out of the build.
    AboutState about;
    QSignalSpy ready(&about, &AboutState::licenseReady);
    about.showLicense(u("software"));
    about.showLicense(u("font"));
    ASSERT_EQ(ready.size(), 2);
    EXPECT_TRUE(ready.at(0).at(1).toString().contains(u("GNU GENERAL PUBLIC LICENSE")));
    EXPECT_TRUE(ready.at(1).at(1).toString().contains(u("SIL OPEN FONT LICENSE Version 1.1")));
}

TEST_F(AboutPageTest, LevelsFollowTheThresholds)
{
    // The pairs sit on both sides of a threshold: 4 taps are still level 1 and 5 reach level 2;
    // 1449 are level 14 and 1450 reach 15. Level 15 is the top, so 99999 taps stay there.
    const std::pair<qint64, int> table[] = {{0, 0},  {1, 1},     {4, 1},     {5, 2},     {14, 2},
                                            {30, 4}, {1449, 14}, {1450, 15}, {99999, 15}};
    for (const auto &[taps, level] : table)
        EXPECT_EQ(about::easterEggLevel(taps), level) << taps;
    // Level 2 starts at 5 taps, so after 1 tap 5 - 1 = 4 are left.
    EXPECT_EQ(about::tapsToNextLevel(1), 4);
    EXPECT_EQ(about::tapsToNextLevel(1449), 1);
    // Progress is measured within the current level. Level 1 runs from 1 to 5 taps, so 3 taps give
    // (3 - 1) / (5 - 1) = 0.5, and reaching 5 starts again at 0.
    EXPECT_DOUBLE_EQ(about::levelProgress(3), 0.5);
    EXPECT_DOUBLE_EQ(about::levelProgress(5), 0.0);
    EXPECT_EQ(about::easterEggLevelName(u("en"), 11), u("Pellmar Client"));
    EXPECT_EQ(about::easterEggLevelName(u("en"), 15), u("Pellmarer!"));
    // An index past the top level is allowed and gives the name of level 0.
    EXPECT_EQ(about::easterEggLevelName(u("zh"), 0), about::easterEggLevelName(u("zh"), 16));
}

TEST_F(AboutPageTest, TitleTapsCountAreStoredAndComposeTheMessage)
{
    // The third port supplies the index of the message text. Fixing it at 5 makes the composed
    // message predictable.
    AboutState about(AboutPorts{{}, {}, [] { return 5; }});
    about.loadTapCount();
    // The spies are attached after the stored count is loaded, so they count only what the taps
    // cause.
    QSignalSpy messages(&about, &AboutState::pageMessage);
    QSignalSpy shakes(&about, &AboutState::titleShakeRequested);
    about.titleTapped();
    EXPECT_EQ(about.tapCount(), 1);
    EXPECT_EQ(about.level(), 1);
    EXPECT_EQ(about.nextLevelText(), u("To Lv.2: 4 taps"));
    // The first tap is where level 1 begins, so the progress within it is still zero.
    EXPECT_DOUBLE_EQ(about.levelProgress(), 0.0);
    ASSERT_EQ(messages.size(), 1);
    // Index 5 has no English text: the head line and an empty line.
    EXPECT_EQ(messages.at(0).at(0).toString(), u("Easter Egg Level 1 （Pellmar Lite）\n"));
    EXPECT_EQ(messages.at(0).at(1).toInt(), 3000);
    EXPECT_TRUE(messages.at(0).at(3).toBool());
    EXPECT_EQ(shakes.size(), 1);
    about.titleTapped();
    about.titleTapped();
    // Three taps in all: two of the four steps from 1 to 5.
    EXPECT_DOUBLE_EQ(about.levelProgress(), 0.5);
    EXPECT_EQ(prefs::get(store(), prefs::easterEggTapCount), 3);

    // A second state shares nothing with the first except the preferences, so a count of 3 proves
    // that the taps were stored. With 3 taps, 5 - 3 = 2 remain to level 2.
    AboutState reopened;
    reopened.loadTapCount();
    EXPECT_EQ(reopened.tapCount(), 3);
    ScopedLanguage och("och");
    EXPECT_EQ(reopened.nextLevelText(), u("距 Lv.2：2"));
}

TEST_F(AboutPageTest, AStoredValueThatIsNoWholeNumberCountsZero)
{
    // QVariant could convert the string "12" to a number, but the stored type counts here: text, a
    // fraction and a list are each read as zero.
    for (const QVariant &stored : {QVariant(u("12")), QVariant(2.5), QVariant(QVariantList{1})}) {
        store().setValue(prefs::easterEggTapCount.key.toString(), stored);
        AboutState about;
        about.loadTapCount();
        EXPECT_EQ(about.tapCount(), 0) << stored.toString().toStdString();
        // The next tap counts from that zero and replaces the unusable value with 1.
        about.titleTapped();
        EXPECT_EQ(prefs::get(store(), prefs::easterEggTapCount), 1);
    }
    // A whole number stored as qint64 is accepted; 30 taps are level 4, as in the table of
    // thresholds above.
    store().setValue(prefs::easterEggTapCount.key.toString(), qint64(30));
    AboutState about;
    about.loadTapCount();
    EXPECT_EQ(about.level(), 4);
}

namespace {

// The AlertLayer is needed for the reset test, whose confirmation opens as an alert panel. The
// width of 900 is well above the column's limit, so the link test can check that the column stays
// narrow and centred.
const QByteArray kPageQml = R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 900; height: 1600
    AboutPage { objectName: "page"; anchors.fill: parent }
    AlertLayer { }
}
)";

class AboutPageView : public AppTest {
protected:
    QmlHarness harness{QmlHarness::Animations::Off};
    // Both pointers only observe: the recorders are handed over to the platform registry in
    // SetUp().
    RecordingLauncher *launcher = nullptr;
    RecordingClipboard *clipboard = nullptr;

    void SetUp() override
    {
        auto recordingLauncher = std::make_unique<RecordingLauncher>();
        auto recordingClipboard = std::make_unique<RecordingClipboard>();
        // The plain pointers have to be taken before the moves below, which leave both unique_ptrs
        // empty.
        launcher = recordingLauncher.get();
        clipboard = recordingClipboard.get();
        auto &registrar = platform::PlatformRegistry::instance().registrarForPlugin(QStringLiteral("test"));
        registrar.registerChannel(std::move(recordingLauncher));
        registrar.registerChannel(std::move(recordingClipboard));
        AppTest::SetUp();
        harness.view().resize(900, 1600);
        ASSERT_TRUE(harness.loadText(kPageQml)) << harness.errors().toStdString();
        // The tests click straight away, so SetUp() returns only once the page's content is
        // visible.
        ASSERT_TRUE(waitUntil([&] { return harness.findVisible(u("aboutVersionLine")) != nullptr; }));
    }
    QQuickItem *visible(const char *name) { return harness.findVisible(u(name)); }
    QList<QQuickItem *> openPanels()
    {
        QList<QQuickItem *> panels;
        // A panel that is closing can still be visible for a moment. Leaving it out makes the list
        // empty as soon as the closing begins, and keeps an old panel from being counted with a
        // new one.
        for (QQuickItem *p : harness.findAll(u("alertPanel")))
            if (p->isVisible() && !p->property("closing").toBool())
                panels.append(p);
        return panels;
    }
};

} // namespace

TEST_F(AboutPageView, FontListLeadsToTheFontLicenceAndBack)
{
    harness.click(visible("aboutFontLicense"));
    ASSERT_TRUE(waitUntil([&] { return visible("fontListNotoSansSc") != nullptr; }));
    harness.click(visible("fontListNotoSansSc"));
    ASSERT_TRUE(waitUntil([&] { return visible("licenseDialogBack") != nullptr; }));
    EXPECT_EQ(visible("licenseDialogTitle")->property("text").toString(), u("Noto Sans SC"));
    // The licence takes the place of the list, so the list must be gone before Back is tested;
    // otherwise the wait after Back could be met by the old list.
    ASSERT_TRUE(waitUntil([&] { return !visible("fontListNotoSansSc"); }));
    harness.click(visible("licenseDialogBack"));
    ASSERT_TRUE(waitUntil([&] { return visible("fontListNotoSansSc") != nullptr && !visible("licenseDialogBack"); }));
    harness.click(visible("fontListClose"));
    ASSERT_TRUE(waitUntil([&] { return !visible("fontListNotoSansSc") && !visible("licenseDialogTitle"); }));
}

TEST_F(AboutPageView, TheSoftwareLicenceCopiesItsText)
{
    harness.click(visible("aboutLicense"));
    ASSERT_TRUE(waitUntil([&] { return visible("licenseDialogCopy") != nullptr; }));
    EXPECT_EQ(visible("licenseDialogTitle")->property("text").toString(), u("Software License"));
    // Back belongs to licences reached from the font list; this one was opened from the page
    // itself.
    EXPECT_FALSE(visible("licenseDialogBack"));
    ASSERT_TRUE(harness.waitSettled(8'000)); // the dialog's own opening transition
    harness.click(visible("licenseDialogCopy"));
    ASSERT_TRUE(waitUntil([&] { return SnackbarService::instance().messageText() == u("Copied to clipboard"); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u("GNU GENERAL PUBLIC LICENSE")));
    harness.click(visible("licenseDialogClose"));
    ASSERT_TRUE(waitUntil([&] { return !visible("licenseDialogTitle"); }));
}

TEST_F(AboutPageView, TheCardAppearsWithTheFirstTapAndAConfirmedResetClearsIt)
{
    EXPECT_FALSE(visible("easterEggCard"));
    harness.click(visible("aboutAppName"));
    ASSERT_TRUE(waitUntil([&] { return visible("easterEggCard") != nullptr; }));
    EXPECT_TRUE(visible("aboutMessageText")->property("text").toString().startsWith(u("Easter Egg Level 1")));
    // Cancelled: nothing changes.
    harness.click(visible("easterEggReset"));
    ASSERT_TRUE(waitUntil([&] { return openPanels().size() == 1; }));
    harness.click(harness.findVisible(u("alertButton_0")));
    // The first question must be gone before the second reset, or the next wait for one open panel
    // would be satisfied by the old one.
    ASSERT_TRUE(waitUntil([&] { return openPanels().isEmpty(); }));
    EXPECT_TRUE(visible("easterEggCard"));
    EXPECT_EQ(prefs::get(store(), prefs::easterEggTapCount), 1);
    // Confirmed: the stored count is 0 and the card goes.
    harness.click(visible("easterEggReset"));
    ASSERT_TRUE(waitUntil([&] { return openPanels().size() == 1; }));
    harness.click(harness.findVisible(u("alertButton_1")));
    ASSERT_TRUE(waitUntil([&] { return !visible("easterEggCard"); }));
    EXPECT_EQ(prefs::get(store(), prefs::easterEggTapCount), 0);
    // This is the text item that showed the level message after the tap, so the wait is for its
    // text to change, not for it to appear.
    ASSERT_TRUE(waitUntil(
        [&] { return visible("aboutMessageText")->property("text").toString() == u("Progress reset"); }, 8'000));
}

TEST_F(AboutPageView, LinksGoThroughTheLinkOpenerAndTheColumnStaysNarrow)
{
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    // With the link warning switched off the click leads to the launch directly, with no question
    // to answer first.
    ASSERT_TRUE(
        awaitVoid(SettingsStore::instance().set(settings::domainTrustLinkWarningEnabled.key.toString(), false)));
    harness.click(visible("aboutSourceCode"));
    ASSERT_TRUE(waitUntil([&] { return launcher->launches.size() == 1; }));
    EXPECT_EQ(launcher->launches.first().url.toString(), u("https://github.com/pellmar/pellmar-client"));
    QQuickItem *column = harness.find(u("aboutColumn"));
    EXPECT_LE(column->width(), 540);
    // The page is 900 wide, so a centred column has its middle at 450; at the full 540 it would
    // start at 180.
    EXPECT_NEAR(column->x() + column->width() / 2, 450, 1);
}
