// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/navigation/ShellLayout.h"

#include "services/l10n/ScopedLanguage.h"

#include <gtest/gtest.h>

using namespace pm::shell;

// Checks the layout rules as plain functions, without a window: size class from width and
// settings, destinations from switches and role, the highlighted tab from the location, and badges
// and tiles from counts. A table of cases drives the size class test, and the other tests set up
// their facts by hand. Labels come from the active language, so tests that compare them fix it
// first with ScopedLanguage.
struct SizeCase {
    QString mode;
    double wide;
    double split;
    double width;
    WindowSizeClass expected;
};

class SizeClassTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeClassTest, ClassFollowsModeAndClampedThresholds)
{
    const auto &c = GetParam();
    // Settings that a case does not name keep their defaults.
    LayoutSettings s;
    s.layoutMode = c.mode;
    s.wideScreenThreshold = c.wide;
    s.splitScreenThreshold = c.split;
    EXPECT_EQ(windowSizeClassFor(c.width, s), c.expected);
}

// A threshold belongs to the larger class: with 600 and 1000, a width of 599 is Compact, 600
// Medium and 1000 Expanded. Where the split threshold is below the wide one, as with 900 and 700,
// there is no Medium at all: 899 is Compact and 900 already Expanded. An unknown mode such as
// "sideways" acts as "auto".
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeClassTest,
    ::testing::Values(SizeCase{"auto", 600, 1000, 599, WindowSizeClass::Compact},
                      SizeCase{"auto", 600, 1000, 600, WindowSizeClass::Medium},
                      SizeCase{"auto", 600, 1000, 1000, WindowSizeClass::Expanded},
                      SizeCase{"auto", 900, 700, 899, WindowSizeClass::Compact},
                      SizeCase{"auto", 900, 700, 900, WindowSizeClass::Expanded},
                      SizeCase{"auto", 100, 5000, 399, WindowSizeClass::Compact}, // 100 acts as 400
                      SizeCase{"auto", 100, 5000, 400, WindowSizeClass::Medium},
                      SizeCase{"auto", 100, 5000, 1199, WindowSizeClass::Medium}, // 5000 acts as 1200
                      SizeCase{"auto", 100, 5000, 1200, WindowSizeClass::Expanded},
                      SizeCase{"forceNarrow", 600, 1000, 2000, WindowSizeClass::Compact},
                      SizeCase{"forceWide", 600, 1000, 500, WindowSizeClass::Expanded},
                      SizeCase{"sideways", 600, 1000, 700, WindowSizeClass::Medium}));

TEST(ShellLayoutTest, WideAndSplitFollowTheSettings)
{
    LayoutSettings s;
    s.layoutMode = QStringLiteral("forceNarrow");
    // A forced mode wins over any width, so the widths here are chosen to point the other way.
    EXPECT_FALSE(isWideWidth(2000, s));
    s.layoutMode = QStringLiteral("forceWide");
    EXPECT_TRUE(isWideWidth(500, s));
    s.layoutMode = QStringLiteral("auto");
    s.singlePageStyle = true;
    // The single page style does not change the size class; it only keeps the window from being
    // split.
    EXPECT_TRUE(isExpandedWidth(1400, s));
    EXPECT_FALSE(useSplitWidth(1400, s));
}

TEST(ShellLayoutTest, DestinationsBySwitchAndRole)
{
    ShellFacts facts;
    // With both switched off and an ordinary role, two destinations are left.
    facts.features.announcement = false;
    facts.features.forum = false;
    facts.hasProfile = true;
    facts.role = QStringLiteral("user");
    pm::test::ScopedLanguage language("en");
    auto d = shellDestinations(facts);
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.at(1).label, QStringLiteral("Account"));
    // Branch numbers stay fixed when destinations are hidden: Account is second in the list but
    // still branch 3. An index past the end gives no value.
    EXPECT_EQ(branchForTap(d, 1).value(), 3); // the branch, not the index
    EXPECT_FALSE(branchForTap(d, 2));

    // Back to the defaults, where announcement and forum are on: with the admin page that makes
    // five.
    facts = ShellFacts{};
    facts.hasProfile = true;
    // The role is compared without regard to case or surrounding spaces, so this counts as an
    // admin.
    facts.role = QStringLiteral(" Admin ");
    // Changed before the list is built, as the labels are read from it afterwards.
    pm::test::ScopedLanguage::set("zh");
    d = shellDestinations(facts);
    ASSERT_EQ(d.size(), 5);
    EXPECT_EQ(d.at(4).label, QStringLiteral("管理员"));
    EXPECT_EQ(d.at(0).icon, QChar(0xE0CB));
}

TEST(ShellLayoutTest, SelectionBadgesAndBanner)
{
    ShellFacts facts;
    facts.hasProfile = true;
    const auto d = shellDestinations(facts);
    // The root location counts as the first destination, and so does a room below "/chat".
    EXPECT_EQ(selectedDestination(d, QStringLiteral("/")), 0);
    EXPECT_EQ(selectedDestination(d, QStringLiteral("/chat/G12")), 0);
    // Opened from Account, they keep Account highlighted.
    EXPECT_EQ(d.at(selectedDestination(d, QStringLiteral("/notifications"))).path, QStringLiteral("/account"));
    EXPECT_EQ(d.at(selectedDestination(d, QStringLiteral("/stickers/mine"))).path, QStringLiteral("/account"));
    EXPECT_EQ(d.at(selectedDestination(d, QStringLiteral("/forum/3/post/1"))).path, QStringLiteral("/forum"));
    EXPECT_EQ(d.at(selectedDestination(d, QStringLiteral("/account"))).path, QStringLiteral("/account"));

    EXPECT_EQ(badgeText(0), QString());
    // 99 is the last count written out; from 100 on the text stays "99+".
    EXPECT_EQ(badgeText(99), QStringLiteral("99"));
    EXPECT_EQ(badgeText(100), QStringLiteral("99+"));

    // A list page is no detail; a location one step below it is.
    EXPECT_TRUE(isDetailLocation(QStringLiteral("/chat/U1")));
    EXPECT_FALSE(isDetailLocation(QStringLiteral("/chat")));
    EXPECT_TRUE(isDetailLocation(QStringLiteral("/forum/2")));
    EXPECT_FALSE(isDetailLocation(QStringLiteral("/forum")));

    EXPECT_TRUE(showsBanBanner(QStringLiteral("banned")));
    // Unlike the admin role above, this status has to match exactly: a capital letter or a
    // trailing space is enough to show no banner.
    EXPECT_FALSE(showsBanBanner(QStringLiteral("Banned")));
    EXPECT_FALSE(showsBanBanner(QStringLiteral("banned ")));
}

TEST(ShellLayoutTest, DashboardTilesOnlyForPendingThings)
{
    BadgeCounts c;
    pm::test::ScopedLanguage language("en");
    EXPECT_TRUE(dashboardTiles(c).isEmpty());
    EXPECT_EQ(shellText(QStringLiteral("nothingPending")), QStringLiteral("Nothing needs your attention"));
    c.unreadChats = 7;
    c.unreadNotifications = 150;
    c.pendingForumReviews = 2;
    c.pendingTickets = 3;
    const auto tiles = dashboardTiles(c);
    // Four counts are set but there are three tiles: the pending tickets get none of their own.
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles.at(0).route, QStringLiteral("/chat"));
    // The tile keeps the full count of 150, and only badgeText shortens it.
    EXPECT_EQ(badgeText(tiles.at(1).count), QStringLiteral("99+"));
    EXPECT_EQ(tiles.at(2).route, QStringLiteral("/admin/pending-forums"));
    EXPECT_EQ(tiles.at(2).count, 2);
    // The admin badge adds up forum reviews and tickets, 2 + 3, so the tickets do show there.
    EXPECT_EQ(badgeCountFor(QStringLiteral("/admin"), c), 5);
}
