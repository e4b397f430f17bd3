// SPDX-License-Identifier: GPL-3.0-or-later
// The real QML login screen on the offscreen platform, driven like a user against the fake server.
#include "LoginTestSupport.h"
#include "QmlHarness.h"
#include "services/api/applock/AppLockService.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrust.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace pm;
using namespace pm::test;

namespace {

// Loads the login screen in a real window and works it with synthetic clicks, drags and keys while
// a fake server answers. Items are found by object name and judged by their properties, and the
// results are checked in the services behind them, such as AuthState, the key store and the saved
// server list. A successful login changes AuthState, which refreshes the router, which replaces
// the login screen with the shell. What a test configures (server info, saved servers, stored
// session) has to be in place before load(), because the screen starts from it.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 900; height: 800
    required property AppRouter appRouter
    // As the root view puts them: title bar, lock gate, snackbars and alerts.
    SnackbarHost {
        anchors.fill: parent
        ShellFrame {
            anchors.fill: parent
            page: AppLockGate {
                RouterView { anchors.fill: parent; router: root.appRouter }
            }
        }
        AlertLayer {}
    }
})";

// Joins a router that follows the session to the QML window that shows it. The tests never
// navigate themselves: reaching the shell is always the effect of a sign-in.
class LoginScreenTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // Tests compare visible texts, so the language is fixed instead of following the
        // machine's.
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        appRouter = std::make_unique<router::AppRouter>(false, false, [] { return sessionEnvironment(); });
        // The router follows the session, as the root view makes it do.
        QObject::connect(&AuthState::instance(), &AuthState::changed, appRouter.get(), &router::AppRouter::refresh);
    }
    void TearDown() override
    {
        // Unloads the QML tree first, because its root item holds the router as a property and
        // bindings could still read it while it is destroyed.
        h.view().setSource(QUrl());
        appRouter.reset();
        LoginTest::TearDown();
    }
    bool load()
    {
        // `appRouter` is a required property, so it has to be passed with the load; the root item
        // is not created without it.
        const bool ok = h.loadText(kRootQml, {{QStringLiteral("appRouter"), QVariant::fromValue(appRouter.get())}});
        EXPECT_TRUE(ok) << h.errors().toStdString();
        return ok;
    }
    // Waits for the item to appear and returns null after the time limit. The failure is recorded
    // but does not stop the test, so callers that use the pointer check it first.
    QQuickItem *visible(const char *name, int ms = 10'000)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = h.findVisible(QString::fromLatin1(name))) != nullptr; }, ms);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // Looks once, without waiting. A missing item reads as an empty text, which makes the function
    // usable as a condition inside waitUntil().
    QString textOf(const char *name)
    {
        QQuickItem *item = h.findVisible(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }

    std::unique_ptr<router::AppRouter> appRouter;
    // Declared after the router, so it is destroyed before it, and the window never outlives the
    // object it shows.
    QmlHarness h;
};

TEST_F(LoginScreenTest, TypeAServerAUserAndAPasswordAndLandOnTheShell)
{
    prefs().remove(serverkeys::kServersV2); // first start: only the built-in server
    prefs().remove(serverkeys::kSelectedIndex);
    ASSERT_TRUE(load());
    ASSERT_NE(visible("loginScreen"), nullptr);
    EXPECT_NE(h.findVisible(QStringLiteral("registerButton")), nullptr);

    // The server: picker, "Add Server", address and port.
    ASSERT_NE(visible("serverCard"), nullptr);
    EXPECT_EQ(textOf("selectedServerName"), kDefaultServerHost);
    h.click(QStringLiteral("serverCard"));
    QQuickItem *add = visible("addServerButton");
    ASSERT_NE(add, nullptr);
    h.click(add);
    QQuickItem *address = visible("serverAddressField");
    ASSERT_NE(address, nullptr);
    h.typeText(address, QStringLiteral("127.0.0.1"));
    QQuickItem *port = visible("serverApiPortField");
    // 70000 lies above the limit of 65535. The error must show while typing, before anything is
    // confirmed.
    h.typeText(port, QStringLiteral("70000"));
    EXPECT_EQ(textOf("apiPortError"), QStringLiteral("Port must be an integer between 1 and 65535"));
    h.click(QStringLiteral("serverDialogConfirm")); // blocked: the dialog stays
    EXPECT_NE(h.findVisible(QStringLiteral("serverAddressField")), nullptr);
    // Emptied first, so the valid digits do not follow the rejected ones.
    port->setProperty("text", QString());
    h.typeText(port, QString::number(server->httpPort()));
    EXPECT_EQ(h.findVisible(QStringLiteral("apiPortError")), nullptr);
    h.click(QStringLiteral("serverDialogConfirm"));
    EXPECT_TRUE(waitUntil([&] { return textOf("selectedServerName") == QStringLiteral("127.0.0.1"); }, 10'000));
    EXPECT_NE(visible("probeConnected"), nullptr);
    // The built-in server and the one just added; the saved list was removed at the start.
    EXPECT_EQ(savedServerTexts().size(), 2);
    EXPECT_TRUE(waitUntil([&] { return textOf("loginTitle") == QStringLiteral("Pellmar Fake Server"); }, 10'000));
    // The sheet stays open after an add until the user taps beside it.
    // The sheet stays open under the closed dialog; the user taps beside it.
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("serverAddressField")) == nullptr; }));
    EXPECT_NE(h.findVisible(QStringLiteral("serverRow_1")), nullptr); // the added entry is a row of the sheet
    // The dialog is gone and the sheet stands open, both transitions over: a tap beside it reaches it.
    QObject *sheet = h.root()->findChild<QObject *>(QStringLiteral("serverPickerSheet"));
    ASSERT_NE(sheet, nullptr);
    QObject *dialog = sheet->findChild<QObject *>(QStringLiteral("addServerDialog"));
    ASSERT_NE(dialog, nullptr);
    // The dialog must be gone and the sheet fully slid in: `position` reaches 1.0 only at the end
    // of the transition. A tap sent earlier could land on the closing dialog instead.
    EXPECT_TRUE(waitUntil([&] {
        return !dialog->property("visible").toBool() && sheet->property("opened").toBool()
            && sheet->property("position").toDouble() == 1.0;
    }));
    ASSERT_NE(h.findVisible(QStringLiteral("addServerButton")), nullptr);
    // The root is 900 by 800 and the sheet opens at half the height, so it begins near y = 400.
    // The point (450, 100) lies above it, where a tap closes the sheet.
    QTest::mouseClick(&h.view(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 100));
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("addServerButton")) == nullptr; }));

    // The user name and the password, then "Login".
    h.typeText(visible("usernameField"), QStringLiteral("alice"));
    QQuickItem *password = visible("passwordField");
    h.typeText(password, QStringLiteral("pw-alice"));
    EXPECT_EQ(password->property("echoMode").toInt(), 2); // TextInput.Password
    QQuickItem *reveal = visible("revealPasswordButton");
    h.click(reveal);
    EXPECT_EQ(password->property("echoMode").toInt(), 0); // what the user typed may be shown
    h.click(QStringLiteral("loginButton"));

    // First contact with this server: keep its key.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("keyFingerprint")) != nullptr; }, 15'000));
    // Computed from the fake's own key, so the prompt must show the fingerprint of the server
    // really contacted.
    EXPECT_EQ(textOf("keyFingerprint"), keyFingerprint(server->publicKeyPem()));
    h.click(visible("alertButton_2")); // "Save Key"

    EXPECT_TRUE(waitUntil([&] { return appRouter->currentBranch() >= 0; }, 15'000))
        << appRouter->location().toStdString();
    EXPECT_NE(visible("mainShell"), nullptr);
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("loginScreen")) == nullptr; }));
    EXPECT_EQ(AuthState::instance().uid(), uid);
    // The store keeps the key in normalized form, so the server's text is normalized the same way
    // before comparing.
    EXPECT_EQ(RsaKeyStore::instance().getSaved(authority()), normalizePem(server->publicKeyPem()));
}

TEST_F(LoginScreenTest, PrefilledPasswordCannotBeRevealed)
{
    server->secretRoute(QStringLiteral("/auth/login"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    ASSERT_TRUE(AuthState::instance().savedPassword() == std::nullopt);
    // A legacy session that then ended on the server: its password is still saved.
    prefs().setValue(QStringLiteral("auth_uid"), uid);
    prefs().setValue(QStringLiteral("auth_username"), QStringLiteral("alice"));
    keychain->items.insert(QStringLiteral("auth_password"), QStringLiteral("pw-alice"));
    ASSERT_TRUE(awaitVoid(AuthState::instance().init(), 10'000));
    ASSERT_TRUE(load());
    QQuickItem *password = visible("passwordField");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(textOf("usernameField"), QStringLiteral("alice"));
    EXPECT_EQ(password->property("echoMode").toInt(), 2);
    QQuickItem *reveal = visible("revealPasswordButton");
    EXPECT_FALSE(reveal->isEnabled());
    // The click goes to a disabled button and must change nothing; the echo mode is read again to
    // show it.
    h.click(reveal);
    EXPECT_EQ(password->property("echoMode").toInt(), 2);

    // Typing starts a new password: only that can be shown.
    h.typeText(password, QStringLiteral("n"));
    // The first key replaces the stored password as a whole. If it were appended, the field would
    // hold "pw-alicen", and revealing it would expose the stored part.
    EXPECT_EQ(password->property("text").toString(), QStringLiteral("n"));
    EXPECT_TRUE(reveal->isEnabled());
    h.click(reveal);
    EXPECT_EQ(password->property("echoMode").toInt(), 0);
    // `displayText` is what the field draws, so this shows that the typed letter is readable and
    // not masked.
    EXPECT_EQ(password->property("displayText").toString(), QStringLiteral("n"));
}

// The picker opens at half the window and its handle drags it between 30 % and 90 %.
TEST_F(LoginScreenTest, TheServerSheetDragsBetweenThirtyAndNinetyPercent)
{
    ASSERT_TRUE(load());
    ASSERT_NE(visible("serverCard"), nullptr);
    h.click(QStringLiteral("serverCard"));
    QObject *sheet = h.root()->findChild<QObject *>(QStringLiteral("serverPickerSheet"));
    ASSERT_NE(sheet, nullptr);
    // Height and handle position count only once the sheet has stopped sliding; a drag begun
    // earlier would start from the wrong place.
    ASSERT_TRUE(
        waitUntil([&] { return sheet->property("opened").toBool() && sheet->property("position").toDouble() == 1.0; }));
    const qreal window = h.view().height();
    EXPECT_NEAR(sheet->property("height").toReal(), window * 0.5, 1);
    // Presses the middle of the handle, moves in ten steps and releases at the last point. A
    // negative `dy` goes up and makes the sheet taller. The handle is looked up anew for each drag
    // because it has moved with the sheet.
    auto drag = [&](qreal dy) {
        QQuickItem *handle = h.findVisible(QStringLiteral("serverSheetHandle"));
        ASSERT_NE(handle, nullptr);
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(&h.view(), Qt::LeftButton, Qt::NoModifier, from);
        // For a window of 800 and dy = -160 the pointer moves up 16 at a time. The tenth step is
        // already the release point, so letting go adds no movement.
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(&h.view(), from + QPoint(0, int(dy * i / 10)), 10);
        QTest::mouseRelease(&h.view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, int(dy)), 10);
        ASSERT_TRUE(h.waitFrames());
    };
    // An ASSERT inside the lambda leaves only the lambda; the wrapper makes the test itself stop.
    ASSERT_NO_FATAL_FAILURE(drag(-window * 0.2));
    // From 50 % up by 20 % gives 70 %, or 560 of 800. This free position gets a tolerance of 16,
    // while the limits below are checked to within 1.
    EXPECT_NEAR(sheet->property("height").toReal(), window * 0.7, window * 0.02);
    // 70 % plus 50 % would be 120 %, so the sheet has to stop at 90 %, or 720 of 800.
    ASSERT_NO_FATAL_FAILURE(drag(-window * 0.5));
    EXPECT_NEAR(sheet->property("height").toReal(), window * 0.9, 1) << "no higher than 90 %";
    // 90 % less 80 % would leave 10 %, far below the lower limit. At a height of 800 that limit is
    // 240, as 30 % exceeds the fixed 200; the 200 would count only in a window lower than about
    // 667.
    ASSERT_NO_FATAL_FAILURE(drag(window * 0.8));
    EXPECT_TRUE(sheet->property("opened").toBool()) << "the handle resizes, it does not close";
    EXPECT_NEAR(sheet->property("height").toReal(), std::max(200.0, window * 0.3), 1) << "no lower than 30 %";
}

TEST_F(LoginScreenTest, LockHidesSnackbarsAlertsAndSheetsUntilUnlocked)
{
    AppLockService::instance().load();
    ASSERT_TRUE(awaitVoid(AppLockService::instance().setPassword(QStringLiteral("open sesame")), 20'000));
    ASSERT_TRUE(load());
    ASSERT_NE(visible("serverCard"), nullptr);
    // Sheet, alert and snackbar are opened one after the other before the lock, so it has to cover
    // content from three different layers at once.
    h.click(QStringLiteral("serverCard"));
    ASSERT_NE(visible("addServerButton"), nullptr);
    auto alert = AlertService::instance().showInfoAlert(QStringLiteral("private notice"));
    ASSERT_NE(visible("alertCard"), nullptr);
    SnackbarService::instance().show(QStringLiteral("private message"));
    ASSERT_NE(visible("snackbar"), nullptr);

    AppLockService::instance().lockNow();
    QQuickItem *cover = visible("lock-screen");
    ASSERT_NE(cover, nullptr);
    QQuickItem *content = h.view().contentItem();
    // Sheets are drawn in the overlay of Qt Quick Controls, a separate child of the window's
    // content item. It is picked out by its class name.
    QQuickItem *overlay = nullptr;
    for (QQuickItem *child : content->childItems())
        if (QByteArray(child->metaObject()->className()).contains("Overlay"))
            overlay = child;
    ASSERT_NE(overlay, nullptr);
    // Whatever lies at the snackbar's place and at the alert's is the cover now.
    for (const char *name : {"snackbarText", "alertCard"}) {
        // The lock covers these items without hiding them, so they can still be found and their
        // place measured.
        QQuickItem *item = h.findVisible(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // Finds the topmost visible child at the point: the highest z wins, and on equal z the
        // later child, because Qt Quick paints it over the earlier one. The overlay is left out
        // here, as its hiding is checked on its own below.
        QQuickItem *top = nullptr;
        for (QQuickItem *child : content->childItems()) {
            if (child == overlay || !child->isVisible())
                continue;
            if (child->contains(child->mapFromScene(centre)) && (!top || child->z() >= top->z()))
                top = child;
        }
        EXPECT_EQ(top, cover) << name;
    }
    // Zero opacity keeps the sheet from being seen and the disabled state keeps it from taking
    // input, while the sheet itself stays open underneath.
    EXPECT_EQ(overlay->opacity(), 0.0);
    EXPECT_FALSE(overlay->isEnabled());

    QQuickItem *field = visible("masterPasswordField");
    ASSERT_NE(field, nullptr);
    h.typeText(field, QStringLiteral("open sesame"));
    h.click(QStringLiteral("unlockButton"));
    ASSERT_TRUE(waitUntil([&] { return !AppLockService::instance().locked(); }, 20'000));
    // The sheet was held, not closed.
    EXPECT_EQ(overlay->opacity(), 1.0);
    EXPECT_TRUE(overlay->isEnabled());
    // Sheet and alert come back as they were; the lock must neither close nor answer them.
    EXPECT_NE(visible("addServerButton"), nullptr);
    EXPECT_NE(visible("alertCard"), nullptr);
}

} // namespace

namespace {

TEST_F(LoginScreenTest, ProvidersWithALogoGetARoundIconButtonAndOthersTheirName)
{
    // Set before load(), so the screen already finds the external sign-in and its providers when
    // it starts.
    server->info()["external_auth_url"] = server->httpUrl().toStdString();
    // The id "Git-Hub" is written with capitals and a hyphen on purpose of the check below: it
    // must still find its logo, while the button's object name keeps the id as the server sent it.
    server->info()["external_auth_providers"] = Json::array(
        {{{"id", "Git-Hub"}, {"name", "GitHub"}}, {{"id", "corp"}, {"name", "Corp SSO"}}});
    ASSERT_TRUE(load());
    QQuickItem *github = visible("providerButton_Git-Hub");
    QQuickItem *corp = visible("providerButton_corp");
    ASSERT_NE(github, nullptr);
    ASSERT_NE(corp, nullptr);
    EXPECT_EQ(github->width(), 44);
    EXPECT_EQ(github->height(), 44);
    QQuickItem *logo = github->findChild<QQuickItem *>(QStringLiteral("providerLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->isVisible());
    // A logo item can be visible although its image did not load, so the failure flag is checked
    // as well.
    EXPECT_FALSE(logo->property("failed").toBool());
    // A provider without a logo shows its name, which needs more room than the round 44 by 44
    // button.
    EXPECT_GT(corp->width(), 44);
    EXPECT_EQ(corp->findChild<QQuickItem *>(QStringLiteral("providerLogo"))->isVisible(), false);
    // The icon button shows no name but still carries it as its text.
    EXPECT_EQ(github->property("text").toString(), QStringLiteral("GitHub"));
}

TEST_F(LoginScreenTest, ExternalSignInOpensTheChannelSheetWhoseRowsAnswerWithoutWarnings)
{
    server->info()["external_auth_url"] = server->httpUrl().toStdString();
    QStringList warnings;
    // Connected before load(), so warnings raised while the screen is being created are collected
    // too.
    QObject::connect(h.view().engine(), &QQmlEngine::warnings, [&](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            warnings.append(e.toString());
    });
    ASSERT_TRUE(load());
    QQuickItem *button = visible("externalSignInButton");
    ASSERT_NE(button, nullptr);
    h.click(button);
    QQuickItem *manual = visible("channelRow_2");
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(visible("channelRow_0"), nullptr);
    QQuickItem *picker = visible("externalAuthChannelPicker");
    ASSERT_NE(picker, nullptr);
    QObject *sheet = h.root()->findChild<QObject *>(QStringLiteral("channelPickerSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }, 5000)); // slid in
    // The whole list fits: every row lies inside the sheet, which lies inside the window.
    EXPECT_GT(picker->height(), 0);
    // The row's rectangle is moved into the picker's coordinates, and the picker's into the
    // window's, so the two checks together show that the row is within the window. The 0.5 allows
    // for fractions of a pixel.
    const QRectF rowInPicker = manual->mapRectToItem(picker, QRectF(0, 0, manual->width(), manual->height()));
    EXPECT_LE(rowInPicker.bottom(), picker->height() + 0.5);
    const QRectF pickerInWindow = picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->height()));
    EXPECT_LE(pickerInWindow.bottom(), h.view().height() + 0.5);
    h.click(manual); // the manual entry: the sheet closes with its channel
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("externalAuthChannelPicker")) == nullptr; }));
    // The closed sheet keeps the channel of the tapped row as its result; 2 matches the row's
    // object name.
    EXPECT_EQ(sheet->property("result").toInt(), 2);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(LoginScreenTest, UnreachableServerMarkSaysWhatItMeans)
{
    // A copy of the working entry in which only the port is changed to one where nothing listens,
    // so the failed probe comes from the connection alone.
    ServerEntry gone = loopbackEntry(*server, QStringLiteral("gone"));
    gone.apiPort = closedPort();
    saveServerList({gone});
    ASSERT_TRUE(load());
    QQuickItem *failed = visible("probeFailed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(textOf("probeFailedText"), QStringLiteral("Unreachable"));
    EXPECT_EQ(failed->property("hint").toString(),
              QStringLiteral("The server does not answer. Check its address and your network."));
}

TEST_F(LoginScreenTest, EscapeOnTheFirstKeyPromptDecidesNothing)
{
    ASSERT_TRUE(load());
    h.typeText(visible("usernameField"), QStringLiteral("alice"));
    h.typeText(visible("passwordField"), QStringLiteral("pw-alice"));
    h.click(QStringLiteral("loginButton"));
    ASSERT_NE(visible("keyFingerprint", 15'000), nullptr);
    // No login request may have gone out yet: the user name and password wait until the prompt is
    // settled.
    EXPECT_EQ(server->count(QStringLiteral("/auth/login")), 0); // asked before the password is sealed
    ASSERT_NE(visible("alertButton_2"), nullptr);
    // Escape as soon as the alert takes keys (it may still be opening on a loaded machine).
    EXPECT_TRUE(waitUntil(
        [&] {
            // Escape is sent again on each pass, but only while the prompt is still visible, so no
            // further key reaches the screen behind it.
            if (h.findVisible(QStringLiteral("keyFingerprint")))
                h.keyClick(Qt::Key_Escape);
            return h.findVisible(QStringLiteral("keyFingerprint")) == nullptr;
        },
        10'000));
    // Leaving the prompt does not cancel the login; it goes on with the key of this session and
    // reaches the shell.
    EXPECT_TRUE(waitUntil([&] { return appRouter->currentBranch() >= 0; }, 15'000))
        << appRouter->location().toStdString();
    EXPECT_EQ(AuthState::instance().uid(), uid);
    // Neither a saved key nor a dismissal is stored, so nothing on record answers the question for
    // a later login.
    EXPECT_FALSE(RsaKeyStore::instance().getSaved(authority()).has_value());
    EXPECT_FALSE(RsaKeyStore::instance().isDismissed(authority()).has_value());
}

} // namespace
