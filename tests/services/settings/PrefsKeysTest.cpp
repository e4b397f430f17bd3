// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/PrefsKeys.h"

#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QFile>

using namespace pm;

namespace {

class PrefsKeysTest : public test::AppTest {
protected:
    static platform::PreferencesChannel &channel()
    {
        return *platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    }
};

TEST_F(PrefsKeysTest, ValuesOfAnotherTypeStayOutAndWritesReadBack)
{
    // As a damaged or hand-edited file has them: the JSON types are what the reader sees.
    QFile f(channel().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"isFirstLaunch":"false","was_in_tray":1,"window_x":-20,"window_y":12.5,"window_width":"800",)"
            R"("window_maximized":true,"allowMultipleInstances":"yes"})");
    f.close();
    channel().reload();

    EXPECT_EQ(prefs::get(channel(), prefs::isFirstLaunch), std::nullopt) << "a text is not a flag";
    EXPECT_EQ(prefs::get(channel(), prefs::wasInTray), std::nullopt) << "a number is not a flag";
    EXPECT_EQ(prefs::get(channel(), prefs::windowX), -20.0) << "an integer counts as a number";
    EXPECT_EQ(prefs::get(channel(), prefs::windowY), 12.5);
    EXPECT_EQ(prefs::get(channel(), prefs::windowWidth), std::nullopt) << "a text is not a number";
    EXPECT_EQ(prefs::get(channel(), prefs::windowHeight), std::nullopt) << "absent";
    EXPECT_EQ(prefs::get(channel(), prefs::windowMaximized), true);
    // A setting read before the store is loaded keeps its one default for a value of another type.
    EXPECT_FALSE(prefs::getEarly(channel(), settings::allowMultipleInstances));

    ASSERT_TRUE(prefs::set(channel(), prefs::isFirstLaunch, false));
    ASSERT_TRUE(prefs::set(channel(), prefs::windowWidth, 1024.0));
    ASSERT_TRUE(prefs::remove(channel(), prefs::windowX));
    channel().reload();
    EXPECT_EQ(prefs::get(channel(), prefs::isFirstLaunch), false);
    EXPECT_EQ(prefs::get(channel(), prefs::windowWidth), 1024.0);
    EXPECT_EQ(prefs::get(channel(), prefs::windowX), std::nullopt);
}

} // namespace
