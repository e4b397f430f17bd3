// SPDX-License-Identifier: GPL-3.0-or-later
// The chat home column's width and collapse, kept in the preferences store.
#include "screens/chat/home/ChatHomeSplitState.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

namespace pm::test {
namespace {

class ChatHomeSplitStateTest : public AppTest {
protected:
    // Gives the tests the preferences channel itself, so they can check what was stored and plant
    // values without going through the split state.
    static platform::PreferencesChannel &prefs()
    {
        return *platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    }
};

TEST_F(ChatHomeSplitStateTest, DraggingBelowTheMinimumHoldsThenCollapsesAndReopensAt260)
{
    ChatHomeSplitState s;
    s.load();
    EXPECT_EQ(s.sidebarWidth(), 320);
    EXPECT_FALSE(s.collapsed());
    // 320 - 500 = -180, which is below the minimum, so the width is held at 200. The column stays
    // open until the drag ends.
    s.resizeBy(-500);
    EXPECT_EQ(s.sidebarWidth(), 200) << "held at the minimum while dragging";
    EXPECT_FALSE(prefs().value(QStringLiteral("chat_sidebar_width")).isValid()) << "a drag does not save";
    s.endResize();
    EXPECT_TRUE(s.collapsed());
    EXPECT_EQ(s.columnWidth(), 80);
    // Reopening gives 260 and not the 320 from before the drag.
    s.toggleCollapsed();
    EXPECT_EQ(s.columnWidth(), 260);

    // A drag on the collapsed column opens it at 260 plus the drag.
    s.toggleCollapsed();
    s.resizeBy(30);
    EXPECT_FALSE(s.collapsed());
    EXPECT_EQ(s.sidebarWidth(), 290);
    // 290 + 1000 = 1290 is cut to the maximum of 520.
    s.resizeBy(1000);
    EXPECT_EQ(s.sidebarWidth(), 520);
}

TEST_F(ChatHomeSplitStateTest, TheLayoutSurvivesARestartAndBadStoredValuesKeepTheDefaults)
{
    {
        ChatHomeSplitState s;
        s.load();
        s.resizeBy(60);
        s.endResize();
        s.toggleCollapsed();
    }
    // The divider position is stored along with the layout, as one third, though no step here sets
    // it.
    EXPECT_DOUBLE_EQ(prefs().value(QStringLiteral("chat_divider_position")).toDouble(), 1.0 / 3);
    ChatHomeSplitState again;
    again.load();
    EXPECT_EQ(again.sidebarWidth(), 380);
    EXPECT_TRUE(again.collapsed());

    prefs().setValue(QStringLiteral("chat_sidebar_width"), QStringLiteral("wide"));
    // Qt converts the string "yes" to true, so a plain toBool() would collapse the list. The
    // expected false means that a value of the wrong type is ignored.
    prefs().setValue(QStringLiteral("chat_list_collapsed"), QStringLiteral("yes"));
    prefs().setValue(QStringLiteral("chat_divider_position"), 0.25);
    ChatHomeSplitState odd;
    odd.load();
    EXPECT_EQ(odd.sidebarWidth(), 320);
    EXPECT_FALSE(odd.collapsed());
    odd.toggleCollapsed();
    // The valid 0.25 is kept although the two values beside it were bad, and saving the collapse
    // writes it back unchanged instead of the default third.
    EXPECT_DOUBLE_EQ(prefs().value(QStringLiteral("chat_divider_position")).toDouble(), 0.25);
}

} // namespace
} // namespace pm::test
