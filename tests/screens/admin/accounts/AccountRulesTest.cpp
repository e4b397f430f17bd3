// SPDX-License-Identifier: GPL-3.0-or-later
// Who may do what to an account: one table over the viewer's and the target's roles.
#include "screens/admin/accounts/AccountRules.h"

#include <gtest/gtest.h>

using namespace pm::admin;

// Checks the account rules by feeding them roles as text and comparing whole results. The first
// test gives a viewer, a target and an own flag, and expects six permissions back. The second
// covers which roles a viewer may hand out and how stored text becomes a role. Outer spaces and
// letter case do not count, so " ROOT " acts as root.
TEST(AccountRules, TheMenuFollowsTheViewersReachOverTheTarget)
{
    // edit, role, ban, punish, devices, delete
    constexpr AccountActions all{true, true, true, true, true, true};
    // The own flag outranks the role: root over another root gets the full set, root over itself
    // just edit and devices.
    constexpr AccountActions ownAccount{true, false, false, false, true, false};
    constexpr AccountActions viewOnly{false, false, false, false, true, false};
    constexpr AccountActions nothing{};
    const struct {
        const char *viewer;
        const char *target;
        bool own;
        AccountActions expected;
    } cases[] = {
        {"root", "user", false, all},       {"root", "banned", false, all},       {"root", "admin", false, all},
        {"root", "root", false, all},       {"root", "root", true, ownAccount},   {"admin", "user", false, all},
        {"admin", "banned", false, all},    {"admin", "moderator", false, all},   {"admin", " Admin ", false, viewOnly},
        {"admin", "root", false, viewOnly}, {"admin", "admin", true, ownAccount}, {" ROOT ", "admin", false, all},
        {"user", "user", false, nothing},   {"banned", "user", false, nothing},   {"", "user", false, nothing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(accountActions(c.viewer, c.target, c.own), c.expected)
            << c.viewer << " on " << c.target << (c.own ? " (own)" : "");
}

TEST(AccountRules, OnlyRootHandsOutAdminOrRoot)
{
    // Lists compare element by element, so the order of the roles counts too.
    const QStringList everyRole{"user", "admin", "root", "banned"};
    const QStringList belowAdmin{"user", "banned"};
    EXPECT_EQ(roleChoices("root"), everyRole);
    EXPECT_EQ(roleChoices("Root "), everyRole);
    EXPECT_EQ(roleChoices("admin"), belowAdmin);
    EXPECT_EQ(roleChoices("user"), belowAdmin);
    EXPECT_EQ(roleChoices(""), belowAdmin);
    const struct {
        const char *stat;
        const char *role;
    } labels[] = {{" Admin ", "admin"}, {"ROOT", "root"}, {"banned", "banned"}, {"moderator", "user"}, {"", "user"}};
    // "moderator" falls back to user, in line with the full menu an admin gets over a moderator
    // above.
    for (const auto &l : labels)
        EXPECT_EQ(accountRole(l.stat), QLatin1String(l.role)) << l.stat;
}
