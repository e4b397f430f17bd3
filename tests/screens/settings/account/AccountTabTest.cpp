// SPDX-License-Identifier: GPL-3.0-or-later
// The account tab: the role chip and the badge as tables, the "Help & feedback" counter and its
// re-read after the ticket list, the inline signature card's save and cancel, and the logout
// question, on screen against the fake server's profile calls.
#include "../../auth/LoginTestSupport.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/settings/account/AccountTabState.h"
#include "services/api/session/PasswordLogin.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"

#include <QTest>

using namespace pm;
using namespace pm::test;

namespace {

// Plain table checks with no fixture, so neither a server nor a sign-in is needed. The role text
// is trimmed and lower-cased before it is matched: " Root " gives the chip "root", and an empty
// value counts as "user". A role without a look of its own keeps its name but borrows the user
// look, as "moderator" does.
TEST(AccountTabTables, RoleChipAdminEntryAndBadge)
{
    struct Case {
        const char *stat;
        const char *text;
        const char *look;
        bool admin;
    };
    for (const Case &c : {Case{" Root ", "root", "root", true}, Case{"", "user", "user", false},
                          Case{"banned", "banned", "banned", false}, Case{"ADMIN", "admin", "admin", true},
                          Case{"moderator", "moderator", "user", false}}) {
        const RoleChip chip = roleChipOf(QString::fromLatin1(c.stat));
        EXPECT_EQ(chip.text, QLatin1String(c.text)) << c.stat;
        EXPECT_EQ(chip.look, QLatin1String(c.look)) << c.stat;
        UserProfile p;
        p.stat = QString::fromLatin1(c.stat);
        // The admin answer comes from the profile rather than from the chip, so both have to trim
        // and fold case alike. If one of them stopped, " Root " or "ADMIN" would show an admin
        // chip without admin rights, or the reverse.
        EXPECT_EQ(p.isAdminRole(), c.admin) << c.stat;
    }
    // Zero gives an empty text, which means no badge. 99 is the last count shown exactly; from 100
    // on the text stays "99+".
    EXPECT_EQ(badgeTextOf(0), QString());
    EXPECT_EQ(badgeTextOf(1), QStringLiteral("1"));
    EXPECT_EQ(badgeTextOf(99), QStringLiteral("99"));
    EXPECT_EQ(badgeTextOf(100), QStringLiteral("99+"));
}

// Signs alice in before each test, so the tab starts with a loaded profile. The ticket count is
// replaced by two fields the tests set and read directly.
class AccountTabTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        const auto outcome = awaitTask(
            passwordLogin(selectedBaseUrl(), QStringLiteral("alice"), QStringLiteral("pw-alice")), 15'000);
        // Two layers are checked: the outer value is missing when the login did not end in time,
        // and the inner one must be empty, because a held value there means the login failed.
        ASSERT_TRUE(outcome.has_value() && !*outcome);
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
        ASSERT_TRUE(AuthState::instance().profile().has_value());
    }
    // Live ports except for the ticket count, so profile calls still reach the fake server. The
    // lambda keeps a pointer to the fixture, so a tab built from these ports must not outlive the
    // test.
    AccountTabPorts ports()
    {
        AccountTabPorts p = AccountTabPorts::live();
        // The value is read when the port is called, not when it is built, so a test can change
        // unread between two loads. The body never suspends, so the captured pointer is not used
        // after the call returns.
        p.ticketUnread = [this](qint64, QString) -> QCoro::Task<int> {
            ++ticketReads;
            co_return unread;
        };
        return p;
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    int unread = 0;
    int ticketReads = 0;
};

TEST_F(AccountTabTest, TheHelpCounterAndTheSignatureSave)
{
    AccountTabState tab(ports());
    ASSERT_TRUE(tab.hasProfile());
    EXPECT_EQ(tab.profileMap().value("roleText").toString(), QStringLiteral("user"));
    EXPECT_FALSE(tab.admin());
    // A first load with zero unread leaves the subtitle empty. Setting unread alone changes
    // nothing on the tab; the second load is what brings in the 3.
    ASSERT_TRUE(awaitVoid(tab.loadTicketUnread()));
    EXPECT_EQ(tab.helpSubtitle(), QString());
    unread = 3;
    ASSERT_TRUE(awaitVoid(tab.loadTicketUnread()));
    EXPECT_EQ(tab.helpSubtitle(), QStringLiteral("3 unread replies"));

    // The text goes as typed, blanks and all; an empty one clears the signature.
    for (const QString &sign : {QStringLiteral("  hello  "), QString()}) {
        // The order of the two passes matters: the first stores a visible text, so the second has
        // something to clear.
        ASSERT_TRUE(awaitVoid(tab.runSaveSignature(sign), 15'000));
        EXPECT_EQ(tab.profileMap().value("sign").toString(), sign);
        // Requests pile up over both passes, so the last one belongs to the save just made.
        const QList<fake::LoggedRequest> calls = server->requestsTo(QStringLiteral("/auth/change_sign"));
        ASSERT_FALSE(calls.isEmpty());
        // The missing-field default is a JSON null, which differs from an empty string. The second
        // pass therefore proves that clearing sends new_sign as "" and does not leave the field
        // out.
        EXPECT_EQ(calls.last().inner->value("new_sign", Json()), Json(sign.toStdString()));
    }
    // Refused: the snackbar, and the signature stays.
    ASSERT_TRUE(awaitVoid(tab.runSaveSignature(QStringLiteral("kept")), 15'000));
    // Refusals are switched on after "kept" has been saved, so there is a known signature that
    // must survive the failed call.
    server->state().table(QStringLiteral("profile_refusals")) = Json{{"/auth/change_sign", true}};
    ASSERT_TRUE(awaitVoid(tab.runSaveSignature(QStringLiteral("refused")), 15'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to save some changes"));
    EXPECT_EQ(tab.profileMap().value("sign").toString(), QStringLiteral("kept"));
}

TEST_F(AccountTabTest, AnOlderProfileRefreshThatEndsLastDoesNotReplaceANewerOne)
{
    // The tab's start refresh is slow; the refresh after a save is quick and brings the new sign.
    int calls = 0;
    server->secretRoute(QStringLiteral("/auth/query_self"), [&calls, this](const fake::SecretCall &) {
        // The count is raised as it is compared: the first call sees 0 and is marked first, and
        // calls is then 1, the value the test waits for below.
        const bool first = calls++ == 0;
        fake::SecretReply reply = fake::SecretReply::json(
            Json{{"uid", uid}, {"username", "alice"}, {"stat", "user"}, {"personal_sign", first ? "stale" : "fresh"}});
        // Each reply's content is fixed when its request arrives, and the delay holds back the
        // first one. The stale answer therefore reaches the client after the fresh one.
        reply.delayMs = first ? 1500 : 0;
        return reply;
    });
    // The task starts running at once and is kept unawaited, so that a second refresh can overtake
    // it.
    QCoro::Task<void> older = AuthState::instance().refreshProfile();
    // The second refresh must not start until the server has seen the first. Otherwise the two
    // could arrive in the other order and the newer one would get the stale reply.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }, 10'000));
    ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 10'000));
    EXPECT_EQ(AuthState::instance().profile()->personalSign, QStringLiteral("fresh"));
    // Waiting for the slow refresh to end is what gives the check below its meaning; the check
    // above would pass even if the older answer later replaced the newer one.
    ASSERT_TRUE(awaitVoid(std::move(older), 10'000));
    EXPECT_EQ(AuthState::instance().profile()->personalSign, QStringLiteral("fresh"));
}

TEST_F(AccountTabTest, BackFromTheTicketListReadsTheCountAgain)
{
    // The environment reports a complete session whatever AuthState holds, so the routing here
    // depends on fixed values.
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    });
    router.go(QStringLiteral("/account"));
    AccountTabState tab(ports());
    tab.setRouter(&router);
    tab.openHelpAndFeedback();
    EXPECT_EQ(router.location(), QStringLiteral("/tickets"));
    // The baseline is taken after the list has been opened, so a read made on the way there does
    // not count as the read on return.
    const int reads = ticketReads;
    unread = 2;
    ASSERT_TRUE(router.pop());
    // No load is called here: the new count can arrive only because the tab itself noticed the
    // return from the list.
    ASSERT_TRUE(waitUntil([&] { return tab.ticketUnread() == 2; }));
    EXPECT_EQ(ticketReads, reads + 1);
    // Only the return from the ticket list reads again.
    router.push(QStringLiteral("/settings"));
    router.pop();
    // Gives a wrongly started read the chance to run before the counter is compared.
    processEvents();
    EXPECT_EQ(ticketReads, reads + 1);
}

/// The tab on screen.
class AccountTabScreenTest : public AccountTabTest {
protected:
    // The sign-in of the base fixture comes first, so the tab is created with a profile already
    // there. The alert layer is part of the scene because the logout question is answered through
    // its buttons.
    void SetUp() override
    {
        AccountTabTest::SetUp();
        ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 700; height: 900
    AccountTab { objectName: "tab"; anchors.fill: parent }
    AlertLayer { }
}
)")) << harness.errors().toStdString();
        ASSERT_TRUE(waitUntil([&] { return item("accountLogout") != nullptr; }, 10'000));
    }
    void TearDown() override
    {
        // Unloads the scene before the base fixture cleans up, so no binding of the tab reacts to
        // state that is being taken down.
        harness.view().setSource(QUrl());
        AccountTabTest::TearDown();
    }
    // Gives null for an item that is absent or hidden, which lets the tests check that something
    // is not shown.
    QQuickItem *item(const char *name) { return harness.findVisible(QString::fromLatin1(name)); }
    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *found = nullptr;
        // The predicate stores what it finds, so the item is looked up anew on each try. A
        // time-out records a failure and returns null; the fatal form of the check cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return (found = harness.findVisible(name)) != nullptr; }, 10'000))
            << name.toStdString();
        return found;
    }
    QmlHarness harness{QmlHarness::Animations::Off};
};

TEST_F(AccountTabScreenTest, TheSignatureCardEditsCancelsAndSavesAndLogoutAsksFirst)
{
    EXPECT_EQ(item("accountAdmin"), nullptr) << "no Admin entry for a user";
    EXPECT_EQ(item("accountSignedOut"), nullptr);
    // No master password: Lock Now says how to set one. The entry is further down the page.
    QQuickItem *lockNow = item("accountLockNow");
    QQuickItem *page = lockNow->parentItem();
    // Climbs from the row to the Flickable around it, which is the item whose contentY scrolls the
    // page.
    while (page && !page->inherits("QQuickFlickable"))
        page = page->parentItem();
    ASSERT_NE(page, nullptr);
    // The row's position is mapped into the content item, so it does not depend on the present
    // scroll offset. A row 1200 down the content sets contentY to 1200, which brings it to the top
    // edge.
    page->setProperty("contentY",
                      lockNow->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF()).y());
    ASSERT_TRUE(harness.waitFrames());
    harness.click(lockNow);
    EXPECT_TRUE(waitUntil([&] { return snackbar().startsWith(QLatin1String("No app lock is set.")); }));
    page->setProperty("contentY", 0);
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_EQ(item("signatureText")->property("text").toString(), QStringLiteral("Create Signature"));

    // Edit, then Cancel: the input is back to the saved signature.
    harness.click(item("signatureText"));
    QQuickItem *input = waitFor(QStringLiteral("signatureInput"));
    input->setProperty("text", QStringLiteral("draft"));
    ASSERT_TRUE(harness.waitFrames()); // the editor laid out before its buttons are pressed
    harness.click(item("signatureCancel"));
    EXPECT_EQ(input->property("text").toString(), QString());
    ASSERT_TRUE(waitFor(QStringLiteral("signatureText")));

    ASSERT_TRUE(harness.waitFrames());
    harness.click(item("signatureText"));
    waitFor(QStringLiteral("signatureInput"))->setProperty("text", QStringLiteral("On the road"));
    ASSERT_TRUE(harness.waitFrames());
    harness.click(item("signatureSave"));
    // The text item is hidden while the editor is open, so the null test comes first. On failure
    // the output shows whether the call was sent and what the profile holds, which separates a
    // failed save from a stale card.
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *t = item("signatureText");
            return t && t->property("text").toString() == QStringLiteral("On the road");
        },
        15'000))
        << "sign calls: " << server->requestsTo(QStringLiteral("/auth/change_sign")).size() << ", profile sign: "
        << AuthState::instance().profile()->personalSign.value_or(QStringLiteral("(none)")).toStdString();

    // Logout: a tap outside does nothing, Cancel keeps the session.
    QQuickItem *scroller = item("accountSignedIn");
    // Content height less the visible height is the furthest scroll position: 1600 of content in a
    // view 900 high gives 700.
    scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
    processEvents();
    harness.click(item("accountLogout"));
    ASSERT_TRUE(waitFor(QStringLiteral("alertButton_1")));
    // The point lies near the lower left corner of the 700 by 900 scene, away from the dialog.
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, QPoint(5, 890));
    processEvents();
    EXPECT_EQ(AlertService::instance().openCount(), 1);
    harness.click(waitFor(QStringLiteral("alertButton_0")));
    ASSERT_TRUE(waitUntil([] { return AlertService::instance().openCount() == 0; }));
    EXPECT_TRUE(AuthState::instance().signedIn());
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    });
    router.go(QStringLiteral("/account"));
    // The router is handed over just before the confirmed logout, so its location can show where
    // the tab leads afterwards. Button 0 was Cancel; button 1 confirms.
    harness.find(QStringLiteral("tab"))->setProperty("router", QVariant::fromValue(&router));
    harness.click(item("accountLogout"));
    harness.click(waitFor(QStringLiteral("alertButton_1")));
    ASSERT_TRUE(waitUntil([] { return !AuthState::instance().signedIn(); }, 15'000));
    ASSERT_TRUE(waitUntil([&] { return router.location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(waitFor(QStringLiteral("accountSignedOut")));
    EXPECT_TRUE(item("accountCreate") && item("accountLogin"));
}

} // namespace

// The card's name takes the card's width before it is cut: with room to spare it shows whole.
TEST_F(AccountTabScreenTest, TheCardShowsTheNameWholeWhenItFits)
{
    QQuickItem *name = waitFor(QStringLiteral("userNameText"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(waitUntil([&] { return name->property("text").toString() == QLatin1String("alice"); }));
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_FALSE(name->property("truncated").toBool()) << "shown " << name->width() << " wide";
    // The implicit width is what the text needs to show in full, so the item must be at least that
    // wide.
    EXPECT_GE(name->width(), name->property("implicitWidth").toReal());
}
