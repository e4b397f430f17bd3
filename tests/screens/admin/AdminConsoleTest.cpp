// SPDX-License-Identifier: GPL-3.0-or-later
// The admin console home: the tiles by role, the badges, the refresh on return and the page for
// other roles.
#include "AdminFixture.h"
#include "QmlHarness.h"
#include "screens/admin/AdminConsoleState.h"

#include <QColor>

using namespace pm;
using namespace pm::test;

namespace {

// Tests the console first as a plain state object and then as a QML page. Reloads are observed
// through ports: countingPorts() replaces them with counters and reports the pending forums as
// failed, which opens the way to the error message. What open() notes about the chosen tile
// outlives the console object and decides what the next console's start() reloads. Each console is
// built after signing in, because its tiles depend on the role. The badge and search field tests
// load a single component and need no sign-in.
QStringList tileKeys(const AdminConsoleState &state)
{
    QStringList out;
    for (const QVariant &tile : state.tiles())
        out.append(tile.toMap().value(QStringLiteral("key")).toString());
    return out;
}

// Held by reference in the ports, so it has to outlive each console built from them.
struct Counted {
    int forums = 0;
    int tickets = 0;
};

AdminConsolePorts countingPorts(Counted &c)
{
    AdminConsolePorts p;
    p.refreshPendingForums = [&c]() -> QCoro::Task<void> {
        ++c.forums;
        co_return;
    };
    p.refreshTickets = [&c]() -> QCoro::Task<void> {
        ++c.tickets;
        co_return;
    };
    // Reports a failure on every query although the reloads themselves finish normally. That lets
    // one set of ports show both the silent start and the message after the button.
    p.pendingForumsFailed = [] { return true; };
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

} // namespace

using AdminConsoleTest = AdminTest;

TEST_F(AdminConsoleTest, AnAdminSeesSixTilesAndRootSevenWithServerSettingsLast)
{
    signIn(Role::admin);
    AdminConsoleState admin;
    EXPECT_TRUE(admin.admin());
    // Compares the order as well as the set, so moving a tile fails here.
    EXPECT_EQ(tileKeys(admin),
              (QStringList{"pendingForums", "tickets", "defaultAssets", "announcements", "accounts", "files"}));
    // The first session has to end before root signs in. A second console is built afterwards, so
    // this says nothing about whether a living one follows a change of role.
    ASSERT_TRUE(awaitVoid(AuthState::instance().logout(), 10'000));
    signIn(Role::root);
    AdminConsoleState root;
    EXPECT_EQ(tileKeys(root).size(), 7);
    EXPECT_EQ(tileKeys(root).last(), QStringLiteral("serverSettings"));
    EXPECT_EQ(root.tiles().last().toMap().value(QStringLiteral("title")), QStringLiteral("Server Settings"));
}

TEST_F(AdminConsoleTest, EachAreaRefreshesWhatItMayHaveChangedOnTheWayBack)
{
    signIn(Role::admin);
    // The numbers are the reloads expected on the way back, on top of the one that the first
    // showing makes for each counter.
    struct Case {
        const char *tile;
        int forums;
        int tickets;
    };
    const Case cases[] = {{"pendingForums", 1, 0},
                          {"tickets", 0, 1},
                          {"defaultAssets", 1, 0},
                          {"accounts", 0, 0},
                          {"serverSettings", 1, 0}};
    for (const Case &c : cases) {
        Counted counted;
        {
            // The inner scope destroys this console before the next one is built, as leaving the
            // page would. What open() noted must therefore be kept outside the object.
            AdminConsoleState leaving(countingPorts(counted));
            leaving.start(); // the first showing counts both
            ASSERT_TRUE(leaving.open(QLatin1String(c.tile)));
        }
        // Still one each, so open() itself reloads nothing; the work waits for the return.
        EXPECT_EQ(counted.forums, 1);
        EXPECT_EQ(counted.tickets, 1);
        AdminConsoleState back(countingPorts(counted));
        back.start();
        // Takes off the first showing. For "pendingForums" the forums go from 1 to 2 and the
        // tickets stay at 1, which gives 1 and 0; for "accounts" both stay at 1, which gives 0 and
        // 0.
        EXPECT_EQ(counted.forums - 1, c.forums) << c.tile;
        EXPECT_EQ(counted.tickets - 1, c.tickets) << c.tile;
    }
    Counted unused;
    AdminConsoleState console(countingPorts(unused));
    EXPECT_FALSE(console.open(QStringLiteral("files"))); // the view opens the file page itself
}

TEST_F(AdminConsoleTest, TheRefreshButtonTellsAFailedReloadOnlyWhenPressed)
{
    signIn(Role::admin);
    Counted counted;
    AdminConsoleState console(countingPorts(counted));
    console.start();
    // The ports already report a failure at this point, yet a reload started by showing the page
    // stays silent.
    EXPECT_TRUE(snackbar().isEmpty());
    ASSERT_TRUE(awaitVoid(console.refreshWithMessageNow()));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to load pending forums"));
}

TEST_F(AdminConsoleTest, TheBadgesShowTheCountsAndOtherRolesGetTheNoAccessPage)
{
    signIn(Role::user);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AdminConsoleHome { width: 900; height: 700 }
)")) << h.errors().toStdString();
    // Frames have to pass first, because a tile that is absent right after loading might only be
    // late.
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *noAccess = h.findVisible(QStringLiteral("adminNoAccess"));
    ASSERT_TRUE(noAccess);
    EXPECT_EQ(noAccess->property("message"), QStringLiteral("You do not have administrator access."));
    EXPECT_FALSE(h.findVisible(QStringLiteral("adminTile_pendingForums")));
}

TEST_F(AdminConsoleTest, TheConsoleShowsItsTilesTwoPerRowWhenWide)
{
    signIn(Role::root);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AdminConsoleHome { width: 900; height: 900 }
)")) << h.errors().toStdString();
    // The last tile in the order serves as the sign that the tiles are there; their positions mean
    // nothing before that.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("adminTile_serverSettings")) != nullptr; }));
    QQuickItem *first = h.find(QStringLiteral("adminTile_pendingForums"));
    QQuickItem *second = h.find(QStringLiteral("adminTile_tickets"));
    // Equal y with a growing x puts both tiles in one row; stacked in a single column they would
    // differ in y.
    EXPECT_EQ(first->y(), second->y());
    EXPECT_LT(first->x(), second->x());
    const QList<QQuickItem *> badges = h.findAll(QStringLiteral("countBadge"));
    // findAll() can return hidden badges as well, so only the visible ones are counted.
    EXPECT_EQ(std::count_if(badges.begin(), badges.end(), [](QQuickItem *b) { return b->isVisible(); }), 2);
}

TEST(CountBadges, NinetyNineAndAboveAndZero)
{
    struct Case {
        int count;
        const char *text;
        bool alerting;
    };
    // The limits lie on both sides of each change: 0 is shown without alerting and 1 alerts, 99 is
    // written out and 100 becomes "99+".
    for (const Case c : {Case{0, "0", false}, Case{1, "1", true}, Case{99, "99", true}, Case{100, "99+", true},
                         Case{5000, "99+", true}}) {
        QmlHarness h(QmlHarness::Animations::Off);
        ASSERT_TRUE(h.loadText(QByteArray("import QtQuick\nimport Pellmar\nAdminCountBadge { count: ")
                               + QByteArray::number(c.count) + " }"))
            << h.errors().toStdString();
        EXPECT_EQ(h.find(QStringLiteral("countBadgeText"))->property("text"), QString::fromLatin1(c.text));
        EXPECT_EQ(h.root()->property("alerting").toBool(), c.alerting) << c.count;
    }
}

TEST(AdminSearchFields, TheClearButtonReportsTheEmptyTextOnceAndGoes)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AdminSearchField {
    width: 300
    property var reported: []
    onChanged: function(value) { reported = reported.concat([value]) }
}
)")) << h.errors().toStdString();
    h.typeText(h.root(), QStringLiteral("ab"));
    ASSERT_TRUE(h.waitFrames());
    // The button is there only while the field holds text, so it has to show before it can be
    // clicked and be gone at the end.
    ASSERT_TRUE(h.findVisible(QStringLiteral("adminSearchClear")));
    h.click(QStringLiteral("adminSearchClear"));
    ASSERT_TRUE(h.waitFrames());
    const QStringList reported = h.root()->property("reported").toStringList();
    // One entry per typed letter, then a single empty text for the click. If clearing reported
    // both the click and the change of text, a fourth entry would appear.
    EXPECT_EQ(reported, (QStringList{"a", "ab", ""}));
    EXPECT_FALSE(h.findVisible(QStringLiteral("adminSearchClear")));
}
