// SPDX-License-Identifier: GPL-3.0-or-later
// The state objects of the first screens, driven directly against the real settings store.
#include "OnboardingTestSupport.h"
#include "platform/SystemInfoChannels.h"
#include "screens/onboarding/AppLifecycleWatcherState.h"
#include "screens/onboarding/BatteryOptimizationPromptState.h"
#include "screens/onboarding/PermissionOnboardingState.h"
#include "screens/onboarding/UpdateOptInState.h"
#include "screens/onboarding/WelcomeState.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/update/UpdateSettings.h"
#include "shell/alerts/SnackbarService.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QSignalSpy>

// Drives the state objects behind the onboarding pages and the lifecycle watcher without any QML.
// A typical test sets the stored flags and the route, gives the object the router, and runs one
// action. Actions come in two forms: the run... coroutines are awaited to their end, while calls
// such as finish() return at once and need processEvents() before results are read. Outcomes are
// read from the router, the settings store, the recent log and the snackbar. Several of these are
// process-wide, so tests with several cases reset what an earlier case left behind.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using namespace pm::test;

namespace {

/// Opens when the test says so: stands for a write that has not reached the disk yet.
class Gate : public QObject {
    Q_OBJECT
signals:
    // qCoro() turns this signal into something a coroutine can await; emitting it resumes the
    // waiting writer. The class needs the moc include at the end of the file because it is
    // declared in a source file.
    void opened();
};

class OnboardingStateTest : public OnboardingTest {
protected:
    void TearDown() override
    {
        // The writer is static and may hold a lambda that refers to a finished test's local
        // variables, so it is emptied after every test.
        WelcomeState::setPreferenceWriter({});
        OnboardingTest::TearDown();
    }
    /// The prompt pushed over the settings page, as the pages that open it do.
    void pushOverSettings(const QString &location)
    {
        // go() leaves a single page and push() puts the prompt on top, so one pop leads back to
        // the settings.
        router->go(QStringLiteral("/settings"));
        router->push(location);
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_EQ(router->location(), location);
    }
};

// --- Welcome -------------------------------------------------------------------------------

TEST_F(OnboardingStateTest, GetStartedClearsTheFirstLaunchAndGoesOnByTheUpdateSetupFlag)
{
    struct Case {
        const char *name;
        // No value means the key is absent from the store, which is a different case from a stored
        // false.
        std::optional<bool> setupHandled;
        const char *expected;
        bool updateServer = true;
    };
    // Only a stored true skips the update question. An absent key and a stored false both lead to
    // /updates/setup, unless there is no update server, when even an absent key leads to /login.
    const Case cases[] = {
        {"never answered", std::nullopt, "/updates/setup"},
        {"answered no", false, "/updates/setup"},
        {"answered", true, "/login"},
        // A build without an update server asks nothing about updates.
        {"never answered, no update server", std::nullopt, "/login", false},
    };
    // The current settings are process-wide, so this copy is kept and put back after the loop.
    const update::UpdateSettings withServer = update::UpdateSettings::current();
    update::UpdateSettings withoutServer = withServer;
    withoutServer.serverBaseUrl.clear();
    for (const Case &c : cases) {
        update::UpdateSettings::setForTests(c.updateServer ? withServer : withoutServer);
        // Clears the answer of the previous case; otherwise the true from "answered" would still
        // be there for the case after it.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().remove(settings::appUpdateSetupHandled.key.toString())));
        if (c.setupHandled)
            setSetting(settings::appUpdateSetupHandled.key.toString(), *c.setupHandled);
        // Without this, the false written by the previous case would satisfy the check below even
        // if this run wrote nothing.
        prefs().remove(QStringLiteral("isFirstLaunch"));
        router->go(QStringLiteral("/welcome"));

        WelcomeState welcome;
        welcome.setRouter(router.get());
        ASSERT_TRUE(awaitVoid(welcome.runGetStarted())) << c.name;
        EXPECT_EQ(router->location(), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(stored(QStringLiteral("isFirstLaunch")), QVariant(false)) << c.name;
        // A go: there is no welcome screen underneath to return to.
        EXPECT_FALSE(router->pop()) << c.name;
    }
    update::UpdateSettings::setForTests(withServer);
}

TEST_F(OnboardingStateTest, LeavingTheWelcomeScreenWhileTheFlagIsWrittenNavigatesNowhere)
{
    Gate gate;
    bool writeFinished = false;
    // Key and value are taken by value so that the coroutine keeps its own copies while suspended.
    // The captured references belong to the lambda object, so the writer must stay installed until
    // the coroutine has finished.
    WelcomeState::setPreferenceWriter([&](QString key, QVariant value) -> QCoro::Task<bool> {
        co_await qCoro(&gate, &Gate::opened);
        const bool ok = prefs().setValue(key, value);
        writeFinished = true;
        co_return ok;
    });
    auto welcome = std::make_unique<WelcomeState>();
    welcome->setRouter(router.get());
    // The call returns while the write still waits at the gate; awaiting runGetStarted() here
    // would never get as far as opening it.
    welcome->getStarted();
    processEvents();
    EXPECT_FALSE(writeFinished);
    welcome.reset(); // the screen is left
    emit gate.opened();
    processEvents();
    // The write outlives the page: the flag is still stored, but the route must stay where it was.
    EXPECT_TRUE(writeFinished);
    EXPECT_EQ(stored(QStringLiteral("isFirstLaunch")), QVariant(false));
    EXPECT_EQ(router->location(), QStringLiteral("/welcome"));
}

// --- Permission onboarding -----------------------------------------------------------------

TEST_F(OnboardingStateTest, ConfirmRequestsOnlyTheNotificationOnceAndMovesOn)
{
    // Titles and status texts are compared as English literals.
    ScopedLanguage::set("en");
    PermissionOnboardingState page;
    page.setRouter(router.get());
    // A new page counts as loading until loadStatuses() has completed.
    EXPECT_TRUE(page.loading());
    ASSERT_TRUE(awaitVoid(page.loadStatuses()));
    EXPECT_FALSE(page.loading());
    ASSERT_EQ(page.tiles()->count(), 3);
    const QStringList titles{QStringLiteral("Notifications"), QStringLiteral("Camera"), QStringLiteral("Microphone")};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap t = page.tiles()->get(i);
        EXPECT_EQ(t.value("title").toString(), titles.at(i));
        EXPECT_EQ(t.value("statusText").toString(), QStringLiteral("Not supported on this platform"));
        EXPECT_EQ(t.value("selected").toBool(), i == 0) << "only the notification is picked at first";
        // A kind the platform does not support keeps a usable switch; in these tests only a
        // granted one is disabled.
        EXPECT_TRUE(t.value("enabled").toBool());
    }

    // All three calls happen before events are processed. The first makes the page busy, and the
    // later ones must be dropped, including the last, which would otherwise be a skip.
    page.finish(true);
    page.finish(true); // a second press while finishing
    page.finish(false);
    processEvents();
    // The page stays busy after it has moved on, so a late press cannot finish it again.
    EXPECT_TRUE(page.busy());
    // The count by prefix covers every kind. With only the notification picked it must be one; a
    // second accepted press would make it two.
    EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Onboarding permission ")), 1);
    EXPECT_EQ(logged(LogLevel::Info,
                     QStringLiteral(
                         "Onboarding permission PmPermissionKind.notification -> PmPermissionStatus.notApplicable")),
              1);
    EXPECT_EQ(stored(settings::permissionOnboardingHandled.toString()), QVariant(true));
    // No answer to the update question is stored here, so that page comes next. The following test
    // stores one and ends at /login.
    EXPECT_EQ(router->location(), QStringLiteral("/updates/setup"));
}

TEST_F(OnboardingStateTest, SkipWritesTheHandledFlagAndRequestsNothing)
{
    setSetting(settings::appUpdateSetupHandled.key.toString(), true);
    PermissionOnboardingState page;
    page.setRouter(router.get());
    ASSERT_TRUE(awaitVoid(page.loadStatuses()));
    // Gives the skip two picked kinds, notification and camera, so that a count of zero requests
    // means something.
    page.setSelected(int(PmPermissionKind::camera), true);
    // Here false is the skip. It comes first, so the confirm after it must be ignored.
    page.finish(false);
    page.finish(true);
    processEvents();
    EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Onboarding permission ")), 0);
    EXPECT_EQ(stored(settings::permissionOnboardingHandled.toString()), QVariant(true));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(OnboardingStateTest, AGrantedKindLeavesTheSelectionAndIsNeverRequested)
{
    QList<PmPermissionKind> requested;
    // The first function answers status queries and the second answers requests; the third is left
    // empty. The notification is reported as granted, camera and microphone as denied.
    PermissionService::instance().setBackend({[](PmPermissionKind kind) -> QCoro::Task<PmPermissionStatus> {
                                                  co_return kind == PmPermissionKind::notification
                                                      ? PmPermissionStatus::granted
                                                      : PmPermissionStatus::denied;
                                              },
                                              [&requested](PmPermissionKind kind) -> QCoro::Task<PmPermissionStatus> {
                                                  // Records the order and number of requests, so that
                                                  // a repeated or unwanted one shows up in the
                                                  // comparison below.
                                                  requested.append(kind);
                                                  co_return PmPermissionStatus::granted;
                                              },
                                              {}});
    ScopedLanguage::set("en");
    PermissionOnboardingState page;
    page.setRouter(router.get());
    ASSERT_TRUE(awaitVoid(page.loadStatuses()));
    // The selection and the switch differ on purpose: a granted kind is dropped from what will be
    // requested, while its row still shows the switch on.
    EXPECT_FALSE(page.isSelected(PmPermissionKind::notification));
    const QVariantMap notification = page.tiles()->get(0);
    EXPECT_TRUE(notification.value("selected").toBool()) << "a granted switch shows on";
    EXPECT_FALSE(notification.value("enabled").toBool());
    EXPECT_EQ(notification.value("statusText").toString(), QStringLiteral("Granted"));
    page.setSelected(int(PmPermissionKind::notification), true); // a disabled switch changes nothing
    page.setSelected(int(PmPermissionKind::microphone), true);
    ASSERT_TRUE(awaitVoid(page.runFinish(true)));
    // The notification is already granted and the denied camera was never picked, which leaves the
    // microphone alone.
    EXPECT_EQ(requested, QList<PmPermissionKind>{PmPermissionKind::microphone});
}

TEST_F(OnboardingStateTest, PermissionRowsChangeRoleByRoleAndFollowTheLanguage)
{
    // No request function is given, as this test only reads statuses.
    PermissionService::instance().setBackend({[](PmPermissionKind kind) -> QCoro::Task<PmPermissionStatus> {
                                                  co_return kind == PmPermissionKind::camera
                                                      ? PmPermissionStatus::granted
                                                      : PmPermissionStatus::denied;
                                              },
                                              {},
                                              {}});
    ScopedLanguage::set("en");
    PermissionOnboardingState page;
    QAbstractItemModel *model = page.tiles();
    // Attached before the first change so that it checks every later signal for consistency; the
    // fatal mode aborts the run on a violation.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // The third argument of dataChanged is the list of roles. It is sorted because the order of
    // roles carries no meaning, so the expected lists below must be written in ascending role
    // order.
    const auto rolesOf = [&](int signal) {
        QList<int> roles = changed.at(signal).at(2).value<QList<int>>();
        std::sort(roles.begin(), roles.end());
        return roles;
    };
    using M = PermissionTileModel;
    // The rows exist before any status is known. Loading therefore only changes them, which is why
    // no insertion is expected at the end.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(page.tiles()->get(1).value("kind").toInt(), int(PmPermissionKind::camera));

    // The statuses arrive: the camera is granted (status, switch), the others only change their status text.
    ASSERT_TRUE(awaitVoid(page.loadStatuses()));
    // One signal for each row, in row order, so the signal index below is also the row.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(rolesOf(0), QList<int>{M::StatusTextRole});
    // Being granted turns the camera's switch on and disables it, so three roles change along with
    // the text. The notification was already switched on and stays enabled, so its row changes its
    // text alone.
    EXPECT_EQ(rolesOf(1), (QList<int>{M::StatusTextRole, M::GrantedRole, M::SelectedRole, M::EnabledRole}));
    EXPECT_EQ(rolesOf(2), QList<int>{M::StatusTextRole});

    // A switch: that row's selection only.
    changed.clear();
    page.setSelected(int(PmPermissionKind::microphone), true);
    ASSERT_EQ(changed.count(), 1);
    // Row 2 is the microphone; the other rows must stay silent.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(rolesOf(0), QList<int>{M::SelectedRole});

    // Another language: the texts of every row, nothing else.
    changed.clear();
    // Nothing is reloaded by hand: the page itself has to follow the language and renew its texts.
    ScopedLanguage::set("zh");
    ASSERT_EQ(changed.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rolesOf(i), (QList<int>{M::TitleRole, M::DescriptionRole, M::StatusTextRole})) << i;
    // The status is still the granted one from before; only its wording has changed.
    EXPECT_EQ(page.tiles()->get(1).value("statusText").toString(), QStringLiteral("已授权"));
    EXPECT_EQ(page.texts().value("confirm").toString(), QStringLiteral("确认并申请"));
    // A reset or an insertion would make a view rebuild its rows, so updates must go through
    // dataChanged alone.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
}

// --- Battery prompt ------------------------------------------------------------------------

TEST_F(OnboardingStateTest, ConfirmOnThisBuildSaysOptimisationIsStillOnAndStays)
{
    pushOverSettings(QStringLiteral("/permissions/battery"));
    ScopedLanguage::set("en");
    BatteryOptimizationPromptState prompt;
    prompt.setRouter(router.get());
    ASSERT_TRUE(awaitVoid(prompt.runLoadStatus()));
    // This build has no battery optimization status to report, so confirming cannot end in a
    // granted state.
    EXPECT_EQ(prompt.status(), PmPermissionStatus::notApplicable);
    ASSERT_TRUE(awaitVoid(prompt.runConfirm()));
    EXPECT_FALSE(prompt.busy());
    // Compared with the page's own text first; the next check fixes how its English wording
    // begins.
    EXPECT_EQ(SnackbarService::instance().message(), prompt.text(QStringLiteral("stillOn")));
    EXPECT_TRUE(prompt.text(QStringLiteral("stillOn")).startsWith(QStringLiteral("Battery optimization is still on.")));
    EXPECT_EQ(SnackbarService::instance().type(), SnackbarType::Info);
    // An unsuccessful confirm keeps the prompt open, although there is a page underneath to return
    // to.
    EXPECT_EQ(router->location(), QStringLiteral("/permissions/battery"));
}

TEST_F(OnboardingStateTest, CancelStoresTheMuteOnlyWhenTickedAndClosesOnlyAPushedPrompt)
{
    struct Case {
        const char *name;
        bool pushed, ticked;
        const char *after;
    };
    // The tick decides what is stored and the push decides whether the page closes. The last case
    // shows that they are independent: the mute is stored, yet with nothing underneath the prompt
    // stays.
    const Case cases[] = {
        {"pushed, ticked", true, true, "/settings"},
        {"pushed, not ticked", true, false, "/settings"},
        {"opened by path, ticked", false, true, "/permissions/battery"},
    };
    const QString muted = settings::batteryOptimizationPromptMuted.toString();
    for (const Case &c : cases) {
        // Removes the mute of the previous case, so that an unticked cancel can be seen to leave
        // the key absent.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().remove(muted)));
        if (c.pushed)
            pushOverSettings(QStringLiteral("/permissions/battery"));
        else
            router->go(QStringLiteral("/permissions/battery"));
        // The log is counted per case; without clearing it, the message of the first case would be
        // counted in the second.
        appLogger().clearRecent();
        BatteryOptimizationPromptState prompt;
        prompt.setRouter(router.get());
        prompt.setDontAskAgain(c.ticked);
        // The setting is stored before the page closes.
        QString locationAtWrite;
        // Captures the route at the moment the mute is written, which the final state alone could
        // not show. The lambda refers to a local of this pass and has no context object, so it
        // must be disconnected before the pass ends.
        auto connection = QObject::connect(&SettingsStore::instance(), &SettingsStore::changed,
                                           [&](const QString &key) {
                                               if (key == muted)
                                                   locationAtWrite = router->location();
                                           });
        ASSERT_TRUE(awaitVoid(prompt.runCancel())) << c.name;
        QObject::disconnect(connection);
        // Unticked means no value at all, not a stored false.
        EXPECT_EQ(stored(muted), c.ticked ? QVariant(true) : QVariant()) << c.name;
        EXPECT_EQ(logged(LogLevel::Info, QStringLiteral("Battery optimization prompt muted by user.")),
                  c.ticked ? 1 : 0)
            << c.name;
        // Without the tick the key is not written and no route is recorded, so there is nothing to
        // compare.
        if (c.ticked) {
            EXPECT_EQ(locationAtWrite, QStringLiteral("/permissions/battery")) << c.name;
        }
        EXPECT_EQ(router->location(), QString::fromLatin1(c.after)) << c.name;
    }
}

// --- Update opt-in -------------------------------------------------------------------------

TEST_F(OnboardingStateTest, SwitchOffThenSkipKeepsTheChoiceAndMarksTheQuestionAnswered)
{
    router->go(QStringLiteral("/updates/setup"));
    UpdateOptInState optIn;
    optIn.setRouter(router.get());
    // Nothing is stored yet, so this is the default.
    EXPECT_TRUE(optIn.autoCheck()) << "on for a new installation";
    // The setter starts the write itself; processing events lets it reach the store before finish
    // is involved.
    optIn.setAutoCheck(false);
    processEvents();
    EXPECT_EQ(stored(settings::appUpdateAutoCheckEnabled.key.toString()), QVariant(false));
    // Here true is the skip, the reverse of the permission page, where finish(true) confirms.
    ASSERT_TRUE(awaitVoid(optIn.runFinish(true)));
    // Skipping must not put the default of on back over the choice just made.
    EXPECT_EQ(stored(settings::appUpdateAutoCheckEnabled.key.toString()), QVariant(false));
    EXPECT_EQ(stored(settings::appUpdateSetupHandled.key.toString()), QVariant(true));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(OnboardingStateTest, ContinueReturnsUnderneathWhenPushedAndGoesToTheSignInOtherwise)
{
    struct Case {
        const char *name;
        bool pushed;
        const char *after;
    };
    // Where the page leads depends on the stack: with settings underneath it is popped, and when
    // it stands alone it goes on to the sign-in.
    for (const Case &c :
         {Case{"pushed by the root view", true, "/settings"}, Case{"after the welcome screen", false, "/login"}}) {
        if (c.pushed)
            pushOverSettings(QStringLiteral("/updates/setup"));
        else
            router->go(QStringLiteral("/updates/setup"));
        UpdateOptInState optIn;
        optIn.setRouter(router.get());
        optIn.finish(false);
        // If this second press were accepted, it would navigate once more from the page already
        // reached.
        optIn.finish(true); // only the first press counts
        processEvents();
        EXPECT_EQ(router->location(), QString::fromLatin1(c.after)) << c.name;
        // The switch was never touched, so finishing has to write the default of on itself.
        EXPECT_EQ(stored(settings::appUpdateAutoCheckEnabled.key.toString()), QVariant(true)) << c.name;
        EXPECT_EQ(stored(settings::appUpdateSetupHandled.key.toString()), QVariant(true)) << c.name;
        // Either way one page is left and nothing lies under it.
        EXPECT_FALSE(router->pop()) << c.name;
        // A single entry shows that the opt-in page was replaced or popped, not left below the new
        // one.
        EXPECT_EQ(router->plainStack().size(), 1) << c.name;
    }
}

/// Package information from a platform channel registered ahead of the runner's own.
template <class Channel>
class PackageInfoTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        // This has to come before the base set-up: the tests below rely on their channel being the
        // one found under the package information name.
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("test"))
            .registerChannel(std::make_unique<Channel>());
        OnboardingTest::SetUp();
    }
};

// Reports 0.6.2, which differs from the built-in 0.5.1, so a test can tell which of the two is
// shown.
class InstalledPackage : public platform::PackageInfoChannel {
public:
    InstalledPackage() : PackageInfoChannel(platform::names::kPackageInfo) {}
    std::optional<platform::PackageInfo> read() const override
    {
        return platform::PackageInfo{QStringLiteral("Pellmar Client"), QStringLiteral("pellmar_client"),
                                     QStringLiteral("0.6.2"), QStringLiteral("62"), QString()};
    }
};

// Takes the same channel name but offers only a reason, and that reason must appear at the end of
// the logged warning.
class NoPackageDatabase : public platform::UnavailableChannel {
public:
    NoPackageDatabase() : UnavailableChannel(platform::names::kPackageInfo, QStringLiteral("no package database")) {}
};

using InstalledVersionTest = PackageInfoTest<InstalledPackage>;
using NoPackageInfoTest = PackageInfoTest<NoPackageDatabase>;

TEST_F(InstalledVersionTest, TheInstalledVersionReplacesTheBuiltInOne)
{
    UpdateOptInState optIn;
    // Until loadAppVersion() is called the built-in version is shown.
    EXPECT_EQ(optIn.version(), QStringLiteral("0.5.1"));
    optIn.loadAppVersion();
    // Read straight after the call, with no events processed: the version is loaded synchronously.
    EXPECT_EQ(optIn.version(), QStringLiteral("0.6.2"));
    EXPECT_EQ(logged(LogLevel::Warning, QStringLiteral("Failed to read app version")), 0);
}

TEST_F(NoPackageInfoTest, TheVersionFallsBackAndTheFailureIsLogged)
{
    UpdateOptInState optIn;
    optIn.loadAppVersion();
    // The version stays usable after a failed read; the failure shows in the log alone.
    EXPECT_EQ(optIn.version(), QStringLiteral("0.5.1"));
    EXPECT_EQ(
        logged(LogLevel::Warning, QStringLiteral("Failed to read app version on update setup: no package database")),
        1);
}

// --- Lifecycle watcher ---------------------------------------------------------------------

TEST_F(OnboardingStateTest, WatcherRebuildsOnSettingsButNotOnAResumeWithoutAnAnswer)
{
    auto watcher = std::make_unique<AppLifecycleWatcherState>();
    // Construction counts as the first build, so the counts below start from one.
    EXPECT_EQ(watcher->buildCount(), 1);
    EXPECT_EQ(LifecycleBottomInset::instance().value(), 0);

    // What the application tells its observers when it goes to the background and comes back.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // Emitting the signals by hand runs the observers but does not alter the state the application
    // itself reports.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    processEvents();
    EXPECT_EQ(watcher->buildCount(), 1) << "the service has no answer on this build";
    EXPECT_FALSE(watcher->ignoringBatteryOptimizations());

    setSetting(QStringLiteral("showOnLockScreen"), true);
    // One changed setting gives exactly one more build, from one to two.
    EXPECT_EQ(watcher->buildCount(), 2);
    watcher.reset();
    // The inset is shared and outlives the watcher, so it must read zero once the watcher is gone.
    EXPECT_EQ(LifecycleBottomInset::instance().value(), 0);
}

} // namespace

#include "OnboardingStateTest.moc"
