// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/navigation/SidebarState.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

using namespace pm;

// Drives SidebarState by loads, drags and taps, then reads its width, its collapsed flag and the
// stored preferences. The widths expected are 320 by default, 260 to 520 when loaded, 200 as the
// collapse threshold and 72 for a collapsed pane.
class SidebarStateTest : public test::AppTest {
protected:
    platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
};

TEST_F(SidebarStateTest, StoredWidthIsClampedAndMissingValuesUseDefaults)
{
    shell::SidebarState s;
    s.load();
    EXPECT_EQ(s.width(), 320);
    EXPECT_FALSE(s.collapsed());
    prefs().setValue(QStringLiteral("forum_width"), 600.0);
    s.load();
    EXPECT_EQ(s.width(), 520);
    prefs().setValue(QStringLiteral("forum_width"), 100);
    s.load();
    EXPECT_EQ(s.width(), 260);
}

TEST_F(SidebarStateTest, DraggingFarLeftCollapsesAndStores)
{
    shell::SidebarState s;
    s.load();
    // 320 - 1000 is far below zero, so the drag is held at 200; the pane collapses only when it is
    // let go.
    s.dragUpdate(-1000);
    EXPECT_EQ(s.width(), 200); // stops at the collapse threshold while dragging
    s.dragEnd();
    EXPECT_TRUE(s.collapsed());
    EXPECT_EQ(s.paneWidth(true, 1400), 72);
    EXPECT_EQ(prefs().value(QStringLiteral("forum_collapsed")).toBool(), true);
    // The minimum is stored, not the 200 reached while dragging.
    EXPECT_EQ(prefs().value(QStringLiteral("forum_width")).toDouble(), 260);

    // A drag from collapsed expands at once to the minimum width.
    s.dragUpdate(5);
    EXPECT_FALSE(s.collapsed());
    EXPECT_EQ(s.width(), 260);
}

TEST_F(SidebarStateTest, LettingGoBetweenThresholdAndMinimumSpringsBack)
{
    shell::SidebarState s;
    s.load();
    // 320 - 90 = 230 lies above the threshold of 200 but below the minimum of 260, so letting go
    // widens the pane to 260.
    s.dragUpdate(-90); // 230
    s.dragEnd();
    EXPECT_FALSE(s.collapsed());
    EXPECT_EQ(s.width(), 260);
}

TEST_F(SidebarStateTest, TapExpandsOnlyACollapsedPane)
{
    shell::SidebarState s;
    s.load();
    s.tapHandle();
    EXPECT_FALSE(s.collapsed());
    EXPECT_EQ(s.width(), 320);
    s.dragUpdate(-500);
    s.dragEnd();
    s.tapHandle();
    EXPECT_FALSE(s.collapsed());
    // A tap reopens at 320, unlike a drag from collapsed, which starts at 260.
    EXPECT_EQ(s.width(), 320);
    EXPECT_EQ(s.paneWidth(false, 900), 900);
}
