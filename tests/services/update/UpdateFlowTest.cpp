// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/update/UpdateService.h"

#include "LinkTestSupport.h"
#include "QmlHarness.h"
#include "TestLog.h"
#include "UpdateTestSupport.h"
#include "core/Log.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/settings/SettingsKeys.h"
#include "shell/alerts/AlertService.h"
#include "shell/root/ClientAppState.h"

#include <QDir>
#include <QFileInfo>

using namespace pm;
using namespace pm::test;
using pm::update::UpdateService;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// The tests find items by objectName. pageView is the context handed to the update service.
// AlertLayer comes after it and is therefore stacked above it, so the alert buttons can be
// clicked.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 900; height: 700
    Item { objectName: "pageView"; anchors.fill: parent }
    AlertLayer { }
}
)";

/// The system's launcher, noting what it was handed; it may refuse.
class HandOverLauncher : public RecordingLauncher {
public:
    // May be set at any time before the hand-over, as launch() reads it on each call.
    bool refuses = false;
    bool launch(const QUrl &url, platform::LaunchMode mode) override
    {
        // Recorded before the answer is given, so a refused launch still shows up in launches.
        RecordingLauncher::launch(url, mode);
        return !refuses;
    }
};

/// The prompt, the download and the hand-over in a real window; the system's launcher records.
class UpdateFlow : public UpdateServerTest {
protected:
    QmlHarness harness{QmlHarness::Animations::Off};
    // Not owned: the unique_ptr is moved into the platform registry in SetUp, so this is valid
    // only while the channel stays registered.
    HandOverLauncher *launcher = nullptr;
    // A QPointer turns null if the window destroys the item, so a late access doesn't meet a
    // dangling pointer.
    QPointer<QQuickItem> view;
    // Exit codes the service asked for. An empty list means that the program would have kept
    // running.
    QList<int> exits;

    void SetUp() override
    {
        auto recording = std::make_unique<HandOverLauncher>();
        // Taken before the move below, which leaves the unique_ptr empty.
        launcher = recording.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::move(recording));
        UpdateServerTest::SetUp();
        ASSERT_TRUE(harness.loadText(kRootQml)) << harness.errors().toStdString();
        view = harness.find(QStringLiteral("pageView"));
        ASSERT_TRUE(view);
        // Without this hook a finished hand-over would end the test process itself. It captures
        // the fixture, so it must not be called once the test is over.
        UpdateService::instance().setExitForTests([this](int code) { exits.append(code); });
        // Last step of the set-up, so that warnings logged while the window loads don't enter the
        // counts of a test.
        appLogger().clearRecent();
    }
    // A panel that is on its way out can still be in the item tree and visible; the closing flag
    // leaves it out, so a dismissed alert doesn't count as open. The last entry is taken as the
    // topmost alert.
    QList<QQuickItem *> openPanels()
    {
        QList<QQuickItem *> panels;
        for (QQuickItem *p : harness.findAll(QStringLiteral("alertPanel")))
            if (p->isVisible() && !p->property("closing").toBool())
                panels.append(p);
        return panels;
    }
    /// The visible item of that name in the topmost alert.
    QQuickItem *item(const QString &name)
    {
        QQuickItem *found = nullptr;
        // No early exit: the last visible match wins, which is the one in the topmost alert when
        // several alerts have an item of that name. The result is null if none is visible.
        for (QQuickItem *i : harness.findAll(name))
            if (i->isVisible())
                found = i;
        return found;
    }
    // Looks only at the topmost panel and keeps trying for up to 20 s, since the alerts appear
    // after network work. An alert covered by another one is not found.
    bool waitForTitle(const QString &title)
    {
        return waitUntil(
            [&] {
                const QList<QQuickItem *> panels = openPanels();
                return !panels.isEmpty() && panels.last()->property("title").toString() == title;
            },
            20'000);
    }
    void press(int button)
    {
        QQuickItem *b = item(QStringLiteral("alertButton_%1").arg(button));
        // Fatal only for this helper: it returns from press(), and the calling test goes on. A
        // missing button therefore usually shows up a second time, as a time-out in the next wait.
        ASSERT_TRUE(b);
        harness.click(b);
    }
    // Starts the whole flow and returns its task. A test keeps the task, answers the alerts with
    // press() and then awaits it; awaiting it before the first press would time out, as the flow
    // waits for the user.
    QCoro::Task<void> prompt(QString notes = {}, QString latest = QStringLiteral("0.6.0"))
    {
        return UpdateService::instance().showUpdateDialog(view.data(), notes, QStringLiteral("0.5.1"), latest);
    }
    void publish(const QByteArray &bytes = QByteArray(50'000, 'd'), fake::updates::Script script = {})
    {
        fake::updates::publishAsset(server, QStringLiteral("0.6.0"), QStringLiteral("pellmar-macos.dmg"), bytes,
                                    script);
    }
};

} // namespace

TEST_F(UpdateFlow, EmptyNotesFetchTheChangeLogAndLaterChangesNothing)
{
    // The prompt gets empty notes, so the text for the change log item can only come from this
    // server reply.
    fake::updates::setChangelog(server, "## 0.6.0\n\n- Faster sync");
    QCoro::Task<void> flow = prompt();
    ASSERT_TRUE(waitForTitle(u("New version available")));
    QQuickItem *message = item(QStringLiteral("updatePromptMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), u("Current version: 0.5.1\nLatest version: 0.6.0\nUpdate now?"));
    EXPECT_TRUE(item(QStringLiteral("updatePromptChangelog")));
    // Busy spans the whole flow, including the time the prompt waits for an answer, and must be
    // released once the flow ends.
    EXPECT_TRUE(UpdateService::instance().busy());
    press(0); // Later
    ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));
    EXPECT_FALSE(UpdateService::instance().busy());
    EXPECT_EQ(server.count(QStringLiteral("/repo/releases/download/0.6.0/pellmar-macos.dmg")), 0);
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(UpdateFlow, NoNotesAnywhereShowsNoChangeLogAndTheMessageFollowsTheLanguage)
{
    // Set before the prompt is built and in force until the end of the test, when the object goes
    // out of scope.
    ScopedLanguage zh("zh");
    QCoro::Task<void> flow = prompt();
    ASSERT_TRUE(waitForTitle(u("发现新版本")));
    EXPECT_EQ(item(QStringLiteral("updatePromptMessage"))->property("text").toString(),
              u("当前版本：0.5.1\n最新版本：0.6.0\n是否立即更新？"));
    // No change log is published and no notes are passed, so both the text and its label must be
    // absent, not merely empty.
    EXPECT_FALSE(item(QStringLiteral("updatePromptChangelog")));
    EXPECT_FALSE(item(QStringLiteral("updatePromptChangelogLabel")));
    press(0);
    ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));
}

TEST_F(UpdateFlow, TwoPromptsAtOnceShowOne)
{
    QCoro::Task<void> first = prompt(u("notes"));
    QCoro::Task<void> second = prompt(u("notes"));
    // The second call must give up at once, without any event processing in between. It neither
    // queues behind the first prompt nor waits for it.
    EXPECT_TRUE(second.isReady());
    ASSERT_TRUE(waitForTitle(u("New version available")));
    EXPECT_EQ(openPanels().size(), 1);
    press(0);
    ASSERT_TRUE(awaitVoid(std::move(first), 10'000));
}

TEST_F(UpdateFlow, AVerifiedImageIsHandedOverAndThenTheProgramEnds)
{
    publish();
    QCoro::Task<void> flow = prompt(u("- notes"));
    ASSERT_TRUE(waitForTitle(u("New version available")));
    press(1); // Update now
    ASSERT_TRUE(waitForTitle(u("Download complete")));
    // The launch has already happened when the alert appears, while the exit is still to come:
    // download, hand-over, alert, answer, exit.
    ASSERT_EQ(launcher->launches.size(), 1);
    const QString path = launcher->launches.first().url.toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), u("pellmar-macos.dmg"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(exits.isEmpty()) << "the program ends only after the user has read the alert";
    press(0);
    ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));
    // Exactly one exit, with code 0.
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(UpdateService::instance().busy());
}

TEST_F(UpdateFlow, TheProgressDialogShowsWhileTheImageDownloads)
{
    fake::updates::Script slow;
    // Holds the reply back for 400 ms, so the progress dialog stays up long enough for the polling
    // below to see it.
    slow.delayMs = 400;
    publish(QByteArray(50'000, 'd'), slow);
    QCoro::Task<void> flow = prompt(u("- notes"));
    ASSERT_TRUE(waitForTitle(u("New version available")));
    press(1);
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("updateProgressText")) != nullptr; }, 10'000));
    EXPECT_EQ(item(QStringLiteral("updateProgressText"))->property("text").toString(), u("Downloading update..."));
    // Searched among all visible items, so this also shows that the prompt with its buttons has
    // gone.
    EXPECT_FALSE(item(QStringLiteral("alertButton_0"))) << "the progress dialog has no buttons";
    ASSERT_TRUE(waitForTitle(u("Download complete")));
    // The progress dialog must have been replaced by the final alert, not left underneath it.
    EXPECT_FALSE(item(QStringLiteral("updateProgressText")));
    press(0);
    ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));
}

TEST_F(UpdateFlow, WithoutTheSystemsHandOverThePathIsShownAndTheProgramKeepsRunning)
{
    publish();
    launcher->refuses = true;
    QCoro::Task<void> flow = prompt(u("- notes"));
    ASSERT_TRUE(waitForTitle(u("New version available")));
    press(1);
    ASSERT_TRUE(waitForTitle(u("Update downloaded")));
    const QList<QQuickItem *> panels = openPanels();
    // Only the end is compared, as the folder in front of the file name differs between machines.
    EXPECT_TRUE(panels.last()->property("message").toString().endsWith(u("/pellmar-macos.dmg")));
    press(0);
    ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));
    EXPECT_TRUE(exits.isEmpty());
    // The log line goes on with the path, so only its start can be matched.
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Warning, u("Failed to reveal update file at ")), 1);
}

TEST_F(UpdateFlow, AFailedOrUnverifiedDownloadSaysSoAndOpensNothing)
{
    // The order matters. In the first pass nothing is published and the download itself fails; in
    // the second a file with a digest of other content is in place and stays there. Turned round,
    // the pass without a file would find the tampered one.
    for (const bool tampered : {false, true}) {
        if (tampered)
            fake::updates::publishAsset(server, QStringLiteral("0.6.0"), QStringLiteral("pellmar-macos.dmg"),
                                        QByteArray(1000, 'x'), {},
                                        fake::updates::digestLine("other", QStringLiteral("pellmar-macos.dmg")));
        QCoro::Task<void> flow = prompt(u("- notes"));
        ASSERT_TRUE(waitForTitle(u("New version available")));
        press(1);
        ASSERT_TRUE(waitForTitle(u("Download failed")));
        // Both causes give the user the same text; that the file failed its check is not told
        // apart here.
        EXPECT_EQ(openPanels().last()->property("message").toString(),
                  u("Update download failed. Please check your network and try again."));
        press(0);
        ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));
        EXPECT_TRUE(launcher->launches.isEmpty());
        EXPECT_TRUE(exits.isEmpty());
        // Also needed by the next pass: while the service is busy, a new prompt would return at
        // once and show nothing.
        EXPECT_FALSE(UpdateService::instance().busy());
    }
}

TEST_F(UpdateFlow, OnAHostWithoutAnImageTheReleasePageOpensThroughTheLinkOpener)
{
    settings.host = update::UpdateHost::other;
    apply();
    // With the link warning switched off, the second button leads straight to the launcher, and no
    // further alert has to be answered.
    ASSERT_TRUE(
        awaitVoid(SettingsStore::instance().set(settings::domainTrustLinkWarningEnabled.key.toString(), false)));
    // The space in the version tests the escaping: it has to become %20 in the address shown as
    // well as in the one opened.
    QCoro::Task<void> flow = prompt(u("- notes"), u("0.6.0 beta"));
    ASSERT_TRUE(waitForTitle(u("New version available")));
    press(1);
    ASSERT_TRUE(waitForTitle(u("Get the update manually")));
    EXPECT_TRUE(openPanels().last()->property("message").toString().endsWith(u("/releases/tag/0.6.0%20beta")));
    press(1);
    ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));
    ASSERT_EQ(launcher->launches.size(), 1);
    // Compared fully encoded, because QUrl's default string form would turn %20 back into a space.
    EXPECT_EQ(launcher->launches.first().url.toString(QUrl::FullyEncoded),
              settings.releases.repository + u("/releases/tag/0.6.0%20beta"));
    EXPECT_EQ(launcher->launches.first().mode, platform::LaunchMode::ExternalApplication);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/repo/releases/download/0.6.0%20beta/pellmar-macos.dmg")).size(), 0);
}

TEST_F(UpdateFlow, TheAutomaticCheckFollowsItsSettingAndPromptsOnlyForANewerRelease)
{
    fake::updates::setLatest(server, "v0.6.0 - Faster");
    // Before the user has answered the opt-in page nothing is asked, whatever the setting says.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateAutoCheckEnabled.key.toString(), true)));
    ASSERT_TRUE(awaitVoid(UpdateService::instance().runAutomaticCheck(view.data()), 10'000));
    // The check must finish normally without a request, so the count is taken after the task has
    // ended.
    EXPECT_EQ(server.count(QStringLiteral("/updates/pmc/latest")), 0);
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateSetupHandled.key.toString(), true)));

    // Now the other half: the opt-in page is answered but the switch is off. Only both together,
    // as set next, may lead to a request.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateAutoCheckEnabled.key.toString(), false)));
    ASSERT_TRUE(awaitVoid(UpdateService::instance().runAutomaticCheck(view.data()), 10'000));
    EXPECT_EQ(server.count(QStringLiteral("/updates/pmc/latest")), 0);

    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateAutoCheckEnabled.key.toString(), true)));
    QCoro::Task<void> flow = UpdateService::instance().runAutomaticCheck(view.data());
    ASSERT_TRUE(waitForTitle(u("New version available")));
    press(0);
    ASSERT_TRUE(awaitVoid(std::move(flow), 10'000));

    // The same version as the own one, so it is not newer. The check has to end by itself; an open
    // prompt would keep the task waiting and fail the await.
    fake::updates::setLatest(server, "v0.5.1");
    ASSERT_TRUE(awaitVoid(UpdateService::instance().runAutomaticCheck(view.data()), 10'000));
    EXPECT_TRUE(openPanels().isEmpty());
}

TEST_F(UpdateFlow, TheRootViewRunsTheAutomaticCheckOnceAfterTheFirstFrame)
{
    int runs = 0;
    root::ClientAppState::setAutomaticUpdateCheck([&](QObject *context) {
        EXPECT_TRUE(context);
        ++runs;
    });
    // The opt-in page counts as answered from the start, so the first frame alone decides when the
    // check runs.
    const root::ClientAppState::Sources answered{.switches = {}, .updateSetupHandled = [] { return true; }};
    {
        root::ClientAppState state({false, false, false, false}, nullptr, nullptr, answered);
        state.afterFirstFrame();
        // A second frame on the same state must not start a second check.
        state.afterFirstFrame();
        EXPECT_EQ(runs, 1);
    }
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateAutoCheckEnabled.key.toString(), false)));
    {
        // A new state has not run its check yet, so only the switch turned off above can keep the
        // count at 1.
        root::ClientAppState state({false, false, false, false}, nullptr, nullptr, answered);
        state.afterFirstFrame();
    }
    EXPECT_EQ(runs, 1);
    // The hook is static and refers to the local counter. Left in place, it would outlive runs and
    // write through a dangling reference.
    root::ClientAppState::setAutomaticUpdateCheck({});
}

TEST_F(UpdateFlow, AFirstStartChecksOnlyOnceTheOptInPageIsAnswered)
{
    int runs = 0;
    root::ClientAppState::setAutomaticUpdateCheck([&](QObject *) { ++runs; });
    bool handled = false;
    // The lambda reads handled by reference, so the state sees the later change without being
    // built anew.
    root::ClientAppState state({true, false, false, false}, nullptr, nullptr,
                               {.switches = {}, .updateSetupHandled = [&] { return handled; }});
    state.afterFirstFrame(); // the welcome screen shows
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateAutoCheckEnabled.key.toString(), true)));
    // Changing the switch alone starts nothing while the opt-in page is unanswered.
    EXPECT_EQ(runs, 0);
    // The opt-in page's answer.
    handled = true;
    // handled has to be true before this write: the state reacts to the stored setting and asks
    // updateSetupHandled at that moment. No further afterFirstFrame() call is needed.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateSetupHandled.key.toString(), true)));
    EXPECT_EQ(runs, 1);
    // Taking the answer back and giving it again must not start another check in the same state.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateSetupHandled.key.toString(), false)));
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateSetupHandled.key.toString(), true)));
    EXPECT_EQ(runs, 1);
    root::ClientAppState::setAutomaticUpdateCheck({});
}

TEST_F(UpdateFlow, ABuildWithoutAnUpdateServerAsksNothing)
{
    update::UpdateSettings none = update::UpdateSettings::current();
    none.serverBaseUrl.clear();
    update::UpdateSettings::setForTests(none);
    // Both settings are on, so the cleared server address is the only thing left that can hold the
    // check back.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateSetupHandled.key.toString(), true)));
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateAutoCheckEnabled.key.toString(), true)));
    ASSERT_TRUE(awaitVoid(UpdateService::instance().runAutomaticCheck(view.data()), 10'000));
    const auto result = awaitTask(update::UpdateChecker::instance().checkLatest(), 10'000);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->hasUpdate);
    // Counts requests to every path, so a change log or download request would fail the test too.
    EXPECT_EQ(server.requests().size(), 0);
}
