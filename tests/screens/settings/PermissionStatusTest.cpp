// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/permissions/PermissionStatusState.h"

#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "TestLog.h"
#include "services/l10n/ScopedLanguage.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QSignalSpy>

#include <stdexcept>

using namespace pm;
using namespace pm::test;

namespace {

using S = PmPermissionStatus;
using K = PmPermissionKind;

// Drives PermissionStatusState and the PermissionStatusPage card against PermissionService, mostly
// with a scripted backend in place of the platform. The fixture's fields are shared both ways: a
// test sets `statuses` and `released`, the backend's coroutines read them and record what was
// asked in `requested`, `queries` and `settingsOpened`. A test that needs the scripted platform
// calls usePlatform() before it builds the page or loads the QML, then waits for the first load,
// taps, and compares the counters. Since the work runs in coroutines, results are looked at after
// waitUntil or processEvents.
class PermissionStatusTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first; the language is fixed afterwards because the tests
        // compare English status texts such as "Not granted".
        AppTest::SetUp();
        ScopedLanguage::set("en");
    }
    void TearDown() override
    {
        // The service outlives the fixture and the functions set by usePlatform() hold `this`. An
        // empty backend takes their place before the fixture goes, or a later query would write to
        // a destroyed object.
        PermissionService::instance().setBackend({});
        AppTest::TearDown();
    }
    // A platform that answers from `statuses` and holds each request until `released`.
    void usePlatform()
    {
        // The three functions are, in order: read a status, ask for a permission, open the system
        // settings. What a lambda coroutine captures lives in the lambda and not in the
        // coroutine's frame, so the lambda must outlive a request that is still waiting.
        PermissionService::instance().setBackend({[this](K kind) -> QCoro::Task<S> {
                                                      ++queries;
                                                      // A kind the test leaves out of `statuses` reads as
                                                      // unknown; with only the camera listed, the other
                                                      // three rows are unknown.
                                                      co_return statuses.value(kind, S::unknown);
                                                  },
                                                  [this](K kind) -> QCoro::Task<S> {
                                                      // Recorded before the first wait, so a test can see
                                                      // that a request has begun while it is still held.
                                                      requested.append(kind);
                                                      // Each sleep gives control back to the event loop,
                                                      // which lets a test look at the page in the middle
                                                      // of a request. The loop ends only once the test
                                                      // sets `released`.
                                                      while (!released)
                                                          co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                                                      // The answer is granted but `statuses` is left as it
                                                      // was, so a test that expects the row to change must
                                                      // edit `statuses` itself before the reload.
                                                      co_return S::granted;
                                                  },
                                                  [this]() -> QCoro::Task<bool> {
                                                      ++settingsOpened;
                                                      co_return true;
                                                  }});
    }
    // Uses the kind's numeric value as the row number, which holds only while the model lists the
    // kinds in the order of the enum.
    static QVariantMap row(PermissionStatusState &page, K kind) { return page.rows()->get(int(kind)); }

    QMap<K, S> statuses;
    QList<K> requested;
    // Goes up by one for each kind read, so a full reload of the four rows adds 4.
    int queries = 0;
    int settingsOpened = 0;
    // Once true it stays true for the rest of the test, and later requests are then answered
    // without waiting.
    bool released = false;
};

} // namespace

// No backend is set here, so the answers are the desktop's own.
TEST_F(PermissionStatusTest, OnTheDesktopEveryKindIsNotSupportedAndATapAsksOnceThenReloads)
{
    PermissionStatusState page;
    // Stays attached for the rest of the test: a model change that breaks the rules of
    // QAbstractItemModel, during a reload for instance, ends the run at once.
    QAbstractItemModelTester tester(page.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    ASSERT_EQ(page.rows()->rowCount(), 4);
    const K order[] = {K::notification, K::batteryOptimization, K::camera, K::microphone};
    // Pins the order of the rows too, on which row() and the permissionRow_N names used further
    // down depend.
    for (int i = 0; i < 4; ++i) {
        const QVariantMap r = page.rows()->get(i);
        EXPECT_EQ(r.value("kind").toInt(), int(order[i]));
        EXPECT_EQ(r.value("statusText").toString(), QStringLiteral("Not supported on this platform"));
        EXPECT_FALSE(r.value("granted").toBool());
        EXPECT_FALSE(r.value("blocked").toBool());
    }
    EXPECT_EQ(page.texts().value("title").toString(), QStringLiteral("Permission status"));

    QSignalSpy battery(&page, &PermissionStatusState::batteryPromptRequested);
    // Battery optimization has a prompt of its own: the tap emits a signal for the owner of the
    // page to act on, even when the status is "Not supported".
    page.onKindTap(int(K::batteryOptimization));
    EXPECT_EQ(battery.count(), 1);
    page.onKindTap(int(K::camera));
    // Lets the request and the reload behind it finish; the row must then read the same as before
    // the tap.
    processEvents();
    EXPECT_EQ(page.requestingKind(), -1) << "the desktop answers at once";
    EXPECT_EQ(row(page, K::camera).value("statusText").toString(), QStringLiteral("Not supported on this platform"));
}

TEST_F(PermissionStatusTest, OneRequestAtATimeGrantedIgnoresTapsAndBlockedOpensTheSystemSettings)
{
    // One kind for each way a tap can go: denied is asked for, granted does nothing, and
    // permanentlyDenied and restricted both count as blocked.
    statuses = {{K::notification, S::denied},
                {K::batteryOptimization, S::granted},
                {K::camera, S::permanentlyDenied},
                {K::microphone, S::restricted}};
    usePlatform();
    PermissionStatusState page;
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    EXPECT_TRUE(row(page, K::camera).value("blocked").toBool());
    EXPECT_TRUE(row(page, K::microphone).value("blocked").toBool());
    EXPECT_EQ(row(page, K::notification).value("statusText").toString(), QStringLiteral("Not granted"));

    QSignalSpy battery(&page, &PermissionStatusState::batteryPromptRequested);
    page.onKindTap(int(K::batteryOptimization)); // granted: nothing
    EXPECT_EQ(battery.count(), 0);
    // A blocked kind is not asked for again; its tap opens the system settings, hence one opening
    // and an empty `requested`.
    page.onKindTap(int(K::camera));
    processEvents();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_TRUE(requested.isEmpty());

    page.onKindTap(int(K::notification));
    // Checked before events are processed: the tap itself marks the row, which is what lets the
    // next taps be turned away.
    EXPECT_EQ(page.requestingKind(), int(K::notification));
    EXPECT_TRUE(row(page, K::notification).value("requesting").toBool());
    page.onKindTap(int(K::microphone)); // ignored while one runs
    page.onKindTap(int(K::notification));
    processEvents();
    EXPECT_EQ(requested, QList<K>{K::notification});
    // The microphone is restricted, so had its tap been taken it would have opened the settings
    // and made this 2.
    EXPECT_EQ(settingsOpened, 1);

    // Changed while the request is still held, because the row is filled by the reload that
    // follows it, and that reads `statuses` again.
    statuses[K::notification] = S::granted;
    const int before = queries;
    released = true;
    // One query for each of the four kinds shows that the whole list was read again, not just the
    // tapped row.
    ASSERT_TRUE(waitUntil([&] { return queries == before + 4; }));
    // The count rises when a query starts, so the remaining steps of the reload get a turn before
    // the rows are read.
    processEvents();
    EXPECT_EQ(page.requestingKind(), -1);
    EXPECT_TRUE(row(page, K::notification).value("granted").toBool());
    EXPECT_EQ(row(page, K::notification).value("statusText").toString(), QStringLiteral("Granted"));
}

TEST_F(PermissionStatusTest, FailuresCountAsUnknownAndNeverLeaveTheCardStuck)
{
    // Each of the three functions fails with an exception, to show that the service or the page
    // takes it in and does not let it out.
    PermissionService::instance().setBackend({[](K) -> QCoro::Task<S> {
                                                  throw std::runtime_error("no service");
                                                  // Never reached, but a co_return is what makes the
                                                  // lambda a coroutine. The exception is then kept in
                                                  // the task and comes out where it is awaited;
                                                  // without this line it would leave the call itself.
                                                  co_return S::granted;
                                              },
                                              [](K) -> QCoro::Task<S> {
                                                  throw std::runtime_error("no dialog");
                                                  co_return S::granted;
                                              },
                                              []() -> QCoro::Task<bool> {
                                                  throw std::runtime_error("no settings app");
                                                  co_return true;
                                              }});
    PermissionStatusState page;
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    EXPECT_EQ(row(page, K::notification).value("statusText").toString(), QStringLiteral("Unknown"));
    // The microphone reads as unknown here, which is not blocked, so the tap goes to the failing
    // request; its failure has to set requestingKind back to -1.
    page.onKindTap(int(K::microphone));
    ASSERT_TRUE(waitUntil([&] { return page.requestingKind() == -1; }));
    page.onKindTap(int(K::camera)); // taps still work
    ASSERT_TRUE(waitUntil([&] { return page.requestingKind() == -1; }));
    // A task that gives no value counts as true and fails the check, so this passes only when the
    // call finished and answered false.
    EXPECT_FALSE(awaitTask(PermissionService::instance().openAppSettings()).value_or(true));
    EXPECT_GE(countLoggedStartingWith(LogLevel::Error, QStringLiteral("Failed to open app settings")), 1);
}

TEST_F(PermissionStatusTest, ComingBackToTheForegroundReloadsWithoutTheSpinner)
{
    statuses = {{K::camera, S::denied}};
    usePlatform();
    PermissionStatusState page;
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    statuses[K::camera] = S::granted; // granted meanwhile in the system settings
    const int before = queries;
    // Emitted by hand, since the test's own window does not change state. The inactive step comes
    // first because the page reloads only on a change to active.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // The rows already shown stay in place during this reload; `loading` belongs to the first one.
    EXPECT_FALSE(page.loading());
    ASSERT_TRUE(waitUntil([&] { return queries == before + 4; }));
    processEvents();
    EXPECT_TRUE(row(page, K::camera).value("granted").toBool());
    // The state is active already, so the count has to stay at four above `before`.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); // no change of state: no reload
    processEvents();
    EXPECT_EQ(queries, before + 4);
}

TEST_F(PermissionStatusTest, TheCardColoursEachStatusAndShowsTheSpinnerOnTheTappedRow)
{
    // Two rows are denied so that one of them, the microphone, can be both the row to compare
    // against and the row to tap.
    statuses = {{K::notification, S::granted},
                {K::batteryOptimization, S::denied},
                {K::camera, S::restricted},
                {K::microphone, S::denied}};
    usePlatform();
    QmlHarness harness;
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope { width: 500; height: 700; PermissionStatusPage { objectName: "card"; width: 480 } }
)")) << harness.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return harness.findVisible(QStringLiteral("permissionRow_3")); }));
    // The parts have the same object names in each row, so the row is found first and the part is
    // looked for inside it.
    const auto part = [&](K kind, const char *name) {
        return findItem(harness.find(QStringLiteral("permissionRow_%1").arg(int(kind))), QString::fromLatin1(name));
    };
    const auto colour = [&](K kind) { return part(kind, "permissionRowStatus")->property("color").value<QColor>(); };
    EXPECT_FALSE(part(K::notification, "permissionRowIcon")->isVisible()) << "granted: no icon";
    EXPECT_TRUE(part(K::camera, "permissionRowIcon")->isVisible());
    // The denied row is the reference: granted and restricted must each differ from it in colour.
    EXPECT_NE(colour(K::notification), colour(K::microphone));
    EXPECT_NE(colour(K::camera), colour(K::microphone));
    // The icons are drawn as text, so comparing the text tells a restricted row's icon from a
    // denied one's.
    EXPECT_NE(part(K::camera, "permissionRowIcon")->property("text"),
              part(K::microphone, "permissionRowIcon")->property("text"));

    harness.click(QStringLiteral("permissionRow_3"));
    // The request is held by `released`, so the spinner stays up for the checks that follow and
    // the status text gives way to it.
    ASSERT_TRUE(waitUntil([&] { return part(K::microphone, "permissionRowSpinner")->isVisible(); }));
    EXPECT_FALSE(part(K::microphone, "permissionRowStatus")->isVisible());
    EXPECT_EQ(requested, QList<K>{K::microphone});
    // Lets the held request end; the status text coming back shows that the row is out of its
    // requesting state.
    released = true;
    ASSERT_TRUE(waitUntil([&] { return part(K::microphone, "permissionRowStatus")->isVisible(); }));
}

TEST_F(PermissionStatusTest, TheBatteryPromptIsPushedAndItsClosingReloadsTheStatuses)
{
    statuses = {{K::batteryOptimization, S::denied}};
    usePlatform();
    QmlHarness harness;
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 500; height: 700
    // Stands in for the app's router: only what the card uses of it.
    QtObject {
        id: fakeRouter
        objectName: "router"
        property string screen: "AppSettingsScreen"
        property var pushed: []
        signal locationChanged()
        function push(location) { pushed = pushed.concat([location]); screen = "BatteryOptimizationPrompt"; locationChanged() }
        function close() { screen = "AppSettingsScreen"; locationChanged() }
    }
    PermissionStatusPage { width: 480; router: fakeRouter }
}
)")) << harness.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return harness.findVisible(QStringLiteral("permissionRow_1")); }));
    // The fake router is a plain QObject and not a visual item, so it is looked up among the
    // object children by its name.
    QObject *router = harness.root()->findChild<QObject *>(QStringLiteral("router"));
    ASSERT_NE(router, nullptr);
    harness.click(QStringLiteral("permissionRow_1"));
    EXPECT_EQ(router->property("pushed").toStringList(), QStringList{QStringLiteral("/permissions/battery")});
    const int before = queries;
    processEvents();
    // Pushing the prompt emits locationChanged too. The card must tell by `screen` that the
    // settings page is not the one in front, and wait.
    EXPECT_EQ(queries, before) << "nothing is read while the prompt is open";
    // close() puts `screen` back before it emits the signal, so the card already sees
    // AppSettingsScreen when it is told, and reads the four statuses.
    QMetaObject::invokeMethod(router, "close");
    ASSERT_TRUE(waitUntil([&] { return queries == before + 4; }));
}
