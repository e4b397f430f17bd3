// SPDX-License-Identifier: GPL-3.0-or-later
// The real root view over a scripted session: the order in which it really runs its steps, the
// backdrop of a background image, and the session overlay and alerts in the app's theme.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "ScriptedSession.h"
#include "TestApp.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/root/ClientAppState.h"
#include "shell/theme/AppFonts.h"
#include "shell/theme/AppTheme.h"

#include <QImage>
#include <QQuickItem>
#include <QTest>

using namespace pm;
using namespace pm::root;

// Runs the real root view with its state and the alert service, and looks up items by object name
// to see what the user would see. A test sets the session fields first and then calls mount(),
// which builds the state, connects its alert signal and loads the view. From there the test clock
// drives the scripted restore, while waitUntil() covers changes that the view makes a little
// later. Settings are loaded before the test body runs, and the teardown takes the view down
// before the state it shows.
class RootViewTest : public test::AppTest {
protected:
    test::ScriptedSession session;
    test::RecordingServices services;
    std::unique_ptr<ClientAppState> state;
    std::unique_ptr<test::QmlHarness> h;

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    }
    void TearDown() override
    {
        // The view holds a plain pointer to the state, so it goes first. Both must be gone before
        // the base class tears down the application's test environment.
        h.reset();
        state.reset();
        AppTest::TearDown();
    }
    /// Mounts the view the way the start-up does, alerts wired to the alert service.
    void mount(ClientAppFacts facts)
    {
        state = std::make_unique<ClientAppState>(facts, &session, &services,
                                                 ClientAppState::Sources{{}, [] { return true; }});
        // Connected before the view is loaded, because the alert can be requested as early as the
        // first frame and a signal with no receiver is lost.
        QObject::connect(state.get(), &ClientAppState::infoAlertRequested, state.get(), [](const QString &text) {
            // The inner lambda is a coroutine that captures nothing and takes the message by
            // value. The parameter is copied into the coroutine's frame and survives the wait,
            // while captures would die with the temporary lambda and the outer reference with the
            // signal call.
            [](QString message) -> QCoro::Task<void> {
                const QVariant v = co_await AlertService::instance().showInfoAlert(message);
                Q_UNUSED(v);
            }(text);
        });
        h = std::make_unique<test::QmlHarness>();
        // A failed ASSERT leaves only mount(), not the test that called it, which is why the tests
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(h->loadUrl(QUrl(QStringLiteral("qrc:/Pellmar/shell/root/RootView.qml")),
                               {{QStringLiteral("appState"), QVariant::fromValue(state.get())}}))
            << h->errors().toStdString();
    }
    // Returns null for an item that is hidden as well as for one that does not exist.
    QQuickItem *visible(const char *name) const { return h->findVisible(QString::fromLatin1(name)); }
    // Empty while no alert message is visible, so a wait for a certain text covers both the
    // appearance of the alert and its wording.
    QString alertText() const
    {
        QQuickItem *m = visible("alertPlainMessage");
        return m ? m->property("text").toString() : QString();
    }
};

TEST_F(RootViewTest, RepairedAlertWaitsUntilTheFailureCardIsLeft)
{
    session.restoreSucceeds = false;
    ASSERT_NO_FATAL_FAILURE(mount({false, true, true, true}));
    ASSERT_TRUE(test::waitUntil([&] { return visible("sessionRestoringCard") != nullptr; }));
    // Lets queued work run first, so that an alert already on its way would be counted.
    processEvents();
    EXPECT_EQ(AlertService::instance().openCount(), 0) << "the alert came over the restoring panel";
    advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return visible("sessionFailedCard") != nullptr; }));
    processEvents();
    EXPECT_EQ(AlertService::instance().openCount(), 0) << "the alert came over the failure card";

    h->click(visible("sessionOverlayOk"));
    EXPECT_TRUE(test::waitUntil([&] { return visible("sessionOverlay") == nullptr; }));
    // The alert follows the click through a signal and a coroutine, so its text is waited for, not
    // read at once.
    EXPECT_TRUE(test::waitUntil(
        [&] { return alertText() == QStringLiteral("Local settings seem corrupted and have been reset."); }));
    EXPECT_EQ(state->router()->location(), QStringLiteral("/login"));
}

TEST_F(RootViewTest, RepairedAlertShowsAtOnceWithoutASavedSession)
{
    // Nothing is restored, so there is no panel to wait for: the same alert comes without a click
    // or a step of the clock.
    session.savedUser = false;
    ASSERT_NO_FATAL_FAILURE(mount({false, false, false, true}));
    EXPECT_TRUE(test::waitUntil(
        [&] { return alertText() == QStringLiteral("Local settings seem corrupted and have been reset."); }));
}

TEST_F(RootViewTest, MountsOneLifecycleWatcherAboveThePages)
{
    session.savedUser = false;
    ASSERT_NO_FATAL_FAILURE(mount({false, false, false, false}));
    QQuickItem *watcher = h->find(QStringLiteral("appLifecycleWatcher"));
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(h->root()->isAncestorOf(watcher));
    // With no size of its own the watcher takes no room from the pages.
    EXPECT_EQ(watcher->width(), 0);
    EXPECT_EQ(watcher->height(), 0);
}

TEST_F(RootViewTest, BackgroundImageIsPaintedBehindTheTransparentShell)
{
    session.savedUser = false;
    session.isSignedIn = true;
    ASSERT_NO_FATAL_FAILURE(mount({false, true, false, false}));
    h->view().resize(800, 700);
    ASSERT_TRUE(test::waitUntil([&] { return visible("mainShell") != nullptr; }));
    // The state before the setting changes: no backdrop, and the shell paints its own background.
    // Both are reversed at the end.
    EXPECT_EQ(visible("appBackdrop"), nullptr);
    EXPECT_NE(visible("shellBackground"), nullptr);

    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = homePath() + QStringLiteral("/wallpaper.png");
    ASSERT_TRUE(picture.save(path));
    // Set while the view is already up, so the test also shows that the backdrop follows the
    // setting without a new mount.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("backgroundImagePath"), path)));
    processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return visible("appBackdrop") != nullptr; }));
    QQuickItem *image = visible("appBackdropImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->property("source").toUrl(), QUrl::fromLocalFile(path));
    EXPECT_TRUE(test::waitUntil([&] { return image->property("status").toInt() == 1; })); // Image.Ready
    // The window is 800 wide and the picture 64, so a width above 700 means that the picture is
    // stretched to the window and not drawn at its own size.
    EXPECT_GT(image->width(), 700);
    EXPECT_EQ(visible("shellBackground"), nullptr);
    EXPECT_NE(visible("railBackground"), nullptr);
}

// Every text of the failure card and of an alert is in the app's font, no button in capitals.
TEST_F(RootViewTest, SessionOverlayAndAlertsUseTheAppFont)
{
    session.restoreSucceeds = false;
    ASSERT_NO_FATAL_FAILURE(mount({false, true, true, false}));
    advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return visible("sessionOverlayRetry") != nullptr; }));
    // Opened over the failure card, which stays visible, so the loop below can examine both in one
    // pass.
    auto alert = AlertService::instance().showErrorAlert(QStringLiteral("Upload failed"), QStringLiteral("Error"));
    ASSERT_TRUE(test::waitUntil([&] { return visible("alertPanel") != nullptr; }));

    const QString family = AppTheme::instance().fontFamily();
    ASSERT_FALSE(family.isEmpty());
    for (const char *name : {"sessionFailedCard", "alertPanel"}) {
        QQuickItem *top = visible(name);
        ASSERT_NE(top, nullptr) << name;
        int texts = 0;
        // A std::function, because the lambda has to call itself for the children.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // The types are matched by class name, as Qt Quick has no public C++ headers for its
            // text items.
            if (item->isVisible() && (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))) {
                const QFont font = item->property("font").value<QFont>();
                const QString text = item->property("text").toString();
                // Icons are drawn as text in a font of their own, so they are neither checked nor
                // counted.
                if (font.family() != QLatin1String(pm::fonts::kIconFamily)) {
                    ++texts;
                    EXPECT_EQ(font.family(), family) << name << ": " << text.toStdString();
                    EXPECT_NE(font.capitalization(), QFont::AllUppercase) << name << ": " << text.toStdString();
                }
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(top);
        // Guards against a walk that finds no text and would pass without having checked anything.
        EXPECT_GE(texts, 3) << name; // title, message, a button
    }
    // The alert dims the title bar strip too.
    QQuickItem *strip = visible("alertTitleBarScrim");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->height(), AlertService::kTopInset);
}
